#include "TerrainScenePlugin.h"

#include "TerrainPluginExport.h"

#include "HeldLog.h"
#include "TerrainSceneManagerFactory.h"
#include "TerrainShading.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>
#include <Terrain/OgreTerrain.h>

namespace
{
TerrainScenePlugin* plugin = nullptr;
}

TerrainScenePlugin::TerrainScenePlugin()
    : factory(nullptr),
      options(nullptr)
{
}

const Ogre::String& TerrainScenePlugin::getName() const
{
    static const Ogre::String name = "Terrain Scene Manager";
    return name;
}

TerrainScenePlugin::~TerrainScenePlugin() = default;

// Before the engine starts threads of its own (they log as they start):
// the log's list of listeners may change only while no other thread logs.
void TerrainScenePlugin::install()
{
    heldLog = std::make_unique<HeldLog>(*Ogre::LogManager::getSingleton().getDefaultLog());
}

void TerrainScenePlugin::initialise()
{
    shading = Ogre::SharedPtr<TerrainShading>(OGRE_NEW TerrainShading());
    options = OGRE_NEW Ogre::TerrainGlobalOptions();
    options->setDefaultMaterialGenerator(shading);
    // Tiles are never reported as movables: the ray query reports the
    // terrain as a world fragment instead.
    options->setQueryFlags(0);
    options->setCastsDynamicShadows(false);
    options->setLayerBlendMapSize(TerrainShading::BLEND_MAP_SIZE);

    factory = OGRE_NEW TerrainSceneManagerFactory(*shading, *heldLog);
    Ogre::Root::getSingleton().addSceneManagerFactory(factory);
}

// The engine has destroyed every scene manager, and so every terrain, by now.
void TerrainScenePlugin::shutdown()
{
    if (factory)
        Ogre::Root::getSingleton().removeSceneManagerFactory(factory);
    OGRE_DELETE factory;
    factory = nullptr;
    OGRE_DELETE options;
    options = nullptr;
    shading.reset();
}

// The root deletes its scene manager enumerator before it unloads plug-ins,
// and has stopped its threads by then.
void TerrainScenePlugin::uninstall()
{
    if (factory && Ogre::SceneManagerEnumerator::getSingletonPtr())
        Ogre::Root::getSingleton().removeSceneManagerFactory(factory);
    OGRE_DELETE factory;
    factory = nullptr;
    heldLog.reset();
}

// Linked into a program (a browser's), the entry points have names of
// their own: the engine's linked plug-ins have taken the usual ones.
#ifdef TERRAIN_PLUGIN_LINKED
#define dllStartPlugin startTerrainPlugin
#define dllStopPlugin stopTerrainPlugin
#endif

extern "C" TERRAIN_PLUGIN_EXPORT void dllStartPlugin()
{
    plugin = OGRE_NEW TerrainScenePlugin();
    Ogre::Root::getSingleton().installPlugin(plugin);
}

extern "C" TERRAIN_PLUGIN_EXPORT void dllStopPlugin()
{
    Ogre::Root::getSingleton().uninstallPlugin(plugin);
    OGRE_DELETE plugin;
    plugin = nullptr;
}
