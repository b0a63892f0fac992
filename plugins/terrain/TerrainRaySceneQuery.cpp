#include "TerrainRaySceneQuery.h"

#include "TerrainSceneManager.h"

#include <OgreEntity.h>

TerrainRaySceneQuery::TerrainRaySceneQuery(TerrainSceneManager* creator)
    : Ogre::RaySceneQuery(creator)
{
    mSupportedWorldFragments.insert(WFT_SINGLE_INTERSECTION);
    fragment.fragmentType = WFT_SINGLE_INTERSECTION;
    fragment.geometry = nullptr;
    fragment.planes = nullptr;
    fragment.renderOp = nullptr;
}

void TerrainRaySceneQuery::execute(Ogre::RaySceneQueryListener* listener)
{
    auto* manager = static_cast<TerrainSceneManager*>(mParentSceneMgr);
    if (getQueryTypeMask() & Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK)
    {
        const auto hit = manager->intersectTerrain(mRay);
        if (hit.first)
        {
            fragment.singleIntersection = hit.second;
            if (!listener->queryResult(&fragment, mRay.getOrigin().distance(hit.second)))
                return;
        }
    }
    // A probe for the ground alone, every frame, would walk the whole scene
    // graph for nothing: the terrain is the only world geometry here.
    if (getQueryTypeMask() & ~Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK)
        reportMovables(manager->getRootSceneNode(), manager->terrainNode(), listener);
}

// The Octree manager's query finds the scene nodes along the ray in its
// octree and reports their objects whose bounds the ray meets. A ray down
// through the terrain meets the node of every terrain tile it crosses, and
// walking them is work on every ray for nodes that hold nothing a query
// reports. So this reports the same objects by the same tests, walking the
// scene graph and leaving out the terrain's nodes.
bool TerrainRaySceneQuery::reportMovables(const Ogre::SceneNode* node, const Ogre::SceneNode* skipped,
                                          Ogre::RaySceneQueryListener* listener)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects())
    {
        if (!reportable(object))
            continue;
        const auto hit = mRay.intersects(object->getWorldBoundingBox());
        if (!hit.first)
            continue;
        if (!listener->queryResult(object, hit.second))
            return false;
        // Objects on an entity's bones hang from no node of their own.
        if (object->getMovableType() == Ogre::EntityFactory::FACTORY_TYPE_NAME)
            for (Ogre::MovableObject* child : static_cast<Ogre::Entity*>(object)->getAttachedObjects())
            {
                if (!reportable(child))
                    continue;
                const auto childHit = mRay.intersects(child->getWorldBoundingBox());
                if (childHit.first && !listener->queryResult(child, childHit.second))
                    return false;
            }
    }
    for (const Ogre::Node* child : node->getChildren())
        if (child != skipped &&
            !reportMovables(static_cast<const Ogre::SceneNode*>(child), skipped, listener))
            return false;
    return true;
}

bool TerrainRaySceneQuery::reportable(const Ogre::MovableObject* object) const
{
    return (object->getQueryFlags() & mQueryMask) && (object->getTypeFlags() & mQueryTypeMask) &&
           object->isInScene();
}
