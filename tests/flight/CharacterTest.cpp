#include "FlightEngine.h"
#include "FlightTuning.h"
#include "VorlanFlyCharacter.h"

using CharacterTest = SceneTest;

// The ship as the flight controls and the chase camera find it: at its
// start, nose along +Z, with its mesh, the markers where the camera sits
// and looks, the jet behind it and dark, and a terrain probe that passes
// through the ship's own hull.
TEST_F(CharacterTest, StartsWhereToldWithMarkersJetAndProbeInPlace)
{
    using namespace FlightTuning;
    VorlanFlyCharacter ship("Vorlan_fly", scene, shipStart);
    scene->getRootSceneNode()->_update(true, false);

    struct Marker
    {
        const char*    what;
        Ogre::Node*    node;
        Ogre::Vector3  fromTheShip;   // in the world, the ship facing +Z
    };
    const Marker markers[] = {
        {"the ship",                 ship.mainNode,   Ogre::Vector3::ZERO},
        {"where the camera looks",   ship.sightNode,  sightOffset},
        {"where the camera sits",    ship.cameraNode, cameraOffset},
        {"where the jet comes out",  ship.jetNode,    jetOffset},
    };
    for (const Marker& m : markers)
    {
        SCOPED_TRACE(m.what);
        expectNear(shipStart + m.fromTheShip, m.node->_getDerivedPosition());
    }
    expectNear(Ogre::Vector3::UNIT_Z, ship.mainNode->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z);
    expectNear(shipStart, ship.position);

    EXPECT_EQ("VLN-002.mesh", ship.entity->getMesh()->getName());
    EXPECT_TRUE(ship.entity->getWorldBoundingBox(true).contains(shipStart));

    EXPECT_FALSE(ship.jetParticles->getVisible());
    EXPECT_EQ(ship.jetNode, ship.jetParticles->getParentSceneNode());

    // A ray straight down through the hull, in a scene without ground.
    ship.terrainQuery->setRay(Ogre::Ray(shipStart + Ogre::Vector3(0, probeHeight, 0), Ogre::Vector3::NEGATIVE_UNIT_Y));
    EXPECT_TRUE(ship.terrainQuery->execute().empty());
}

TEST_F(CharacterTest, MarkersFollowTheShipThroughMovesAndTurns)
{
    VorlanFlyCharacter ship("Vorlan_fly", scene, FlightTuning::shipStart);
    ship.mainNode->translate(Ogre::Vector3(20, 0, 30));
    ship.mainNode->yaw(Ogre::Degree(90));   // the nose swings to +X, the ship's former left

    scene->getRootSceneNode()->_update(true, false);
    expectNear(Ogre::Vector3(120, 50, 30), ship.sightNode->_getDerivedPosition());
    expectNear(Ogre::Vector3(-55, 60, 30), ship.cameraNode->_getDerivedPosition());
    expectNear(Ogre::Vector3(10, 50, 30), ship.jetNode->_getDerivedPosition());
}

TEST_F(CharacterTest, ASecondShipClashesOnTheJetWhateverItsName)
{
    VorlanFlyCharacter first("Vorlan_fly", scene, Ogre::Vector3(0, 50, 0));
    EXPECT_THROW(VorlanFlyCharacter("Wingman", scene, Ogre::Vector3(100, 50, 0)), Ogre::Exception);

    // It got as far as the jet: what it made before stays in the scene.
    EXPECT_TRUE(scene->hasSceneNode("Wingman"));
    EXPECT_TRUE(scene->hasEntity("Wingman"));
    EXPECT_EQ(first.jetParticles, scene->getParticleSystem("jetEngine"));
}

TEST_F(CharacterTest, TakingTheShipApartLeavesOnlyTheJetInTheScene)
{
    auto ship = std::make_unique<VorlanFlyCharacter>("Vorlan_fly", scene, Ogre::Vector3(0, 50, 0));
    ship.reset();

    for (const char* node : {"Vorlan_fly", "Vorlan_fly_sight", "Vorlan_fly_camera", "Vorlan_fly_jet"})
        EXPECT_FALSE(scene->hasSceneNode(node)) << node;
    EXPECT_FALSE(scene->hasEntity("Vorlan_fly"));
    EXPECT_TRUE(scene->hasParticleSystem("jetEngine"));
}
