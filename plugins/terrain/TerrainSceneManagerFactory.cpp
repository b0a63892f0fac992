/*
 * Creates terrain scene managers that all share the factory's shading and held log, deletes them,
 * and registers their type name as one that supports world geometry.
 */
#include "TerrainSceneManagerFactory.h"

#include "TerrainSceneManager.h"

Ogre::SceneManager* TerrainSceneManagerFactory::createInstance(const Ogre::String& instanceName)
{
    return OGRE_NEW TerrainSceneManager(instanceName, shading, heldLog);
}

void TerrainSceneManagerFactory::destroyInstance(Ogre::SceneManager* instance)
{
    OGRE_DELETE instance;
}

void TerrainSceneManagerFactory::initMetaData() const
{
    mMetaData.typeName = TerrainSceneManager::TYPE_NAME;
    // Set because these managers build a terrain from setWorldGeometry.
    mMetaData.worldGeometrySupported = true;
}
