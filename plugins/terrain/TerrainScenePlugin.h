#ifndef TERRAIN_SCENE_PLUGIN_H
#define TERRAIN_SCENE_PLUGIN_H

#include <OgrePlugin.h>
#include <Terrain/OgreTerrainMaterialGenerator.h>

#include <memory>

class HeldLog;
class TerrainSceneManagerFactory;
class TerrainShading;

namespace Ogre { class TerrainGlobalOptions; }

// The plug-in: registers the terrain scene manager's factory once the
// engine has a render system (like the Octree plug-in it builds on), and
// keeps the Terrain component's global options and our shading for as
// long as the engine runs, and the log holder that every preparation
// shares from install to uninstall.
class TerrainScenePlugin : public Ogre::Plugin
{
public:
    TerrainScenePlugin();
    ~TerrainScenePlugin() override;

    const Ogre::String& getName() const override;
    void install() override;
    void initialise() override;
    void shutdown() override;
    void uninstall() override;

private:
    TerrainSceneManagerFactory*          factory;        // owned; registered while initialised
    Ogre::TerrainGlobalOptions*          options;        // owned; the Terrain component's singleton
    Ogre::SharedPtr<TerrainShading>      shading;        // shared with the options
    std::unique_ptr<HeldLog>             heldLog;        // listening from install to uninstall
};

#endif
