#include "TerrainHorizon.h"

#include <OgreCamera.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainQuadTreeNode.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float PI = 3.14159265358979f;
const float NONE = -std::numeric_limits<float>::infinity();
const float FAR_AWAY = std::numeric_limits<float>::infinity();

// Heights are widened by this much, and the radial reach of a patch
// narrowed by this share, so that rounding can only ever hide less.
const float HEIGHT_MARGIN = 0.5f;
const float REACH_MARGIN = 1e-3f;

// A triangle of a tile drawn at some level, and its morph towards the next
// coarser level, join samples at most this many of its level's steps away.
const long TRIANGLE_STEPS = 2;

// A tile is a private base of the Terrain component's quadtree node; only
// an explicit conversion reaches it, and that is the pointer the render
// queue is handed.
const Ogre::Renderable* asRenderable(const Ogre::TerrainQuadTreeNode* node)
{
    return (const Ogre::Renderable*)node;
}

// Where a ray across the ground from (x, z) enters and leaves a rectangle.
bool crossing(float x, float z, float dx, float dz, float minX, float maxX, float minZ, float maxZ, float& enter,
              float& leave)
{
    enter = 0;
    leave = FAR_AWAY;
    const float from[2] = {x, z}, along[2] = {dx, dz}, low[2] = {minX, minZ}, high[2] = {maxX, maxZ};
    for (int axis = 0; axis < 2; ++axis)
    {
        if (std::abs(along[axis]) < 1e-9f)
        {
            if (from[axis] < low[axis] || from[axis] > high[axis])
                return false;
            continue;
        }
        float t1 = (low[axis] - from[axis]) / along[axis], t2 = (high[axis] - from[axis]) / along[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
    }
    return enter < leave;
}

long wrapped(long bin)
{
    const long count = static_cast<long>(TerrainHorizon::DIRECTIONS);
    return ((bin % count) + count) % count;
}

// The tile's level of detail as steps between the height samples it joins.
long sampleStep(Ogre::TerrainQuadTreeNode* node, long samplesASide)
{
    const Ogre::uint16 batch = node->getLodLevel(static_cast<Ogre::uint16>(node->getCurrentLod()))->batchSize;
    return batch > 1 ? (samplesASide - 1) / (batch - 1) : samplesASide - 1;
}
}

void TerrainHorizon::setEnabled(bool on)
{
    enabled = on;
    hidden.clear();
}

void TerrainHorizon::forget()
{
    tiles.clear();
    patches.clear();
    patchCache.clear();
    hidden.clear();
}

bool TerrainHorizon::renderableQueued(Ogre::Renderable* renderable, Ogre::uint8, Ogre::ushort, Ogre::Technique**,
                                      Ogre::RenderQueue*)
{
    return hidden.empty() || hidden.count(renderable) == 0;
}

void TerrainHorizon::update(Ogre::Terrain* terrain, const Ogre::Camera& camera)
{
    tiles.clear();
    patches.clear();
    hidden.clear();
    if (!enabled || !terrain || !terrain->getQuadTree())
        return;

    const Ogre::Vector3 eye = camera.getDerivedPosition();
    if (!std::isfinite(eye.x) || !std::isfinite(eye.y) || !std::isfinite(eye.z))
        return;
    eyeX = eye.x;
    eyeY = eye.y;
    eyeZ = eye.z;
    reach = 0;
    const Ogre::Vector3* corners = camera.getWorldSpaceCorners();
    for (int corner = 0; corner < 4; ++corner)   // the near plane's
        reach = std::max(reach, static_cast<float>(corners[corner].distance(eye)));

    // From above the whole terrain, nearer ground hides whole tiles only in
    // rare deep valleys: the sweep is not worth its time there.
    Ogre::TerrainQuadTreeNode* root = terrain->getQuadTree();
    if (eyeY > terrain->getPosition().y + root->getLocalCentre().y + root->getBoundingBox().getMaximum().y)
        return;
    collectDrawn(root, terrain->getPosition());
    if (nearGroundIsClipped(camera))
        return;
    for (const Tile& tile : tiles)
        for (Patch patch : patchesOf(tile, *terrain))
        {
            patch.farthest = farthestOf(patch.ground);
            patches.push_back(patch);
        }

    // Outwards from the camera: a tile is tested against the horizon of
    // every patch that lies wholly nearer than it.
    std::sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) { return a.farthest < b.farthest; });
    std::vector<const Tile*> byNearest;
    for (const Tile& tile : tiles)
        byNearest.push_back(&tile);
    std::sort(byNearest.begin(), byNearest.end(), [](const Tile* a, const Tile* b) { return a->nearest < b->nearest; });
    horizon.assign(DIRECTIONS, NONE);
    size_t raised = 0;
    for (const Tile* tile : byNearest)
    {
        while (raised < patches.size() && patches[raised].farthest <= tile->nearest)
            raiseHorizon(patches[raised++]);
        if (underHorizon(*tile))
            hidden.insert(asRenderable(tile->node));
    }
}

// The tiles drawn at the levels of detail chosen for this camera: a node
// draws itself, or some of its children do.
void TerrainHorizon::collectDrawn(Ogre::TerrainQuadTreeNode* node, const Ogre::Vector3& origin)
{
    if (node->isRenderedAtCurrentLod())
    {
        const Ogre::Vector3 centre = origin + node->getLocalCentre();
        const Ogre::AxisAlignedBox& box = node->getBoundingBox();
        Tile tile;
        tile.node = node;
        tile.ground = {centre.x + box.getMinimum().x, centre.x + box.getMaximum().x,
                       centre.z + box.getMinimum().z, centre.z + box.getMaximum().z};
        tile.low = centre.y + box.getMinimum().y - HEIGHT_MARGIN;
        tile.high = centre.y + box.getMaximum().y + HEIGHT_MARGIN;
        const Ground& g = tile.ground;
        const float nearX = std::max({g.minX - eyeX, 0.f, eyeX - g.maxX});
        const float nearZ = std::max({g.minZ - eyeZ, 0.f, eyeZ - g.maxZ});
        tile.nearest = std::hypot(nearX, nearZ);
        tile.farthest = farthestOf(g);
        tiles.push_back(tile);
        return;
    }
    if (node->isLeaf() || !node->isSelfOrChildRenderedAtCurrentLod())
        return;
    for (unsigned short child = 0; child < 4; ++child)
        collectDrawn(node->getChild(child), origin);
}

// Ground nearer the camera than its near plane is clipped away and hides
// nothing, so the horizon holds only while no drawn ground comes that
// close: nothing within reach may rise above the camera's height less
// that reach. Over a cell of the grid a tile's triangles morph on, the
// drawn ground lies under the cell's highest corner.
bool TerrainHorizon::nearGroundIsClipped(const Ogre::Camera&) const
{
    for (const Tile& tile : tiles)
    {
        if (tile.nearest >= reach || tile.high < eyeY - reach)
            continue;
        const Ogre::Terrain& terrain = *tile.node->getTerrain();
        const float spacing = terrain.getWorldSize() / (terrain.getSize() - 1);
        const long samplesASide = std::lround((tile.ground.maxX - tile.ground.minX) / spacing) + 1;
        const long cell = TRIANGLE_STEPS * std::max(1L, sampleStep(tile.node, samplesASide));
        const Ogre::Vector3 a = terrain.convertPosition(Ogre::Terrain::WORLD_SPACE,
                                                        Ogre::Vector3(eyeX - reach, 0, eyeZ - reach),
                                                        Ogre::Terrain::POINT_SPACE);
        const Ogre::Vector3 b = terrain.convertPosition(Ogre::Terrain::WORLD_SPACE,
                                                        Ogre::Vector3(eyeX + reach, 0, eyeZ + reach),
                                                        Ogre::Terrain::POINT_SPACE);
        // The corners of the cells that the square around the reach touches.
        const long last = terrain.getSize() - 1;
        const auto corners = [&](float from, float to, long& first, long& past) {
            first = std::max(0L, static_cast<long>(std::floor(std::min(from, to) / cell)) * cell);
            past = std::min(last, static_cast<long>(std::ceil(std::max(from, to) / cell) + 1) * cell);
        };
        long x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        corners(a.x, b.x, x0, x1);
        corners(a.y, b.y, y0, y1);
        for (long y = y0; y <= y1; y += cell)
            for (long x = x0; x <= x1; x += cell)
                if (terrain.getPosition().y + terrain.getHeightAtPoint(x, y) + HEIGHT_MARGIN >= eyeY - reach)
                    return true;
    }
    return false;
}

// Square patches of the tile, each solid up to the lowest sample that a
// triangle drawn over it can join.
const std::vector<TerrainHorizon::Patch>& TerrainHorizon::patchesOf(const Tile& tile, const Ogre::Terrain& terrain)
{
    Patches& cached = patchCache[tile.node];
    if (cached.lod == tile.node->getCurrentLod())
        return cached.patches;
    cached.lod = tile.node->getCurrentLod();
    cached.patches.clear();

    const float spacing = terrain.getWorldSize() / (terrain.getSize() - 1);
    const long samplesASide = std::lround((tile.ground.maxX - tile.ground.minX) / spacing) + 1;
    const long step = std::max(1L, sampleStep(tile.node, samplesASide));
    const long side = std::min(samplesASide - 1, std::max(2 * step, (samplesASide - 1) / PATCHES_A_SIDE));
    const long reachOfTriangles = TRIANGLE_STEPS * step;
    const long last = terrain.getSize() - 1;
    const long x0 = tile.node->getXOffset(), y0 = tile.node->getYOffset();
    const Ogre::Vector3 origin = terrain.getPosition();
    for (long py = 0; py < samplesASide - 1; py += side)
        for (long px = 0; px < samplesASide - 1; px += side)
        {
            const long fromX = x0 + px, toX = std::min(x0 + px + side, x0 + samplesASide - 1);
            const long fromY = y0 + py, toY = std::min(y0 + py + side, y0 + samplesASide - 1);
            // Samples on the tile's grid of this level, around the patch.
            float low = FAR_AWAY;
            const long firstY = std::max(y0 % step, fromY - reachOfTriangles - (fromY - reachOfTriangles - y0) % step);
            const long firstX = std::max(x0 % step, fromX - reachOfTriangles - (fromX - reachOfTriangles - x0) % step);
            for (long y = firstY; y <= std::min(last, toY + reachOfTriangles); y += step)
                for (long x = firstX; x <= std::min(last, toX + reachOfTriangles); x += step)
                    low = std::min(low, terrain.getHeightAtPoint(x, y));
            Ogre::Vector3 a, b;
            terrain.getPoint(fromX, fromY, 0, &a);
            terrain.getPoint(toX, toY, 0, &b);
            Patch patch;
            patch.ground = {origin.x + std::min(a.x, b.x), origin.x + std::max(a.x, b.x),
                            origin.z + std::min(a.z, b.z), origin.z + std::max(a.z, b.z)};
            patch.low = origin.y + low - HEIGHT_MARGIN;
            patch.farthest = 0;
            cached.patches.push_back(patch);
        }
    return cached.patches;
}

// A ray in one of the patch's directions that passes over it lower than
// its solid has gone under the drawn ground. Only directions the patch
// spans wholly count, and only where the ray is beyond the camera's reach.
void TerrainHorizon::raiseHorizon(const Patch& patch)
{
    long first = 0, last = 0;
    if (!directions(patch.ground, first, last))
        return;
    const Ground& g = patch.ground;
    const float rise = patch.low - eyeY;
    for (long bin = first + 1; bin < last; ++bin)
    {
        // The axes' directions are bins' edges, so over a bin the ray
        // enters the rectangle latest and leaves it earliest along an edge.
        float enter = 0, leave = 0, nearest = reach, farthest = FAR_AWAY;
        bool crossed = true;
        for (long edge : {bin, bin + 1})
        {
            const Ray2 ray = binEdge(edge);
            crossed = crossed && crossing(eyeX, eyeZ, ray.x, ray.z, g.minX, g.maxX, g.minZ, g.maxZ, enter, leave);
            nearest = std::max(nearest, enter);
            farthest = std::min(farthest, leave);
        }
        nearest *= 1 + REACH_MARGIN;
        farthest *= 1 - REACH_MARGIN;
        if (!crossed || nearest >= farthest)
            continue;
        const float slope = rise <= 0 ? rise / farthest : rise / nearest;
        float& hides = horizon[wrapped(bin)];
        hides = std::max(hides, slope);
    }
}

bool TerrainHorizon::underHorizon(const Tile& tile) const
{
    long first = 0, last = 0;
    if (tile.nearest <= reach || !directions(tile.ground, first, last))
        return false;
    const float rise = tile.high - eyeY;
    const float slope = rise >= 0 ? rise / tile.nearest : rise / tile.farthest;
    // A bin either side, for the rounding of the tile's directions.
    for (long bin = first - 1; bin <= last + 1; ++bin)
        if (!(horizon[wrapped(bin)] > slope))
            return false;
    return true;
}

// The bins, first to last, that the ground's directions from the camera
// touch; none when the camera is over it.
bool TerrainHorizon::directions(const Ground& g, long& first, long& last) const
{
    if (eyeX >= g.minX && eyeX <= g.maxX && eyeZ >= g.minZ && eyeZ <= g.maxZ)
        return false;
    const float towards = std::atan2((g.minZ + g.maxZ) / 2 - eyeZ, (g.minX + g.maxX) / 2 - eyeX);
    float lowest = 0, highest = 0;
    for (float x : {g.minX, g.maxX})
        for (float z : {g.minZ, g.maxZ})
        {
            float offset = std::atan2(z - eyeZ, x - eyeX) - towards;
            if (offset > PI)
                offset -= 2 * PI;
            else if (offset < -PI)
                offset += 2 * PI;
            lowest = std::min(lowest, offset);
            highest = std::max(highest, offset);
        }
    if (highest - lowest >= PI)
        return false;
    const float perBin = DIRECTIONS / (2 * PI);
    first = static_cast<long>(std::floor((towards + lowest + PI) * perBin));
    last = static_cast<long>(std::floor((towards + highest + PI) * perBin));
    return true;
}

float TerrainHorizon::farthestOf(const Ground& g) const
{
    return std::hypot(std::max(std::abs(eyeX - g.minX), std::abs(eyeX - g.maxX)),
                      std::max(std::abs(eyeZ - g.minZ), std::abs(eyeZ - g.maxZ)));
}

TerrainHorizon::Ray2 TerrainHorizon::binEdge(long bin)
{
    const float angle = static_cast<float>(bin) * 2 * PI / DIRECTIONS - PI;
    return {std::cos(angle), std::sin(angle)};
}
