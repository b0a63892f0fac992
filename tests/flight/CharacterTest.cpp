#include "FlightEngine.h"
#include "FlightTuning.h"
#include "VorlanFlyCharacter.h"

using CharacterTest = SceneTest;

TEST_F(CharacterTest, BuildsTheShipRig)
{
    VorlanFlyCharacter ship("Vorlan_fly", scene, FlightTuning::shipStart);

    struct Node
    {
        Ogre::SceneNode*  node;
        const char*       name;
        Ogre::Node*       parent;
        Ogre::Vector3     offset;     // from the parent
        size_t            carries;    // attached objects
    };
    const Node rig[] = {
        {ship.mainNode,   "Vorlan_fly",        scene->getRootSceneNode(), FlightTuning::shipStart,    1},
        {ship.sightNode,  "Vorlan_fly_sight",  ship.mainNode,             FlightTuning::sightOffset,  0},
        {ship.cameraNode, "Vorlan_fly_camera", ship.mainNode,             FlightTuning::cameraOffset, 0},
        {ship.jetNode,    "Vorlan_fly_jet",    ship.mainNode,             FlightTuning::jetOffset,    1},
    };
    for (const Node& n : rig)
    {
        SCOPED_TRACE(n.name);
        ASSERT_TRUE(scene->hasSceneNode(n.name));
        EXPECT_EQ(scene->getSceneNode(n.name), n.node);
        EXPECT_EQ(n.parent, n.node->getParent());
        expectNear(n.offset, n.node->getPosition());
        EXPECT_TRUE(n.node->getOrientation() == Ogre::Quaternion::IDENTITY);
        EXPECT_EQ(n.carries, n.node->numAttachedObjects());
    }

    ASSERT_TRUE(scene->hasEntity("Vorlan_fly"));
    EXPECT_EQ(ship.entity, scene->getEntity("Vorlan_fly"));
    EXPECT_EQ("VLN-002.mesh", ship.entity->getMesh()->getName());
    EXPECT_EQ(ship.mainNode, ship.entity->getParentSceneNode());
    EXPECT_TRUE(ship.entity->getCastShadows());

    ASSERT_TRUE(scene->hasParticleSystem("jetEngine"));
    EXPECT_EQ(ship.jetParticles, scene->getParticleSystem("jetEngine"));
    EXPECT_EQ(ship.jetNode, ship.jetParticles->getParentSceneNode());
    EXPECT_EQ(1u, ship.jetParticles->getNumEmitters());  // built from "JetEngineB"
    EXPECT_FALSE(ship.jetParticles->getVisible());
    EXPECT_TRUE(ship.jetParticles->getCastShadows());

    ASSERT_NE(nullptr, ship.terrainQuery);
    EXPECT_EQ(0xFFFFFFFFu, ship.terrainQuery->getQueryMask());
    EXPECT_EQ(Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK, ship.terrainQuery->getQueryTypeMask());
    expectNear(Ogre::Vector3(0, 50, 0), ship.position);
    expectNear(Ogre::Vector3(0, 50, 0), ship.startPosition);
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
