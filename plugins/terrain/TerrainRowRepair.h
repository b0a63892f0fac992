#ifndef TERRAIN_ROW_REPAIR_H
#define TERRAIN_ROW_REPAIR_H

#include <Terrain/OgreTerrain.h>

#include <cstddef>

// The Terrain component of engine 1.12 fills each block of vertex data
// row by row, and keeps the step from one row to the next in the heights
// as a 16-bit number: the terrain's size times the block's sampling step.
// In a coarse block of a big terrain (4097 vertices a side, sampled every
// 16 or 64 vertices) that step passes 65535 and wraps, so the block takes
// its heights from the wrong rows: the far ground is drawn with heights
// from elsewhere, and the bounds of every tile swell to take them in, so
// tiles near the camera seem nearer than they are and stay at their
// finest level of detail. This rewrites such blocks and sets every tile's
// bounds from the heights again.
namespace TerrainRowRepair
{
    struct Repaired
    {
        size_t blocks = 0;   // blocks of vertex data rewritten
        size_t rows = 0;     // their rows
    };

    // Mends a loaded terrain; touches nothing when no block was wrong.
    Repaired repair(Ogre::Terrain& terrain);
}

#endif
