#ifndef TERRAIN_SCENE_MANAGER_FACTORY_H
#define TERRAIN_SCENE_MANAGER_FACTORY_H

#include <OgreSceneManager.h>

class TerrainShading;

// Makes the terrain scene managers the engine asks for by type name.
class TerrainSceneManagerFactory : public Ogre::SceneManagerFactory
{
public:
    explicit TerrainSceneManagerFactory(TerrainShading& shading) : shading(shading) {}

    Ogre::SceneManager* createInstance(const Ogre::String& instanceName) override;
    void                destroyInstance(Ogre::SceneManager* instance) override;

protected:
    void initMetaData() const override;

private:
    TerrainShading& shading;                            // handed to every instance
};

#endif
