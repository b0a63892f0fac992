#ifndef TERRAIN_DESCRIPTION_H
#define TERRAIN_DESCRIPTION_H

#include <OgreDataStream.h>
#include <OgreImage.h>

#include <vector>

// A terrain as the classic terrain.cfg describes it: one square page of
// heights from a heightmap, a world texture stretched over the whole page
// and a detail texture tiled on top of it. Every value is checked when the
// description is read, so a bad file fails before anything is built, with
// a message that names the file and the key.
struct TerrainDescription
{
    static TerrainDescription read(const Ogre::DataStreamPtr& file);

    Ogre::String  fileName;          // the description's resource name, for messages

    Ogre::String  heightmapImage;    // Heightmap.image: a .raw file or an 8-bit image
    Ogre::uint16  rawSize;           // Heightmap.raw.size: samples along one edge; 0 for an image
    Ogre::uint8   rawBytesPerSample; // Heightmap.raw.bpp: 1, or 2 for 16-bit little-endian

    Ogre::uint16  pageSize;          // PageSize: vertices along one edge, 2^n+1
    Ogre::uint16  tileSize;          // TileSize: vertices along one edge of a tile, 2^n+1; at most
                                     // 64 tiles along the page's edge
    Ogre::Real    pageWorldSize;     // PageWorldX (= PageWorldZ): the page's edge in world units
    Ogre::Real    maxHeight;         // MaxHeight: world height of the heightmap's brightest sample

    Ogre::String  worldTexture;      // WorldTexture: stretched once over the page
    Ogre::String  detailTexture;     // DetailTexture: tiled over it
    Ogre::Real    detailTile;        // DetailTile: repeats of the detail texture across one tile
    Ogre::Real    maxPixelError;     // MaxPixelError: allowed screen error of the level of detail
    bool          vertexNormals;     // VertexNormals: yes (the default) lights the terrain with the
                                     // scene's lights; no draws the world texture as it is, its light
                                     // already in it
    Ogre::Real    worldTextureScale; // WorldTextureScale: the world texture's colours are this many
                                     // times its texels (default 1), for light brighter than white

    // Repeats of the detail texture across the whole page.
    Ogre::Real detailRepeats() const { return detailTile * (pageSize - 1) / (tileSize - 1); }

    // The heights in world units, pageSize x pageSize, row by row from the
    // heightmap's bottom row up: the Terrain component's order. Seen from
    // above with -Z at the top, the heightmap lies as it does in an image
    // viewer.
    std::vector<float> readHeights() const;
};

// Opens a file from whichever resource group holds it; the error names the
// description and the key that asked for the file.
Ogre::DataStreamPtr openTerrainFile(const Ogre::String& name, const Ogre::String& describedBy,
                                    const Ogre::String& key);

// Decodes an image named by the description from its opened file. Touches
// nothing but the file, so it may run on another thread.
Ogre::Image decodeTerrainImage(const Ogre::DataStreamPtr& file, const Ogre::String& describedBy,
                               const Ogre::String& key);

#endif
