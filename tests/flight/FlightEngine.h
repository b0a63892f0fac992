#ifndef FLIGHT_ENGINE_H
#define FLIGHT_ENGINE_H

#include "TestEngine.h"

// The test program's engine: a window from the saved render settings, no
// resource locations of the demo, and stand-ins made in code for the ship
// mesh "VLN-002.mesh" and the jet template "JetEngineB".
class FlightEngine : public TestEngine
{
public:
    FlightEngine();

protected:
    std::unique_ptr<TestApplication> makeApplication() override;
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
