#ifndef VORLAN_FLY_CHARACTER_H
#define VORLAN_FLY_CHARACTER_H

#include "Character.h"

#include <Ogre.h>

// The player's ship: a main node with the ship mesh, two markers that tell
// a chase camera where to sit and where to look, a jet effect behind the
// ship, and a ray query reused every frame to find the terrain below.
// The ship faces its local +Z, +Y is up and +X is to its left.
class VorlanFlyCharacter : public Character
{
public:
    // The jet's particle system takes `jetName`, which no other ship in the
    // scene may have: the user's ship keeps "jetEngine".
    VorlanFlyCharacter(Ogre::String name, Ogre::SceneManager* sceneManager, Ogre::Vector3 position,
                       const Ogre::String& jetName = "jetEngine");
    virtual ~VorlanFlyCharacter();   // takes the rig apart; the jet stays in the scene

    // One step of flight over `seconds`: moves along the ship's own axes by
    // `velocity` (units a second), keeps within the world, lifts the ship
    // back above the terrain below, then turns it by `turn` degrees (x to
    // its right, y raising the nose). The same for every ship that flies.
    void fly(const Ogre::Vector3& velocity, const Ogre::Vector2& turn, Ogre::Real seconds);

    // `position` moved back within the world, where a flight file's start
    // may be: however fast a flight flies, its view keeps it in sight.
    static Ogre::Vector3 withinWorld(const Ogre::Vector3& position);

    Ogre::SceneNode*       mainNode;      // the ship, child of the root node, named `name`
    Ogre::SceneNode*       sightNode;     // marker 100 ahead: where the chase camera looks
    Ogre::SceneNode*       cameraNode;    // marker behind and above: where the chase camera sits
    Ogre::Entity*          entity;        // the ship mesh "VLN-002.mesh"
    Ogre::SceneManager*    sceneManager;  // makes all the character's engine objects
    Ogre::String           name;          // the node and entity names derive from it
    Ogre::SceneNode*       jetNode;       // 10 behind the centre, carries jetParticles
    Ogre::Vector3          startPosition; // world position given at construction
    Ogre::Vector3          position;      // mainNode's position after the latest move, before the terrain lift
    Ogre::Vector3          velocity;      // units per second along the ship's axes, of the latest frame
    Ogre::ParticleSystem*  jetParticles;  // the jet effect ("jetEngine" on the user's ship), hidden until a flight key
    Ogre::RaySceneQuery*   terrainQuery;  // made once, finds the ground only; its ray is replaced every frame
};

#endif
