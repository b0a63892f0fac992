#include "VorlanFlyCharacter.h"

#include "GuardedScripts.h"

#include "FlightTuning.h"

#include "InputLimits.h"

VorlanFlyCharacter::VorlanFlyCharacter(Ogre::String name, Ogre::SceneManager* sceneManager,
                                       Ogre::Vector3 position, const Ogre::String& jetName)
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

    GuardedScripts::requireDefined(GuardedScripts::Defined::PARTICLE_TEMPLATE, "JetEngineB", "media/ship/jet.particle");
    jetParticles = sceneManager->createParticleSystem(jetName, "JetEngineB");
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

void VorlanFlyCharacter::fly(const Ogre::Vector3& velocity, const Ogre::Vector2& turn, Ogre::Real seconds)
{
    // Fly along the ship's own axes, so forward follows the nose, and stay
    // within the world.
    this->velocity = velocity;
    mainNode->translate(velocity * seconds, Ogre::Node::TS_LOCAL);
    const Ogre::Vector3 inside = withinWorld(mainNode->getPosition());
    if (inside != mainNode->getPosition())
        mainNode->setPosition(inside);

    // Where the move took it, before any lift.
    position = mainNode->getPosition();

    // Lift the ship back above the terrain when it has sunk too low; never pull it down.
    terrainQuery->setRay(Ogre::Ray(Ogre::Vector3(position.x, FlightTuning::probeHeight, position.z),
                                   Ogre::Vector3::NEGATIVE_UNIT_Y));
    Ogre::RaySceneQueryResult& hits = terrainQuery->execute();
    if (!hits.empty() && hits.front().worldFragment)
    {
        const Ogre::Real lowest = hits.front().worldFragment->singleIntersection.y + FlightTuning::groundClearance;
        if (lowest > position.y)
            mainNode->setPosition(position.x, lowest, position.z);
    }

    // Steer: yaw about the world's vertical so turns never roll the ship.
    mainNode->yaw(Ogre::Degree(-turn.x), Ogre::Node::TS_WORLD);
    mainNode->pitch(Ogre::Degree(-turn.y), Ogre::Node::TS_LOCAL);
}

Ogre::Vector3 VorlanFlyCharacter::withinWorld(const Ogre::Vector3& position)
{
    const Ogre::Real farthest = Ogre::Real(InputLimits::FARTHEST_POSITION);
    return Ogre::Vector3(Ogre::Math::Clamp(position.x, -farthest, farthest),
                         Ogre::Math::Clamp(position.y, -farthest, farthest),
                         Ogre::Math::Clamp(position.z, -farthest, farthest));
}
