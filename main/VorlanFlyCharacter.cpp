#include "VorlanFlyCharacter.h"

#include "GuardedScripts.h"

#include "FlightTuning.h"

VorlanFlyCharacter::VorlanFlyCharacter(Ogre::String name, Ogre::SceneManager* sceneManager,
                                       Ogre::Vector3 position)
    : sceneManager(sceneManager), name(name), startPosition(position), position(position),
      velocity(Ogre::Vector3::ZERO)
{
    mainNode = sceneManager->getRootSceneNode()->createChildSceneNode(
        name, startPosition, Ogre::Quaternion::IDENTITY);
    sightNode = mainNode->createChildSceneNode(name + "_sight", FlightTuning::sightOffset,
                                               Ogre::Quaternion::IDENTITY);
    cameraNode = mainNode->createChildSceneNode(name + "_camera", FlightTuning::cameraOffset,
                                                Ogre::Quaternion::IDENTITY);

    // The engine's message about a damaged mesh does not say which file it read.
    const Ogre::String meshName = "VLN-002.mesh";
    try
    {
        entity = sceneManager->createEntity(name, meshName);
    }
    catch (const Ogre::Exception& e)
    {
        const bool missing = dynamic_cast<const Ogre::FileNotFoundException*>(&e) != nullptr;
        OGRE_EXCEPT(missing ? Ogre::Exception::ERR_FILE_NOT_FOUND : Ogre::Exception::ERR_INVALIDPARAMS,
                    "The ship's mesh " + meshName + " cannot be loaded: " + e.getDescription(),
                    "VorlanFlyCharacter::VorlanFlyCharacter");
    }
    entity->setCastShadows(true);
    mainNode->attachObject(entity);

    // The name is fixed, so a second ship in the same scene is refused.
    GuardedScripts::requireDefined(GuardedScripts::Defined::PARTICLE_TEMPLATE, "JetEngineB", "media/ship/jet.particle");
    jetParticles = sceneManager->createParticleSystem("jetEngine", "JetEngineB");
    jetParticles->setCastShadows(true);
    jetParticles->setVisible(false);
    jetNode = mainNode->createChildSceneNode(name + "_jet", FlightTuning::jetOffset,
                                             Ogre::Quaternion::IDENTITY);
    jetNode->attachObject(jetParticles);

    // The probe looks for the ground alone: the ship's own hull and the
    // camera's nodes along the ray would be found every frame and thrown away.
    terrainQuery = sceneManager->createRayQuery(Ogre::Ray(), 0xFFFFFFFF);
    terrainQuery->setQueryTypeMask(Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK);
}

VorlanFlyCharacter::~VorlanFlyCharacter()
{
    mainNode->detachAllObjects();
    if (entity)
        sceneManager->destroyEntity(entity);
    mainNode->removeAndDestroyAllChildren();
    sceneManager->destroySceneNode(name);
    // The scene manager keeps no list of its queries, so it would never free this one.
    sceneManager->destroyQuery(terrainQuery);
}
