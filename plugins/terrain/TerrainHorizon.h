#ifndef TERRAIN_HORIZON_H
#define TERRAIN_HORIZON_H

#include <OgreRenderQueue.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ogre
{
class Camera;
class Terrain;
class TerrainQuadTreeNode;
}

// Keeps the terrain's tiles that nearer ground hides from being drawn.
//
// Under a patch of drawn ground the terrain is solid up to the patch's
// lowest height sample: the triangles drawn over it join samples of the
// patch, at the level of detail the tile is drawn at. A ray from the
// camera that passes over a patch below that height has gone through the
// drawn surface first, so whatever lies further along the ray is hidden by
// the depth test and needs no triangle. The test sweeps outwards from the
// camera: each patch raises, per direction around the camera, the steepest
// slope it hides for what lies wholly beyond it; a tile whose points all
// lie under that horizon in every direction it spans is not queued. Only
// whole tiles are left out, so the picture is the same.
class TerrainHorizon : public Ogre::RenderQueue::RenderableListener
{
public:
    static const size_t DIRECTIONS = 2048;   // bins of the horizon around the camera
    static const long   PATCHES_A_SIDE = 8;  // along a tile's edge, at most

    // Finds the hidden tiles for this camera; call once the terrain has
    // chosen its tiles' levels of detail for it. Hides nothing when off.
    void   update(Ogre::Terrain* terrain, const Ogre::Camera& camera);
    void   setEnabled(bool on);
    void   forget();                                         // before its terrain goes
    bool   isEnabled() const { return enabled; }
    size_t hiddenCount() const { return hidden.size(); }   // of the last update

    // False for a hidden tile; every other renderable passes.
    bool renderableQueued(Ogre::Renderable* renderable, Ogre::uint8 groupId, Ogre::ushort priority,
                          Ogre::Technique** technique, Ogre::RenderQueue* queue) override;

private:
    // A rectangle of the ground, seen from above.
    struct Ground
    {
        float minX, maxX, minZ, maxZ;
    };
    // A drawn tile.
    struct Tile
    {
        Ogre::TerrainQuadTreeNode* node;
        Ground                     ground;
        float                      low, high;          // its lowest and highest point
        float                      nearest, farthest;  // over its ground, from the camera's
    };
    // Ground of a drawn tile, solid up to `low`.
    struct Patch
    {
        Ground ground;
        float  low;
        float  farthest;                     // from the camera's, across the ground
    };
    // A tile's patches at the level of detail it was last drawn at.
    struct Patches
    {
        int                lod = -1;
        std::vector<Patch> patches;          // placed relative to the terrain's position
    };
    struct Ray2
    {
        float x, z;                          // the direction, across the ground
    };

    void   collectDrawn(Ogre::TerrainQuadTreeNode* node, const Ogre::Vector3& origin);
    bool   nearGroundIsClipped(const Ogre::Camera& camera) const;
    const std::vector<Patch>& patchesOf(const Tile& tile, const Ogre::Terrain& terrain);
    void   raiseHorizon(const Patch& patch);
    bool   underHorizon(const Tile& tile) const;
    bool   directions(const Ground& ground, long& first, long& last) const;
    float  farthestOf(const Ground& ground) const;          // across the ground, from the camera's
    static Ray2 binEdge(long bin);

    bool                                    enabled = true;
    float                                   eyeX = 0, eyeY = 0, eyeZ = 0;  // the camera
    float                                   reach = 0;    // nearer ground may be clipped away
    std::vector<Tile>                       tiles;        // drawn this frame
    std::vector<Patch>                      patches;      // of the tiles drawn this frame
    std::unordered_map<const Ogre::TerrainQuadTreeNode*, Patches>
                                            patchCache;   // per tile, kept while its level holds
    std::vector<float>                      horizon;      // per bin, the steepest slope hidden
    std::unordered_set<const Ogre::Renderable*> hidden;   // tiles left out this frame
};

#endif
