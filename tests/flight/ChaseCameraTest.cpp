/*
 * Tests of how ChaseCamera's follow eases its camera node and target node towards two goals. Each
 * rig starts both nodes at the origin, and each call covers the tightness fraction of the distance
 * that is left. A new rig eases one percent a step. The rig's camera, handed in or its own, rides
 * the camera node, tracks the target node and keeps no roll.
 */
#include "ChaseCamera.h"
#include "FlightEngine.h"

#include <cmath>

using ChaseCameraTest = SceneTest;

// Each step covers the same fraction of what is left: (1 - tightness)^steps remains.
TEST_F(ChaseCameraTest, EasesTheSameFractionOfTheRemainingDistanceEachStep)
{
    struct Case
    {
        Ogre::Real  tightness;
        int         steps;
        // After n steps a node that started at the origin sits at goal * (1 - remaining), with
        // remaining = (1 - tightness)^n.
        Ogre::Real  remaining;   // fraction of the starting distance left
    };
    const Case cases[] = {
        {0.05f, 1,  0.95f},
        {0.05f, 14, std::pow(0.95f, 14)},  // about 0.488
        {1.0f,  1,  0.0f},                 // lands on the goals
        {1.0f,  3,  0.0f},
        {0.0f,  5,  1.0f},                 // never moves
    };
    const Ogre::Vector3 cameraGoal(0, 60, -25);
    const Ogre::Vector3 lookGoal(40, -10, 300);

    // The counter gives each case's rig its own name in the shared scene: Rig0, Rig1 and so on.
    int rig = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "tightness " << c.tightness << ", " << c.steps << " steps");
        ChaseCamera chase("Rig" + std::to_string(rig++), scene, nullptr);
        chase.tightness = c.tightness;
        for (int i = 0; i < c.steps; ++i)
            chase.follow(cameraGoal, lookGoal);

        // For tightness 0.05 and one step, remaining is 0.95, so the camera node sits at (0, 60,
        // -25) * 0.05 = (0, 3, -1.25).
        expectNear(cameraGoal * (1 - c.remaining), chase.cameraNode->getPosition());
        expectNear(lookGoal * (1 - c.remaining), chase.targetNode->getPosition());
    }
}

TEST_F(ChaseCameraTest, OneStepFromTheOriginMovesFivePercentOfTheWay)
{
    ChaseCamera chase("PlayerCam", scene, nullptr);
    chase.tightness = 0.05f;
    chase.follow(Ogre::Vector3(0, 60, -25), Ogre::Vector3(0, 60, -25));
    // Five percent of (0, 60, -25) is (0, 3, -1.25); 1e-5 allows for float rounding.
    expectNear(Ogre::Vector3(0, 3, -1.25f), chase.cameraNode->getPosition(), 1e-5f);
}

TEST_F(ChaseCameraTest, ANewRigCoversOnePercentOfTheWayEachStep)
{
    ChaseCamera chase("PlayerCam", scene, nullptr);
    // No tightness is set, so the default applies: one percent of each goal gives (0, 0.6, -0.25)
    // and (0.4, -0.1, 3).
    chase.follow(Ogre::Vector3(0, 60, -25), Ogre::Vector3(40, -10, 300));
    expectNear(Ogre::Vector3(0, 0.6f, -0.25f), chase.cameraNode->getPosition(), 1e-5f);
    expectNear(Ogre::Vector3(0.4f, -0.1f, 3), chase.targetNode->getPosition(), 1e-5f);
}

// Wherever the rig goes, its camera, handed in or its own, sits on the
// camera node and looks at the target with the horizon level.
TEST_F(ChaseCameraTest, ItsCameraRidesTheRigFacingTheTargetUpright)
{
    Ogre::Camera* handed = scene->createCamera("PlayerCam");
    handed->setPosition(Ogre::Vector3(0, 0, 500));   // an offset the rig drops
    struct Case
    {
        const char*    what;
        const char*    name;
        Ogre::Camera*  camera;
    };
    const Case cases[] = {
        {"a handed camera (nodes and cameras have separate names)", "PlayerCam", handed},
        {"a camera of its own, named after the rig",                "Spectator", nullptr},
    };
    const Ogre::Vector3 cameraGoal(0, 60, -75);
    const Ogre::Vector3 lookGoal(30, 50, 100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ChaseCamera chase(c.name, scene, c.camera);
        // With tightness 1 a single follow lands exactly on the goals.
        chase.tightness = 1;
        chase.follow(cameraGoal, lookGoal);
        // Turns the camera node towards its tracked target now, as a frame's scene update would,
        // so the derived direction can be read.
        chase.cameraNode->_autoTrack();

        // The name is looked up among the scene's cameras. In the handed case, the node of the
        // same name does not clash with it.
        ASSERT_TRUE(scene->hasCamera(c.name));
        Ogre::Camera* riding = scene->getCamera(c.name);
        EXPECT_EQ(riding, chase.camera);
        expectNear(cameraGoal, riding->getDerivedPosition());
        expectNear((lookGoal - cameraGoal).normalisedCopy(), riding->getDerivedDirection());
        // A right vector with no y part means the camera has no roll.
        EXPECT_NEAR(0, riding->getDerivedRight().y, 1e-5f);
    }
}
