#include "TerrainRowRepair.h"

#include <OgreHardwareBuffer.h>
#include <Terrain/OgreTerrainQuadTreeNode.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// The largest row step the component's 16-bit counter holds.
const unsigned long LARGEST_ROW_STEP = std::numeric_limits<std::uint16_t>::max();

template <typename Visit>
void forEachNode(Ogre::TerrainQuadTreeNode* node, const Visit& visit)
{
    visit(node);
    if (!node->isLeaf())
        for (unsigned short i = 0; i < 4; ++i)
            forEachNode(node->getChild(i), visit);
}

// The vertex data a node draws with (its own block, or an ancestor's) is
// the component's own business, and its functions that would rewrite a
// part of it fail on any area smaller than the node's children. A pointer
// to the member, taken inside a class derived from the node, reads it from
// any node.
struct VertexDataOf : Ogre::TerrainQuadTreeNode
{
    using Record = Ogre::TerrainQuadTreeNode::VertexDataRecord;
    static const Record* of(const Ogre::TerrainQuadTreeNode* node)
    {
        const Record* (Ogre::TerrainQuadTreeNode::*record)() const = &VertexDataOf::getVertexDataRecord;
        return (node->*record)();
    }
};

// The block's sampling step, in vertices of the heightmap.
unsigned long stepOf(const Ogre::Terrain& terrain, const VertexDataOf::Record& record)
{
    return (terrain.getSize() - 1ul) / (record.resolution - 1ul);
}

bool isBroken(const Ogre::Terrain& terrain, const VertexDataOf::Record& record)
{
    return terrain.getSize() * stepOf(terrain, record) > LARGEST_ROW_STEP;
}

// Fills the node's block as the component would without the wrap: per
// vertex its position relative to the node's centre and its texture
// coordinates; then the height it moves by when its level morphs away and
// the level below which it does. The skirts after them were right.
size_t rewriteBlock(const Ogre::Terrain& terrain, const Ogre::TerrainQuadTreeNode* node,
                    const VertexDataOf::Record& record)
{
    const long step = long(stepOf(terrain, record));
    Ogre::VertexBufferBinding* buffers = record.gpuVertexData->vertexBufferBinding;
    const Ogre::HardwareVertexBufferSharedPtr& positions = buffers->getBuffer(Ogre::TerrainQuadTreeNode::POSITION_BUFFER);
    const Ogre::HardwareVertexBufferSharedPtr& deltas = buffers->getBuffer(Ogre::TerrainQuadTreeNode::DELTA_BUFFER);
    const size_t rowVertices = record.size;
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
        const long y = node->getYOffset() + long(row) * step;
        for (size_t column = 0; column < rowVertices; ++column)
        {
            const long x = node->getXOffset() + long(column) * step;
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

    const long span = terrain.getMaxBatchSize() - 1;   // of a leaf
    forEachNode(root, [&](Ogre::TerrainQuadTreeNode* node) {
        if (!node->isLeaf())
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

TerrainRowRepair::Repaired TerrainRowRepair::repair(Ogre::Terrain& terrain)
{
    // Each block once, from the node that holds it: the first node below
    // its parent's block.
    std::vector<std::pair<Ogre::TerrainQuadTreeNode*, const VertexDataOf::Record*>> broken;
    forEachNode(terrain.getQuadTree(), [&](Ogre::TerrainQuadTreeNode* node) {
        const VertexDataOf::Record* record = VertexDataOf::of(node);
        const Ogre::TerrainQuadTreeNode* parent = node->getParent();
        if (record && record->gpuVertexData && (!parent || VertexDataOf::of(parent) != record) &&
            isBroken(terrain, *record))
            broken.emplace_back(node, record);
    });
    // Vertices written in the terrain's compressed form hold other fields.
    Repaired repaired;
    if (broken.empty() || terrain._getUseVertexCompression())
        return repaired;

    rebuildBounds(terrain);
    for (const auto& [node, record] : broken)
    {
        repaired.rows += rewriteBlock(terrain, node, *record);
        ++repaired.blocks;
    }
    return repaired;
}
