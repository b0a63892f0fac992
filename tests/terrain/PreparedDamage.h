#ifndef PREPARED_DAMAGE_H
#define PREPARED_DAMAGE_H

#include <OgrePrerequisites.h>

#include <functional>
#include <string>
#include <vector>

// Prepared terrain data damaged behind a header that still vouches for it,
// as a careful forger would: every edit keeps the Terrain component's chunks
// well formed (their lengths and checksums made anew, compressed parts
// compressed again unless the edit is of the compressed bytes themselves)
// and writes the data's size and SHA-256 digest in the header anew.
namespace preparedDamage
{
using Bytes  = std::string;          // a whole prepared file, header first
using Floats = std::vector<float>;

// What the Terrain component reads first, uncompressed.
struct Sizes
{
    Ogre::uint8  align;
    Ogre::uint16 size;               // vertices a side
    float        worldSize;
    Ogre::uint16 maxBatch;
    Ogre::uint16 minBatch;
};

void editSizes(Bytes& file, const std::function<void(Sizes&)>& edit);

// A level of detail (0 the finest), decoded: its heights, then as many errors.
void editLevel(Bytes& file, int level, const std::function<void(Floats&)>& edit);

// A level of detail's compressed bytes, as they are.
void editCompressedLevel(Bytes& file, int level, const std::function<void(Bytes&)>& edit);

// Everything after the levels (layers, blend map, quadtree), decoded; or
// its compressed bytes, as they are.
void editRest(Bytes& file, const std::function<void(Bytes&)>& edit);
void editCompressedRest(Bytes& file, const std::function<void(Bytes&)>& edit);

// The data ends after `levels` levels of detail, its chunks claiming more.
void cutAfterLevels(Bytes& file, int levels);
}

#endif
