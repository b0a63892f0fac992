#ifndef TERRAIN_SCENE_MANAGER_FACTORY_H
#define TERRAIN_SCENE_MANAGER_FACTORY_H

#include <OgreSceneManager.h>

class HeldLog;
class TerrainShading;

// Makes the terrain scene managers the engine asks for by type name.
class TerrainSceneManagerFactory : public Ogre::SceneManagerFactory
{
public:
    TerrainSceneManagerFactory(TerrainShading& shading, HeldLog& heldLog) : shading(shading), heldLog(heldLog) {}

    Ogre::SceneManager* createInstance(const Ogre::String& instanceName) override;
    void                destroyInstance(Ogre::SceneManager* instance) override;

protected:
    void initMetaData() const override;

private:
    TerrainShading& shading;                            // handed to every instance
    HeldLog&        heldLog;                            // likewise
};

#endif
