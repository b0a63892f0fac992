#include "TerrainSceneManager.h"

#include "TerrainPreparation.h"
#include "TerrainPreparedData.h"
#include "TerrainRaySceneQuery.h"
#include "TerrainRowRepair.h"
#include "TerrainShading.h"
#include "TerrainTextureLoader.h"

#include <OgreLogManager.h>
#include <OgreRenderQueue.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>
#include <Terrain/OgreTerrain.h>

#include <algorithm>
#include <thread>

const Ogre::String TerrainSceneManager::TYPE_NAME = "TerrainSceneManager";

// One group load of the build and the stages that follow it.
struct TerrainSceneManager::Phase
{
    struct Stage
    {
        Ogre::String          description;   // shown by loading screens
        std::function<void()> work;
    };

    Ogre::String       group;                // loaded first; holds one resource per stage
    std::vector<Stage> stages;
};

TerrainSceneManager::TerrainSceneManager(const Ogre::String& instanceName, TerrainShading& shading,
                                         HeldLog& heldLog)
    : Ogre::OctreeSceneManager(instanceName),
      shading(shading),
      heldLog(heldLog),
      terrain(nullptr),
      terrainHalfSize(0)
{
    // The terrain fills most of the screen. Drawn before everything else,
    // an early sky included, it hides by the depth test whatever lies
    // behind it, so a sky kept on the far plane is shaded only where it
    // shows: on a software renderer pixels are what a frame costs.
    setWorldGeometryRenderQueue(Ogre::RENDER_QUEUE_BACKGROUND);

    // Its tiles go nearest first: a hill then hides the tiles behind it by
    // the depth test before they are shaded, instead of being drawn over
    // them.
    Ogre::RenderQueueGroup* terrainQueue = getRenderQueue()->getQueueGroup(getWorldGeometryRenderQueue());
    terrainQueue->resetOrganisationModes();
    terrainQueue->addOrganisationMode(Ogre::QueuedRenderableCollection::OM_SORT_ASCENDING);

    getRenderQueue()->setRenderableListener(&horizon);
}

TerrainSceneManager::~TerrainSceneManager()
{
    preparation.reset();
    releaseTerrain();
    destroyGroups();
}

const Ogre::String& TerrainSceneManager::getTypeName() const
{
    return TYPE_NAME;
}

size_t TerrainSceneManager::estimateWorldGeometry(const Ogre::String&)
{
    return STAGE_COUNT;
}

size_t TerrainSceneManager::estimateWorldGeometry(Ogre::DataStreamPtr&, const Ogre::String&)
{
    return STAGE_COUNT;
}

// A terrain being prepared goes too: its node is about to.
void TerrainSceneManager::clearScene()
{
    preparation.reset();
    releaseTerrain();
    Ogre::OctreeSceneManager::clearScene();
}

void TerrainSceneManager::prepareWorldGeometry(const Ogre::String& fileName)
{
    prepare(fileName, [&] { return openTerrainFile(fileName, fileName, ""); });
}

void TerrainSceneManager::prepareWorldGeometry(Ogre::DataStreamPtr& stream, const Ogre::String&)
{
    prepare(stream ? stream->getName() : Ogre::String(), [&] { return stream; });
}

void TerrainSceneManager::prepare(const Ogre::String& name, const std::function<Ogre::DataStreamPtr()>& open)
{
    preparation.reset();
    preparation = TerrainPreparation::start(name, open, this, shading.getLayerDeclaration(), heldLog);
}


void TerrainSceneManager::setWorldGeometry(const Ogre::String& fileName)
{
    if (!preparation || preparation->name != fileName)
        prepareWorldGeometry(fileName);
    buildTerrain(std::move(preparation));
}

void TerrainSceneManager::setWorldGeometry(Ogre::DataStreamPtr& stream, const Ogre::String& typeName)
{
    prepareWorldGeometry(stream, typeName);
    buildTerrain(std::move(preparation));
}

// How the build reports progress. A loading screen that listens to the
// resource group manager learns how much work a group load holds only from
// resourceGroupLoadStarted, and moves its bar at the end of each
// world-geometry stage, not at each resource. So the build is exactly two
// loads of groups of its own, each followed by as many stages as resources
// that load announced, before the next load starts: whatever share of its
// bar the screen gives a group load, the stages fill it exactly. A stage
// whose work runs on another thread waits for it there.
//
// Bad input fails before the first load (the description, the heightmap,
// a missing file) or before the textures' load (an image that cannot be
// decoded), never inside a group load.
void TerrainSceneManager::buildTerrain(std::unique_ptr<TerrainPreparation> prepared)
{
    createGroups();
    releaseTerrain();
    TerrainPreparation& p = *prepared;
    if (p.failure)
        std::rethrow_exception(p.failure);
    try
    {
        TerrainSurface surface;
        surface.group = shadingGroup;
        surface.lit = p.description.vertexNormals;
        surface.vertexProgram = TerrainShading::createVertexProgram("TerrainVertexProgram", shadingGroup, surface.lit);
        surface.fragmentProgram = TerrainShading::createFragmentProgram("TerrainFragmentProgram", shadingGroup,
                                                                        surface.lit);
        surface.detailRepeats = p.description.detailRepeats();
        surface.colourScale = p.description.worldTextureScale;

        std::swap(terrain, p.terrain);
        terrain->setResourceGroup(derivedGroup);
        terrainHalfSize = p.description.pageWorldSize / 2;

        const Phase geometryPhase{shadingGroup, {
            {"Building terrain geometry from " + p.description.heightmapImage, [&] {
                p.finish();
                if (p.failure)
                    std::rethrow_exception(p.failure);
                shading.requestOptions(terrain);
            }},
            {"Computing terrain normals", [&] {
                if (surface.lit)
                    surface.normalMap = Ogre::TextureManager::getSingleton().loadImage(
                        "TerrainNormalMap", derivedGroup, p.normals, Ogre::TEX_TYPE_2D, 0);
                p.normals.freeMemory();
            }},
        }};
        const Phase surfacePhase{textureGroup, {
            {"Loading terrain tiles", [&] {
                shading.bind(terrain, surface);
                terrain->load();
            }},
            {"Finishing terrain", [&] {
                // The component may still be deriving data in the background.
                Ogre::WorkQueue* queue = Ogre::Root::getSingleton().getWorkQueue();
                while (terrain->isDerivedDataUpdateInProgress())
                {
                    queue->processResponses();
                    std::this_thread::yield();
                }
                terrain->freeTemporaryResources();
                const TerrainRowRepair::Repaired repaired = TerrainRowRepair::repair(*terrain);
                if (repaired.blocks > 0)
                    Ogre::LogManager::getSingleton().logMessage(
                        p.description.fileName + ": rewrote " + std::to_string(repaired.rows) + " rows of the terrain's " +
                        std::to_string(repaired.blocks) +
                        " coarse vertex blocks that the Terrain component filled from the wrong rows");
                // Every level has been read from the prepared data by now.
                TerrainPreparedData::release(p.preparedData);
            }},
        }};
        OgreAssert(geometryPhase.stages.size() + surfacePhase.stages.size() == STAGE_COUNT,
                   "estimateWorldGeometry must count every stage");

        runPhase(geometryPhase);
        if (p.undecodable)
            std::rethrow_exception(p.undecodable);
        surface.colourMap = p.colour->createTexture(textureGroup);
        surface.detailMap = p.detail->createTexture(textureGroup);
        surface.detailGain = 1 / std::max<Ogre::Real>(0.05f, p.detail->brightness());
        loaders.push_back(std::move(p.colour));
        loaders.push_back(std::move(p.detail));
        runPhase(surfacePhase);
    }
    catch (...)
    {
        p.finish();         // the other thread may still use the terrain
        releaseTerrain();
        throw;
    }
}

void TerrainSceneManager::runPhase(const Phase& phase)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.loadResourceGroup(phase.group);
    for (const Phase::Stage& stage : phase.stages)
    {
        groups._notifyWorldGeometryStageStarted(stage.description);
        stage.work();
        groups._notifyWorldGeometryStageEnded();
    }
}

void TerrainSceneManager::releaseTerrain()
{
    horizon.forget();
    if (terrain)
    {
        shading.unbind(terrain);
        OGRE_DELETE terrain;
        terrain = nullptr;
    }
    if (!textureGroup.empty())
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        for (const Ogre::String& group : {shadingGroup, textureGroup, derivedGroup})
            groups.clearResourceGroup(group);
    }
    loaders.clear();
    terrainHalfSize = 0;
}

// Made with the first terrain, after the application has initialised its
// groups: initialising ours would show as script parsing to a loading screen.
void TerrainSceneManager::createGroups()
{
    if (!textureGroup.empty())
        return;
    // Outside the global pool, names in these groups may repeat names the
    // application uses for its own resources.
    const Ogre::String prefix = TYPE_NAME + "/" + getName() + "/";
    textureGroup = prefix + "Textures";
    shadingGroup = prefix + "Shading";
    derivedGroup = prefix + "Derived";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const Ogre::String& group : {textureGroup, shadingGroup, derivedGroup})
        groups.createResourceGroup(group, false);
}

void TerrainSceneManager::destroyGroups()
{
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    if (!groups || textureGroup.empty())
        return;
    for (const Ogre::String& group : {textureGroup, shadingGroup, derivedGroup})
        groups->destroyResourceGroup(group);
}

std::pair<bool, Ogre::Vector3> TerrainSceneManager::intersectTerrain(const Ogre::Ray& ray) const
{
    if (!terrain)
        return {false, Ogre::Vector3::ZERO};

    const Ogre::Vector3& origin = ray.getOrigin();
    const Ogre::Vector3& direction = ray.getDirection();
    // The flight controls' ray, every frame: straight down or up needs only
    // the height under the origin.
    if (direction.x == 0 && direction.z == 0 && direction.y != 0)
    {
        if (std::abs(origin.x) > terrainHalfSize || std::abs(origin.z) > terrainHalfSize)
            return {false, Ogre::Vector3::ZERO};
        const float height = terrain->getHeightAtWorldPosition(origin.x, 0, origin.z);
        const bool ahead = direction.y < 0 ? height <= origin.y : height >= origin.y;
        return {ahead, Ogre::Vector3(origin.x, height, origin.z)};
    }
    return terrain->rayIntersects(ray);
}

const Ogre::SceneNode* TerrainSceneManager::terrainNode() const
{
    return terrain ? terrain->_getRootSceneNode() : nullptr;
}

Ogre::RaySceneQuery* TerrainSceneManager::createRayQuery(const Ogre::Ray& ray, Ogre::uint32 mask)
{
    TerrainRaySceneQuery* query = OGRE_NEW TerrainRaySceneQuery(this);
    query->setRay(ray);
    query->setQueryMask(mask);
    return query;
}

void TerrainSceneManager::_findVisibleObjects(Ogre::Camera* camera, Ogre::VisibleObjectsBoundsInfo* bounds,
                                              bool onlyShadowCasters)
{
    horizon.update(onlyShadowCasters ? nullptr : terrain, *camera);
    Ogre::OctreeSceneManager::_findVisibleObjects(camera, bounds, onlyShadowCasters);
}

bool TerrainSceneManager::setOption(const Ogre::String& key, const void* value)
{
    if (key == "HorizonCulling")
    {
        horizon.setEnabled(*static_cast<const bool*>(value));
        return true;
    }
    return Ogre::OctreeSceneManager::setOption(key, value);
}

bool TerrainSceneManager::getOption(const Ogre::String& key, void* value)
{
    if (key == "Terrain")
        *static_cast<Ogre::Terrain**>(value) = terrain;
    else if (key == "HorizonCulling")
        *static_cast<bool*>(value) = horizon.isEnabled();
    else if (key == "HiddenTiles")
        *static_cast<size_t*>(value) = horizon.hiddenCount();
    else
        return Ogre::OctreeSceneManager::getOption(key, value);
    return true;
}

bool TerrainSceneManager::getOptionKeys(Ogre::StringVector& keys)
{
    Ogre::OctreeSceneManager::getOptionKeys(keys);
    for (const char* key : {"Terrain", "HorizonCulling", "HiddenTiles"})
        keys.push_back(key);
    return true;
}
