#include "ChaseCamera.h"

ChaseCamera::ChaseCamera(const Ogre::String& name, Ogre::SceneManager* sceneManager,
                         Ogre::Camera* camera)
    : sceneManager(sceneManager), name(name)
{
    Ogre::SceneNode* root = sceneManager->getRootSceneNode();
    cameraNode = root->createChildSceneNode(name, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    targetNode = root->createChildSceneNode(name + "_target", Ogre::Vector3::ZERO,
                                            Ogre::Quaternion::IDENTITY);

    // The camera looks down its node's -Z, so tracking with -Z aims the view
    // at the target; the fixed yaw axis keeps the horizon level.
    cameraNode->setAutoTracking(true, targetNode, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::ZERO);
    cameraNode->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);

    if (camera)
    {
        this->camera = camera;
        // A handed camera keeps its own offset otherwise; it must sit on the node.
        this->camera->setPosition(Ogre::Vector3::ZERO);
    }
    else
    {
        this->camera = sceneManager->createCamera(name);
    }
    cameraNode->attachObject(this->camera);

    tightness = 0.01f;
}

void ChaseCamera::follow(const Ogre::Vector3& cameraGoal, const Ogre::Vector3& lookGoal)
{
    Ogre::Vector3 cameraStep = (cameraGoal - cameraNode->getPosition()) * tightness;
    cameraNode->translate(cameraStep, Ogre::Node::TS_PARENT);

    Ogre::Vector3 targetStep = (lookGoal - targetNode->getPosition()) * tightness;
    targetNode->translate(targetStep, Ogre::Node::TS_PARENT);
}
