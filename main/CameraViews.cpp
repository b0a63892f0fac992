#include "CameraViews.h"

#include "ChaseCamera.h"
#include "FlightTuning.h"
#include "VorlanFlyCharacter.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace
{
    // The fly-by camera's waiting point, in the ship's frame when it is
    // chosen (ahead, to its left, above), and when it is given up for the
    // next: once the ship is this far past it, or this far from it.
    const Ogre::Real FLY_BY_AHEAD    = 400;
    const Ogre::Real FLY_BY_ASIDE    = 60;
    const Ogre::Real FLY_BY_ABOVE    = 15;
    const Ogre::Real FLY_BY_PASSED   = 120;
    const Ogre::Real FLY_BY_FARTHEST = 1000;
    const Ogre::Real FLY_BY_CLEARANCE = 30;    // above the terrain below it, at least

    // How far ahead of the hull's front the cockpit camera sits, beyond the
    // camera's near plane, so that no part of the ship is in view.
    const Ogre::Real NOSE_CLEARANCE  = 1;

    // Cameras look down their own -Z; the ship faces its +Z.
    const Ogre::Quaternion FACING_BACK(Ogre::Degree(180), Ogre::Vector3::UNIT_Y);
}

CameraViews::CameraViews()
    : view(View::CHASE),
      scene(nullptr),
      cockpit(nullptr),
      flyBy(nullptr),
      noseOffset(Ogre::Vector3::ZERO),
      camera(nullptr),
      groundProbe(nullptr)
{
}

CameraViews::~CameraViews()
{
    if (!scene)
        return;
    // The camera itself is the engine's and goes on; only off our nodes.
    for (Ogre::SceneNode* node : {cockpit, flyBy})
    {
        node->detachAllObjects();
        scene->destroySceneNode(node);
    }
    scene->destroyQuery(groundProbe);
}

const char* CameraViews::nameOf(View view)
{
    switch (view)
    {
    case View::CHASE:   return "chase";
    case View::COCKPIT: return "cockpit";
    case View::FLY_BY:  return "fly-by";
    }
    return "";
}

void CameraViews::cycle(Ogre::Camera& viewer, ChaseCamera* chase, const VorlanFlyCharacter& ship)
{
    if (!scene)
    {
        scene = ship.sceneManager;
        cockpit = scene->getRootSceneNode()->createChildSceneNode();
        flyBy = scene->getRootSceneNode()->createChildSceneNode();
        flyBy->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
        groundProbe = scene->createRayQuery(Ogre::Ray(), 0xFFFFFFFF);
        groundProbe->setQueryTypeMask(Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK);
        const Ogre::AxisAlignedBox hull = ship.entity->getBoundingBox();
        noseOffset = Ogre::Vector3(0, hull.getCenter().y,
                                   hull.getMaximum().z + viewer.getNearClipDistance() + NOSE_CLEARANCE);
    }
    camera = &viewer;
    view = view == View::CHASE ? View::COCKPIT : view == View::COCKPIT ? View::FLY_BY : View::CHASE;

    Ogre::SceneNode* carrier = view == View::COCKPIT ? cockpit : view == View::FLY_BY ? flyBy
                               : chase ? chase->cameraNode : nullptr;
    if (camera->getParentSceneNode())
        camera->getParentSceneNode()->detachObject(camera);
    if (carrier)
        carrier->attachObject(camera);
    if (view == View::FLY_BY)
        placeFlyBy(ship);
    update(ship);
}

void CameraViews::update(const VorlanFlyCharacter& ship)
{
    if (!scene)
        return;
    const Ogre::SceneNode& hull = *ship.mainNode;
    cockpit->setPosition(hull.getPosition() + hull.getOrientation() * noseOffset);
    cockpit->setOrientation(hull.getOrientation() * FACING_BACK);

    if (view != View::FLY_BY)
        return;
    const Ogre::Vector3 toSpot = flyBy->getPosition() - hull.getPosition();
    const Ogre::Vector3 nose = hull.getOrientation() * Ogre::Vector3::UNIT_Z;
    if (toSpot.dotProduct(nose) < -FLY_BY_PASSED || toSpot.length() > FLY_BY_FARTHEST)
        placeFlyBy(ship);
    flyBy->lookAt(hull.getPosition(), Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
}

void CameraViews::placeFlyBy(const VorlanFlyCharacter& ship)
{
    // Ahead along the ship's heading, level, whatever its pitch; above the
    // ground there.
    const Ogre::SceneNode& hull = *ship.mainNode;
    Ogre::Vector3 ahead = hull.getOrientation() * Ogre::Vector3::UNIT_Z;
    ahead.y = 0;
    if (ahead.isZeroLength())
        ahead = Ogre::Vector3::UNIT_Z;
    ahead.normalise();
    const Ogre::Vector3 left(ahead.z, 0, -ahead.x);
    Ogre::Vector3 spot = hull.getPosition() + ahead * FLY_BY_AHEAD + left * FLY_BY_ASIDE +
                         Ogre::Vector3(0, FLY_BY_ABOVE, 0);
    groundProbe->setRay(Ogre::Ray(Ogre::Vector3(spot.x, FlightTuning::probeHeight, spot.z),
                                  Ogre::Vector3::NEGATIVE_UNIT_Y));
    const Ogre::RaySceneQueryResult& hits = groundProbe->execute();
    if (!hits.empty() && hits.front().worldFragment)
        spot.y = std::max(spot.y, hits.front().worldFragment->singleIntersection.y + FLY_BY_CLEARANCE);
    flyBy->setPosition(VorlanFlyCharacter::withinWorld(spot));
}
