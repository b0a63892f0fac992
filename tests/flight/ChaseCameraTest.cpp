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

    int rig = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "tightness " << c.tightness << ", " << c.steps << " steps");
        ChaseCamera chase("Rig" + std::to_string(rig++), scene, nullptr);
        chase.tightness = c.tightness;
        for (int i = 0; i < c.steps; ++i)
            chase.follow(cameraGoal, lookGoal);

        expectNear(cameraGoal * (1 - c.remaining), chase.cameraNode->getPosition());
        expectNear(lookGoal * (1 - c.remaining), chase.targetNode->getPosition());
    }
}

TEST_F(ChaseCameraTest, OneStepFromTheOriginMovesFivePercentOfTheWay)
{
    ChaseCamera chase("PlayerCam", scene, nullptr);
    chase.tightness = 0.05f;
    chase.follow(Ogre::Vector3(0, 60, -25), Ogre::Vector3(0, 60, -25));
    expectNear(Ogre::Vector3(0, 3, -1.25f), chase.cameraNode->getPosition(), 1e-5f);
}

TEST_F(ChaseCameraTest, StartsAtTheOriginFacingItsTargetWithTheHorizonLevel)
{
    ChaseCamera chase("PlayerCam", scene, nullptr);
    EXPECT_EQ(0.01f, chase.tightness);
    EXPECT_EQ("PlayerCam", chase.cameraNode->getName());
    EXPECT_EQ("PlayerCam_target", chase.targetNode->getName());
    EXPECT_EQ(scene->getRootSceneNode(), chase.cameraNode->getParent());
    EXPECT_EQ(scene->getRootSceneNode(), chase.targetNode->getParent());

    // Wherever the two nodes go, the camera looks at the target, upright.
    chase.tightness = 1;
    chase.follow(Ogre::Vector3(0, 60, -75), Ogre::Vector3(30, 50, 100));
    chase.cameraNode->_autoTrack();
    Ogre::Vector3 towardsTarget = (Ogre::Vector3(30, 50, 100) - Ogre::Vector3(0, 60, -75)).normalisedCopy();
    expectNear(towardsTarget, chase.camera->getDerivedDirection());
    EXPECT_NEAR(0, chase.camera->getDerivedRight().y, 1e-5f);
}

TEST_F(ChaseCameraTest, RidesAHandedCameraOrMakesItsOwn)
{
    Ogre::Camera* handed = scene->createCamera("PlayerCam");
    handed->setPosition(Ogre::Vector3(0, 0, 500));

    // Nodes and cameras have separate names: "PlayerCam" serves both.
    ChaseCamera withHanded("PlayerCam", scene, handed);
    EXPECT_FALSE(withHanded.ownsCamera);
    EXPECT_EQ(handed, withHanded.camera);
    expectNear(Ogre::Vector3::ZERO, handed->getPosition());
    EXPECT_EQ(withHanded.cameraNode, handed->getParentSceneNode());

    ChaseCamera withOwn("Spectator", scene, nullptr);
    EXPECT_TRUE(withOwn.ownsCamera);
    ASSERT_TRUE(scene->hasCamera("Spectator"));
    EXPECT_EQ(scene->getCamera("Spectator"), withOwn.camera);
    EXPECT_EQ(withOwn.cameraNode, withOwn.camera->getParentSceneNode());
}
