#include "TerrainSceneManager.h"

#include "TerrainDescription.h"
#include "TerrainShading.h"

#include <OgreLogManager.h>
#include <OgreMaterial.h>
#include <OgreTechnique.h>
#include <OgreRoot.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <Terrain/OgreTerrain.h>

#include <functional>
#include <thread>

const Ogre::String TerrainSceneManager::TYPE_NAME = "TerrainSceneManager";

namespace
{
// The Terrain component groups tiles into batches no smaller than this once
// they have dropped to their coarsest level.
const Ogre::uint16 SMALLEST_BATCH = 17;
}

// Fills a texture from an image decoded before the build started, so that
// loading the texture's group cannot fail half-way on a bad file.
class TerrainSceneManager::TextureLoader : public Ogre::ManualResourceLoader
{
public:
    explicit TextureLoader(Ogre::Image image) : image(std::move(image)) {}

    void loadResource(Ogre::Resource* resource) override
    {
        Ogre::ConstImagePtrList images{&image};
        static_cast<Ogre::Texture*>(resource)->_loadImages(images);
    }

    // Mean brightness, from 0 to 1.
    Ogre::Real brightness() const
    {
        const size_t step = std::max<size_t>(1, std::max(image.getWidth(), image.getHeight()) / 256);
        double sum = 0;
        size_t count = 0;
        for (size_t y = 0; y < image.getHeight(); y += step)
            for (size_t x = 0; x < image.getWidth(); x += step, ++count)
            {
                const Ogre::ColourValue c = image.getColourAt(x, y, 0);
                sum += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            }
        return count ? static_cast<Ogre::Real>(sum / count) : 1;
    }

private:
    Ogre::Image image;
};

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

TerrainSceneManager::TerrainSceneManager(const Ogre::String& instanceName, TerrainShading& shading)
    : Ogre::OctreeSceneManager(instanceName),
      shading(shading),
      terrain(nullptr),
      terrainHalfSize(0)
{
}

TerrainSceneManager::~TerrainSceneManager()
{
    releaseTerrain();
    destroyGroups();
}

const Ogre::String& TerrainSceneManager::getTypeName() const
{
    return TYPE_NAME;
}

void TerrainSceneManager::setWorldGeometry(const Ogre::String& fileName)
{
    buildTerrain(openTerrainFile(fileName, fileName, ""));
}

void TerrainSceneManager::setWorldGeometry(Ogre::DataStreamPtr& stream, const Ogre::String&)
{
    buildTerrain(stream);
}

size_t TerrainSceneManager::estimateWorldGeometry(const Ogre::String&)
{
    return 4;
}

size_t TerrainSceneManager::estimateWorldGeometry(Ogre::DataStreamPtr&, const Ogre::String&)
{
    return 4;
}

void TerrainSceneManager::clearScene()
{
    releaseTerrain();
    Ogre::OctreeSceneManager::clearScene();
}

// How the build reports progress. A loading screen that listens to the
// resource group manager learns how much work a group load holds only from
// resourceGroupLoadStarted, and moves its bar at the end of each
// world-geometry stage, not at each resource. So the build is exactly two
// loads of groups of its own, each followed by as many stages as the
// resources that load announced, before the next load starts: whatever
// share of its bar the screen gives a group load, the stages fill it
// exactly. estimateWorldGeometry returns the number of stages.
//
// Everything that bad input can break (the description, the heightmap, the
// images) is read before the first load, so a bad file fails before any
// progress is reported and never inside a group load.
void TerrainSceneManager::buildTerrain(const Ogre::DataStreamPtr& file)
{
    createGroups();
    releaseTerrain();
    try
    {
        const TerrainDescription description = TerrainDescription::read(file);
        auto heights = std::make_shared<std::vector<float>>(description.readHeights());
        loaders.push_back(std::make_unique<TextureLoader>(
            loadTerrainImage(description.worldTexture, description.fileName, "WorldTexture")));
        TextureLoader& colourLoader = *loaders.back();
        loaders.push_back(std::make_unique<TextureLoader>(
            loadTerrainImage(description.detailTexture, description.fileName, "DetailTexture")));
        TextureLoader& detailLoader = *loaders.back();

        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        TerrainSurface surface;
        surface.group = shadingGroup;
        surface.colourMap = textures.create(description.worldTexture, textureGroup, true, &colourLoader);
        surface.detailMap = textures.create(description.detailTexture, textureGroup, true, &detailLoader);
        surface.detailRepeats = description.detailRepeats();
        surface.detailGain = 1 / std::max<Ogre::Real>(0.05f, detailLoader.brightness());
        surface.vertexProgram = TerrainShading::createVertexProgram("TerrainVertexProgram", shadingGroup);
        surface.fragmentProgram = TerrainShading::createFragmentProgram("TerrainFragmentProgram", shadingGroup);

        Ogre::TerrainGlobalOptions& options = Ogre::TerrainGlobalOptions::getSingleton();
        options.setMaxPixelError(description.maxPixelError);

        terrain = OGRE_NEW Ogre::Terrain(this);
        terrain->setResourceGroup(derivedGroup);
        terrain->setRenderQueueGroup(getWorldGeometryRenderQueue());
        terrainHalfSize = description.pageWorldSize / 2;

        shading.bind(terrain, surface);

        const Phase surfacePhase{textureGroup, {
            {"Building terrain geometry from " + description.heightmapImage, [&] {
                Ogre::Terrain::ImportData import;
                import.terrainAlign = Ogre::Terrain::ALIGN_X_Z;
                import.terrainSize = description.pageSize;
                import.maxBatchSize = description.tileSize;
                import.minBatchSize = std::min(description.tileSize, SMALLEST_BATCH);
                import.pos = Ogre::Vector3::ZERO;
                import.worldSize = description.pageWorldSize;
                import.inputFloat = heights->data();
                import.layerDeclaration = shading.getLayerDeclaration();
                terrain->prepare(import);
                heights.reset();
                shading.requestOptions(terrain);
            }},
            {"Loading terrain tiles", [&] {
                terrain->load();
            }},
        }};
        const Phase shadingPhase{shadingGroup, {
            {"Computing terrain normals", [&] {
                Ogre::WorkQueue* queue = Ogre::Root::getSingleton().getWorkQueue();
                while (terrain->isDerivedDataUpdateInProgress())
                {
                    queue->processResponses();
                    std::this_thread::yield();
                }
            }},
            {"Shading terrain", [&] {
                // The normal map is filled only now, after the material was made.
                shading.updateParams(terrain->getMaterial(), terrain);
                terrain->freeTemporaryResources();
            }},
        }};
        runPhase(surfacePhase);
        runPhase(shadingPhase);
    }
    catch (...)
    {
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
        const auto started = std::chrono::steady_clock::now();
        groups._notifyWorldGeometryStageStarted(stage.description);
        stage.work();
        groups._notifyWorldGeometryStageEnded();
        Ogre::LogManager::getSingleton().logMessage(stage.description + ": " + std::to_string(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()) + " ms");
    }
}

void TerrainSceneManager::releaseTerrain()
{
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

Ogre::RaySceneQuery* TerrainSceneManager::createRayQuery(const Ogre::Ray& ray, Ogre::uint32 mask)
{
    TerrainRaySceneQuery* query = OGRE_NEW TerrainRaySceneQuery(this);
    query->setRay(ray);
    query->setQueryMask(mask);
    return query;
}

bool TerrainSceneManager::getOption(const Ogre::String& key, void* value)
{
    if (key == "Terrain")
    {
        *static_cast<Ogre::Terrain**>(value) = terrain;
        return true;
    }
    return Ogre::OctreeSceneManager::getOption(key, value);
}

bool TerrainSceneManager::getOptionKeys(Ogre::StringVector& keys)
{
    Ogre::OctreeSceneManager::getOptionKeys(keys);
    keys.push_back("Terrain");
    return true;
}

TerrainRaySceneQuery::TerrainRaySceneQuery(TerrainSceneManager* creator)
    : Ogre::OctreeRaySceneQuery(creator)
{
    mSupportedWorldFragments.insert(WFT_SINGLE_INTERSECTION);
    fragment.fragmentType = WFT_SINGLE_INTERSECTION;
    fragment.geometry = nullptr;
    fragment.planes = nullptr;
    fragment.renderOp = nullptr;
}

void TerrainRaySceneQuery::execute(Ogre::RaySceneQueryListener* listener)
{
    if (getQueryTypeMask() & Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK)
    {
        const auto hit = static_cast<TerrainSceneManager*>(mParentSceneMgr)->intersectTerrain(mRay);
        if (hit.first)
        {
            fragment.singleIntersection = hit.second;
            if (!listener->queryResult(&fragment, mRay.getOrigin().distance(hit.second)))
                return;
        }
    }
    Ogre::OctreeRaySceneQuery::execute(listener);
}

Ogre::SceneManager* TerrainSceneManagerFactory::createInstance(const Ogre::String& instanceName)
{
    return OGRE_NEW TerrainSceneManager(instanceName, shading);
}

void TerrainSceneManagerFactory::destroyInstance(Ogre::SceneManager* instance)
{
    OGRE_DELETE instance;
}

void TerrainSceneManagerFactory::initMetaData() const
{
    mMetaData.typeName = TerrainSceneManager::TYPE_NAME;
    mMetaData.worldGeometrySupported = true;
}
