#ifndef TERRAIN_PREPARED_DATA_H
#define TERRAIN_PREPARED_DATA_H

#include "TerrainDescription.h"

#include <Terrain/OgreTerrain.h>

#include <string>
#include <vector>

// What the Terrain component derives from the heights before a terrain can
// be loaded (the error each vertex makes at each level of detail, and the
// bounds and errors of its quadtree), saved once when the media are made
// and loaded at start instead of derived again: that work grows faster
// than the vertices. The file lies beside the heightmap and starts with
// what it was prepared from, with SHA-256 digests of the heights and of the
// data. Data of an older format, of other heights or other settings, or
// damaged or cut short, is refused with the reason, and the terrain is then
// prepared from its heights as if there were none. A matching digest proves
// nothing of what was hashed: the Terrain component's part is checked value
// by value before that component reads it.
namespace TerrainPreparedData
{
    // The prepared data's file for a description: the heightmap's name with
    // the extension ".prepared" instead of its own.
    Ogre::String fileNameFor(const TerrainDescription& description);

    // How the Terrain component imports a description's heights. `heights`
    // must outlive the import.
    Ogre::Terrain::ImportData importData(const TerrainDescription& description, std::vector<float>& heights,
                                         const Ogre::TerrainLayerDeclaration& layers);

    // The file's contents for a terrain prepared from `heights` with
    // `description` (by importData).
    std::string save(Ogre::Terrain& terrain, const TerrainDescription& description,
                     const std::vector<float>& heights);

    // A stream over the checked contents of a file, which the Terrain
    // component reads its levels of detail from while it loads; release()
    // gives their memory back once it has loaded them all.
    class Contents;

    // Prepares `terrain` from the data in `file` if it was prepared from
    // `heights` with `description`'s settings and the shading's `layers`,
    // and all that the Terrain component will read of it is what it would
    // have made itself; `contents` then keeps it until the terrain has
    // loaded. Otherwise false, with why in `reason`: the terrain is then to
    // be prepared from its heights. Never throws, never waits on the data.
    bool load(Ogre::Terrain& terrain, const Ogre::DataStreamPtr& file, const TerrainDescription& description,
              std::vector<float>& heights, const Ogre::TerrainLayerDeclaration& layers,
              Ogre::DataStreamPtr& contents, Ogre::String& reason);

    // Lets go of what load() kept, once the terrain has loaded.
    void release(Ogre::DataStreamPtr& contents);
}

#endif
