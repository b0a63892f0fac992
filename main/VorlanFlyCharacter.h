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
    VorlanFlyCharacter(Ogre::String name, Ogre::SceneManager* sceneManager, Ogre::Vector3 position);
    virtual ~VorlanFlyCharacter();   // takes the rig apart; the jet stays in the scene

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
    Ogre::ParticleSystem*  jetParticles;  // the jet effect "jetEngine", hidden until a flight key
    Ogre::RaySceneQuery*   terrainQuery;  // made once, finds the ground only; its ray is replaced every frame
};

#endif
