#ifndef TERRAIN_SCENE_MANAGER_H
#define TERRAIN_SCENE_MANAGER_H

#include "TerrainHorizon.h"

#include <OgreOctreeSceneManager.h>
#include <OgreSceneQuery.h>

#include <functional>
#include <memory>
#include <vector>

namespace Ogre { class Terrain; }
struct TerrainPreparation;
class HeldLog;
class TerrainShading;
class TerrainTextureLoader;

// An Octree scene manager whose world geometry is a terrain described by a
// terrain.cfg file, built with the engine's Terrain component. Ordinary
// objects are culled and queried as the Octree manager does; ray queries
// also report where a ray meets the terrain.
class TerrainSceneManager : public Ogre::OctreeSceneManager
{
public:
    static const Ogre::String TYPE_NAME;                 // "TerrainSceneManager"
    static const size_t       STAGE_COUNT = 4;           // world-geometry stages of a build

    TerrainSceneManager(const Ogre::String& instanceName, TerrainShading& shading, HeldLog& heldLog);
    ~TerrainSceneManager() override;

    const Ogre::String& getTypeName() const override;

    // World geometry: any earlier terrain is released first. A description
    // or a file it names that is missing or wrong raises an exception that
    // names the file and the key, and leaves no terrain.
    void   setWorldGeometry(const Ogre::String& fileName) override;
    void   setWorldGeometry(Ogre::DataStreamPtr& stream, const Ogre::String& typeName) override;
    // Reads the description and its files now and builds what needs no
    // renderer on another thread, for a later setWorldGeometry of the same
    // name to finish. Never throws: that call raises what went wrong.
    void   prepareWorldGeometry(const Ogre::String& fileName) override;
    void   prepareWorldGeometry(Ogre::DataStreamPtr& stream, const Ogre::String& typeName) override;
    size_t estimateWorldGeometry(const Ogre::String& fileName) override;
    size_t estimateWorldGeometry(Ogre::DataStreamPtr& stream, const Ogre::String& typeName) override;
    void   clearScene() override;                         // the terrain goes with the rest

    Ogre::RaySceneQuery* createRayQuery(const Ogre::Ray& ray, Ogre::uint32 mask) override;

    // Besides the Octree options: "Terrain" (Ogre::Terrain**, read only),
    // null when none; "HorizonCulling" (bool), whether tiles that nearer
    // ground hides are left out, on by default; "HiddenTiles" (size_t, read
    // only), how many the last camera's frame left out.
    bool setOption(const Ogre::String& key, const void* value) override;
    bool getOption(const Ogre::String& key, void* value) override;
    bool getOptionKeys(Ogre::StringVector& keys) override;

    // Hides the tiles behind nearer ground, then finds what else is seen.
    void _findVisibleObjects(Ogre::Camera* camera, Ogre::VisibleObjectsBoundsInfo* bounds,
                             bool onlyShadowCasters) override;

    // Where the ray first meets the terrain, if it does.
    std::pair<bool, Ogre::Vector3> intersectTerrain(const Ogre::Ray& ray) const;
    // The node that holds the terrain's tiles; null when there is no terrain.
    const Ogre::SceneNode*         terrainNode() const;

private:
    struct Phase;

    // Lets go of any earlier preparation first.
    void prepare(const Ogre::String& name, const std::function<Ogre::DataStreamPtr()>& open);
    void buildTerrain(std::unique_ptr<TerrainPreparation> prepared);
    void runPhase(const Phase& phase);
    void releaseTerrain();
    void createGroups();
    void destroyGroups();

    using Loaders = std::vector<std::unique_ptr<TerrainTextureLoader>>;

    TerrainShading&  shading;          // draws every terrain; outlives us
    HeldLog&         heldLog;          // holds what the preparation's thread logs; outlives us
    Ogre::Terrain*   terrain;          // the world geometry; owned; null when none
    Ogre::Real       terrainHalfSize;  // half the terrain's edge in world units
    Loaders          loaders;          // fill the terrain's textures; owned
    TerrainHorizon   horizon;          // keeps hidden tiles out of the render queue
    std::unique_ptr<TerrainPreparation>
                     preparation;      // the next terrain, while it is prepared; null when none

    // Resource groups of this instance, made with the first terrain: the
    // build loads the first two, one after the other; what is made from the
    // heights lives apart so that those loads never count it.
    Ogre::String     shadingGroup;     // the terrain's programs and material
    Ogre::String     textureGroup;     // the world and detail textures
    Ogre::String     derivedGroup;     // the normal map, and what the Terrain component makes
};

#endif
