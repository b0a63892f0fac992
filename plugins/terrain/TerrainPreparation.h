#ifndef TERRAIN_PREPARATION_H
#define TERRAIN_PREPARATION_H

#include "TerrainDescription.h"

#include <OgreImage.h>
#include <Terrain/OgreTerrain.h>

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class HeldLog;
class TerrainTextureLoader;

// What a build does without the renderer. The description and the files it
// names are read on the calling thread (the resource system is not
// thread-safe either); the Terrain component's geometry, the normals and
// the textures' decoding then run on one other thread, one after the
// other: on two cores the caller, loading resources meanwhile, keeps the
// other core to itself.
struct TerrainPreparation
{
    // Reads the description that open() gives and starts the other thread
    // on a terrain of `owner` with the shading's `layers`, `heldLog`
    // holding what it logs until finish(). Never throws: what went wrong
    // is in failure.
    static std::unique_ptr<TerrainPreparation> start(const Ogre::String& name,
                                                     const std::function<Ogre::DataStreamPtr()>& open,
                                                     Ogre::SceneManager* owner,
                                                     const Ogre::TerrainLayerDeclaration& layers,
                                                     HeldLog& heldLog);
    TerrainPreparation();
    ~TerrainPreparation();                       // waits for the other thread

    // Waits for the other thread; what went wrong there is in failure.
    void finish();

    Ogre::String                          name;         // of the description, to match a later build
    std::exception_ptr                    failure;      // from reading or building; the build raises it first
    std::exception_ptr                    undecodable;  // from decoding; raised before the textures load
    TerrainDescription                    description;
    std::vector<float>                    heights;      // until the geometry is built
    Ogre::Terrain*                        terrain;      // prepared, not loaded; owned until the build takes it
    Ogre::String                          preparedName; // the prepared data's file
    Ogre::String                          preparedWhyNot; // why it was not used, when it was not; told by finish()
    Ogre::DataStreamPtr                   preparedFile; // opened; null when missing, and once read
    Ogre::DataStreamPtr                   preparedData; // what the terrain loads its levels from; null when none
    Ogre::Image                           normals;      // object-space normals, laid out like the heightmap; lit terrains only
    std::unique_ptr<TerrainTextureLoader> colour;       // the world texture
    std::unique_ptr<TerrainTextureLoader> detail;       // the detail texture
    HeldLog*                              heldLog;      // holding while the other thread runs; else null
    std::future<void>                     work;         // all of the above that needs no reading
};

#endif
