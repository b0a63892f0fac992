#ifndef TERRAIN_ENGINE_H
#define TERRAIN_ENGINE_H

#include "TestApplication.h"
#include "TestWorkspace.h"

#include <gtest/gtest.h>

#include <memory>

namespace Ogre { class Terrain; }

// One engine for the whole test program (the root is a singleton): the
// window from the saved render settings and the scene manager the demo asks
// for, ST_EXTERIOR_CLOSE, which plugins.cfg's terrain plug-in provides.
// The terrain files the tests use are made once, in the group "TerrainFixtures".
class TerrainEngine : public ::testing::Environment
{
public:
    static TestApplication&     app();
    static Ogre::SceneManager*  scene();
    static Ogre::Terrain*       terrain();     // the scene's terrain; null when none
    static std::string          fixture(const std::string& name);  // path of a fixture file

    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<TestWorkspace>    workspace;
    std::unique_ptr<TestApplication>  application;
};

#endif
