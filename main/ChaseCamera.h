#ifndef CHASE_CAMERA_H
#define CHASE_CAMERA_H

#include <Ogre.h>

// A third-person camera rig: a camera node that always faces a target node.
// Each step moves both nodes the same fraction of the way to their goals,
// so the view trails a moving subject and eases in after it.
class ChaseCamera
{
public:
    // With a null camera the rig makes a camera of its own, named `name`.
    ChaseCamera(const Ogre::String& name, Ogre::SceneManager* sceneManager, Ogre::Camera* camera);

    // One easing step towards the two goals (world coordinates). It does not
    // depend on the frame time: every step covers the same fraction.
    void follow(const Ogre::Vector3& cameraGoal, const Ogre::Vector3& lookGoal);

    Ogre::SceneNode*     targetNode;    // the look-at point; child of the root, `name` + "_target"
    Ogre::SceneNode*     cameraNode;    // carries `camera`, turns to face targetNode; child of the root
    Ogre::Camera*        camera;        // the engine camera riding on cameraNode
    Ogre::SceneManager*  sceneManager;  // makes the nodes (and a camera of the rig's own)
    Ogre::String         name;          // the rig's name; the node names derive from it
    Ogre::Real           tightness;     // fraction of the remaining distance covered per step, 0..1
};

#endif
