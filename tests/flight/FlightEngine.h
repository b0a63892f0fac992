#ifndef FLIGHT_ENGINE_H
#define FLIGHT_ENGINE_H

#include "TestApplication.h"
#include "TestWorkspace.h"

#include <gtest/gtest.h>

#include <memory>

// One engine for the whole test program (the root is a singleton): a window
// from the saved render settings, no resource locations of the demo, and
// stand-ins made in code for the ship mesh "VLN-002.mesh" and the jet
// template "JetEngineB".
class FlightEngine : public ::testing::Environment
{
public:
    static TestApplication& app();

    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<TestWorkspace>    workspace;    // the run directory, without the demo's media
    std::unique_ptr<TestApplication>  application;  // root, window, camera, viewport
};

// A test with a scene manager of its own, so that names never clash
// between tests.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Ogre::SceneManager* scene = nullptr;
};

// Checks two vectors component by component within a small tolerance.
void expectNear(const Ogre::Vector3& expected, const Ogre::Vector3& actual, float tolerance = 1e-3f);

#endif
