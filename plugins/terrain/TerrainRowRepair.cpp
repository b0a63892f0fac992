#include "TerrainRowRepair.h"

#include <OgreHardwareBuffer.h>
#include <Terrain/OgreTerrainQuadTreeNode.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// The component's own limit on a block's vertices along one edge, so that
// 16-bit indices reach them all.
const unsigned LARGEST_BLOCK = 129;

// The largest row step the component's 16-bit counter holds.
const unsigned long LARGEST_ROW_STEP = std::numeric_limits<std::uint16_t>::max();

// A block of vertex data: held by every node at `depth`, sampling the
// heights every `step` vertices.
struct Block
{
    unsigned depth;
    unsigned step;
};

unsigned treeDepthOf(const Ogre::Terrain& terrain)
{
    return terrain.getNumLodLevels() - terrain.getNumLodLevelsPerLeaf() + 1u;
}

// How the component shares vertex data out over the quadtree when it
// loads a terrain (Terrain::distributeVertexData): the full heights in
// blocks of at most LARGEST_BLOCK vertices a side at the depth that needs
// that many blocks, then halved resolutions higher up, and one block for
// the top of the tree.
std::vector<Block> blocksOf(const Ogre::Terrain& terrain)
{
    const unsigned size = terrain.getSize();
    std::vector<Block> blocks;
    unsigned depth = treeDepthOf(terrain), previousDepth = depth;
    unsigned resolution = size, blockResolution = size;
    unsigned targetSplits = (blockResolution - 1) / (LARGEST_BLOCK - 1);
    while (depth-- && targetSplits)
    {
        if ((1u << depth) == targetSplits)
        {
            blocks.push_back({depth, (size - 1) / (blockResolution - 1)});
            blockResolution = ((resolution - 1) >> 1) + 1;
            targetSplits = (blockResolution - 1) / (LARGEST_BLOCK - 1);
            previousDepth = depth;
        }
        resolution = ((resolution - 1) >> 1) + 1;
    }
    if (previousDepth > 0)
        blocks.push_back({0, (size - 1) / (blockResolution - 1)});
    return blocks;
}

bool isBroken(const Ogre::Terrain& terrain, const Block& block)
{
    return static_cast<unsigned long>(terrain.getSize()) * block.step > LARGEST_ROW_STEP;
}

template <typename Visit>
void forEachNode(Ogre::TerrainQuadTreeNode* node, unsigned depth, const Visit& visit)
{
    visit(node, depth);
    if (!node->isLeaf())
        for (unsigned short i = 0; i < 4; ++i)
            forEachNode(node->getChild(i), depth + 1, visit);
}

// Vertices along one edge of a node at `depth`, less one.
long spanAt(const Ogre::Terrain& terrain, unsigned depth)
{
    return (terrain.getSize() - 1) >> depth;
}

// The vertex data a node holds is the component's own business; its
// functions that would rewrite a part of it fail on any area smaller than
// the node's children. A pointer to the member, taken inside a class
// derived from the node, reads it from any node.
struct VertexDataOf : Ogre::TerrainQuadTreeNode
{
    using Record = Ogre::TerrainQuadTreeNode::VertexDataRecord;
    static const Record* of(const Ogre::TerrainQuadTreeNode* node)
    {
        const Record* (Ogre::TerrainQuadTreeNode::*record)() const = &VertexDataOf::getVertexDataRecord;
        return (node->*record)();
    }
};

// Fills the node's block as the component would without the wrap: per
// vertex its position relative to the node's centre and its texture
// coordinates; then the height it moves by when its level morphs away and
// the level below which it does. The skirts after them were right.
size_t rewriteBlock(const Ogre::Terrain& terrain, const Ogre::TerrainQuadTreeNode* node, const Block& block)
{
    const VertexDataOf::Record* record = VertexDataOf::of(node);
    if (!record || !record->gpuVertexData)
        return 0;
    Ogre::VertexBufferBinding* buffers = record->gpuVertexData->vertexBufferBinding;
    const Ogre::HardwareVertexBufferSharedPtr& positions = buffers->getBuffer(Ogre::TerrainQuadTreeNode::POSITION_BUFFER);
    const Ogre::HardwareVertexBufferSharedPtr& deltas = buffers->getBuffer(Ogre::TerrainQuadTreeNode::DELTA_BUFFER);
    const size_t rowVertices = record->size;
    const float uvScale = 1.0f / (terrain.getSize() - 1);
    const Ogre::Vector3& centre = node->getLocalCentre();

    Ogre::HardwareBufferLockGuard positionLock(positions, 0, rowVertices * rowVertices * positions->getVertexSize(),
                                               Ogre::HardwareBuffer::HBL_NORMAL);
    Ogre::HardwareBufferLockGuard deltaLock(deltas, 0, rowVertices * rowVertices * deltas->getVertexSize(),
                                            Ogre::HardwareBuffer::HBL_NORMAL);
    float* position = static_cast<float*>(positionLock.pData);
    float* delta = static_cast<float*>(deltaLock.pData);
    for (size_t row = 0; row < rowVertices; ++row)
    {
        const long y = node->getYOffset() + long(row * block.step);
        for (size_t column = 0; column < rowVertices; ++column)
        {
            const long x = node->getXOffset() + long(column * block.step);
            Ogre::Vector3 p;
            terrain.getPoint(x, y, terrain.getHeightAtPoint(x, y), &p);
            p -= centre;
            *position++ = p.x;
            *position++ = p.y;
            *position++ = p.z;
            *position++ = x * uvScale;
            *position++ = 1.0f - y * uvScale;
            *delta++ = *terrain.getDeltaData(x, y);
            *delta++ = float(terrain.getLODLevelWhenVertexEliminated(x, y)) - 1.0f;
        }
    }
    return rowVertices;
}

// Every node's bounds from the heights again: a leaf takes in its corners
// and its lowest and highest vertex, and each node on the way to it the
// same points.
void rebuildBounds(Ogre::Terrain& terrain)
{
    Ogre::TerrainQuadTreeNode* root = terrain.getQuadTree();
    const long size = terrain.getSize();
    root->resetBounds(Ogre::Rect(0, 0, size + 1, size + 1));

    const unsigned leafDepth = treeDepthOf(terrain) - 1;
    const long span = spanAt(terrain, leafDepth);
    forEachNode(root, 0, [&](Ogre::TerrainQuadTreeNode* node, unsigned depth) {
        if (depth != leafDepth)
            return;
        const long left = node->getXOffset(), top = node->getYOffset();
        long lowX = left, lowY = top, highX = left, highY = top;
        float low = terrain.getHeightAtPoint(left, top), high = low;
        for (long y = top; y <= top + span; ++y)
        {
            const float* row = terrain.getHeightData(left, y);
            for (long x = 0; x <= span; ++x)
            {
                if (row[x] < low)
                    low = row[x], lowX = left + x, lowY = y;
                if (row[x] > high)
                    high = row[x], highX = left + x, highY = y;
            }
        }
        const long points[][2] = {{left, top}, {left + span, top}, {left, top + span},
                                  {left + span, top + span}, {lowX, lowY}, {highX, highY}};
        for (const auto& p : points)
        {
            Ogre::Vector3 position;
            terrain.getPoint(p[0], p[1], &position);
            root->mergeIntoBounds(p[0], p[1], position);
        }
    });
}
}

size_t TerrainRowRepair::brokenBlocks(const Ogre::Terrain& terrain)
{
    const std::vector<Block> blocks = blocksOf(terrain);
    return std::count_if(blocks.begin(), blocks.end(), [&](const Block& b) { return isBroken(terrain, b); });
}

size_t TerrainRowRepair::repair(Ogre::Terrain& terrain)
{
    if (brokenBlocks(terrain) == 0)
        return 0;
    Ogre::TerrainQuadTreeNode* root = terrain.getQuadTree();
    // Vertices written in the terrain's compressed form hold other fields.
    if (terrain._getUseVertexCompression())
        return 0;
    rebuildBounds(terrain);
    size_t rows = 0;
    for (const Block& block : blocksOf(terrain))
    {
        if (!isBroken(terrain, block))
            continue;
        forEachNode(root, 0, [&](Ogre::TerrainQuadTreeNode* node, unsigned depth) {
            if (depth == block.depth)
                rows += rewriteBlock(terrain, node, block);
        });
    }
    return rows;
}
