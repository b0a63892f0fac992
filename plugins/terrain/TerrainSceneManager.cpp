#include "TerrainSceneManager.h"

#include "TerrainDescription.h"
#include "TerrainShading.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreRenderQueue.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>
#include <Terrain/OgreTerrain.h>

#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

const Ogre::String TerrainSceneManager::TYPE_NAME = "TerrainSceneManager";

namespace
{
// The Terrain component groups tiles into batches no smaller than this once
// they have dropped to their coarsest level.
const Ogre::uint16 SMALLEST_BATCH = 17;

// Object-space normals of a heightfield, from the slopes between each
// sample's neighbours, laid out like the heightmap image (first row at -Z).
// `heights` is in the Terrain component's order, bottom image row first.
Ogre::Image normalMapOf(const std::vector<float>& heights, size_t size, float spacing)
{
    Ogre::Image normals(Ogre::PF_BYTE_BGRA, static_cast<Ogre::uint32>(size), static_cast<Ogre::uint32>(size));
    auto height = [&](size_t x, size_t row) { return heights[(size - 1 - row) * size + x]; };
    for (size_t row = 0; row < size; ++row)
    {
        const size_t above = row > 0 ? row - 1 : row, below = row + 1 < size ? row + 1 : row;
        Ogre::uchar* out = normals.getData() + row * normals.getRowSpan();
        for (size_t x = 0; x < size; ++x, out += 4)
        {
            const size_t left = x > 0 ? x - 1 : x, right = x + 1 < size ? x + 1 : x;
            const float slopeX = (height(right, row) - height(left, row)) / (spacing * (right - left));
            const float slopeZ = (height(x, below) - height(x, above)) / (spacing * (below - above));
            const Ogre::Vector3 n = Ogre::Vector3(-slopeX, 1, -slopeZ).normalisedCopy();
            out[0] = static_cast<Ogre::uchar>((n.z + 1) * 127.5f);
            out[1] = static_cast<Ogre::uchar>((n.y + 1) * 127.5f);
            out[2] = static_cast<Ogre::uchar>((n.x + 1) * 127.5f);
            out[3] = 255;
        }
    }
    return normals;
}
}

// Fills one of the terrain's textures from an image decoded before its
// group loads, so that the load cannot fail half-way on a bad file. The
// file is opened where the loader is made (a missing file fails the build
// at once); decode() may then run on another thread. The mipmaps, when
// asked for, are made here too: the software renderer makes them far
// slower, and compiles shaders of its own to do it the first time. Once
// the texture holds the image, the image is let go (the world texture's is
// the largest piece of memory the terrain has); a later reload opens and
// decodes the file again.
class TerrainSceneManager::TextureLoader : public Ogre::ManualResourceLoader
{
public:
    TextureLoader(const Ogre::String& name, const Ogre::String& describedBy, const Ogre::String& key,
                  bool mipmapped)
        : name(name), describedBy(describedBy), key(key), mipmapped(mipmapped),
          file(openTerrainFile(name, describedBy, key)) {}

    void decode()
    {
        const Ogre::Image decoded = decodeTerrainImage(file, describedBy, key);
        file.reset();
        convertWithMipmaps(decoded, mipmapped ? ALL_LEVELS : 0);
    }

    Ogre::TexturePtr createTexture(const Ogre::String& group)
    {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().create(name, group, true, this);
        texture->setUsage(Ogre::TU_STATIC_WRITE_ONLY);
        texture->setNumMipmaps(image.getNumMipmaps());
        return texture;
    }

    void loadResource(Ogre::Resource* resource) override
    {
        if (!image.getData())
        {
            file = openTerrainFile(name, describedBy, key);
            decode();
        }
        Ogre::ConstImagePtrList images{&image};
        static_cast<Ogre::Texture*>(resource)->_loadImages(images);
        image.freeMemory();
    }

    // Mean brightness, from 0 to 1: the average of the smallest mipmap.
    // Only for a mipmapped texture, between decode() and the texture's load.
    Ogre::Real brightness() const
    {
        const Ogre::ColourValue c = image.getPixelBox(0, image.getNumMipmaps()).getColourAt(0, 0, 0);
        return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    }

private:
    static constexpr Ogre::uint32 ALL_LEVELS = ~0u;   // mipmaps down to 1 x 1

    // Into `image` itself: the engine's images copy all their pixels on assignment.
    void convertWithMipmaps(const Ogre::Image& source, Ogre::uint32 wanted)
    {
        const Ogre::uint32 width = source.getWidth(), height = source.getHeight();
        Ogre::uint32 levels = 0;
        while (levels < wanted && std::max(width >> levels, height >> levels) > 1)
            ++levels;
        image.create(Ogre::PF_BYTE_BGRA, width, height, 1, 1, levels);
        Ogre::PixelUtil::bulkPixelConversion(source.getPixelBox(), image.getPixelBox(0, 0));
        for (Ogre::uint32 level = 1; level <= levels; ++level)
            Ogre::Image::scale(image.getPixelBox(0, level - 1), image.getPixelBox(0, level));
    }

    const Ogre::String  name;                 // the texture's file, as the description names it
    const Ogre::String  describedBy;          // the description that names it
    const Ogre::String  key;                  // the description's key that names it
    const bool          mipmapped;            // whether the texture gets mipmaps
    Ogre::DataStreamPtr file;                 // opened, until decoded
    Ogre::Image         image;                // with its mipmaps, until the texture holds it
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
    // The terrain fills most of the screen. Drawn before everything else,
    // an early sky included, it hides by the depth test whatever lies
    // behind it, so a sky kept on the far plane is shaded only where it
    // shows: on a software renderer pixels are what a frame costs.
    setWorldGeometryRenderQueue(Ogre::RENDER_QUEUE_BACKGROUND);

    // Its tiles go nearest first: a hill then hides the tiles behind it by
    // the depth test before they are shaded, instead of being drawn over
    // them. Measured frame by frame in one flight, alternating the two
    // orders: 5 to 6 % less processor time per frame, same pictures.
    Ogre::RenderQueueGroup* terrainQueue = getRenderQueue()->getQueueGroup(getWorldGeometryRenderQueue());
    terrainQueue->resetOrganisationModes();
    terrainQueue->addOrganisationMode(Ogre::QueuedRenderableCollection::OM_SORT_ASCENDING);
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

// Holds back what other threads log while a terrain is prepared. The
// engine's log has no lock (it is built without thread support), so a
// message from another thread is kept here, and the log file sees it only
// when release() writes it from the thread that made this. The log's
// listeners still hear it as it comes, on that other thread (the engine
// calls them all before it writes), and again when it is written.
class TerrainSceneManager::HeldLog : public Ogre::LogListener
{
public:
    HeldLog() : log(Ogre::LogManager::getSingleton().getDefaultLog()), owner(std::this_thread::get_id())
    {
        log->addListener(this);
    }

    ~HeldLog() override { release(); }

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool maskDebug,
                       const Ogre::String&, bool& skipThisMessage) override
    {
        if (std::this_thread::get_id() == owner)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        held.push_back({message, level, maskDebug});
        skipThisMessage = true;
    }

    // Only once the other threads have stopped logging.
    void release()
    {
        if (!log)
            return;
        log->removeListener(this);
        for (const Message& message : held)
            log->logMessage(message.text, message.level, message.maskDebug);
        held.clear();
        log = nullptr;
    }

private:
    struct Message
    {
        Ogre::String          text;
        Ogre::LogMessageLevel level;
        bool                  maskDebug;
    };

    Ogre::Log*           log;      // the default log; null once released
    std::thread::id      owner;    // the thread whose messages go straight through
    std::mutex           mutex;    // guards held
    std::vector<Message> held;     // from other threads, in the order they came
};

// What a build does without the renderer. The description and the files it
// names are read on the calling thread (the resource system is not
// thread-safe either); the Terrain component's geometry, the normals and
// the textures' decoding then run on one other thread, one after the
// other: on two cores the caller, loading resources meanwhile, keeps the
// other core to itself.
struct TerrainSceneManager::Preparation
{
    Ogre::String                   name;         // of the description, to match a later build
    std::exception_ptr             failure;      // from reading or building; the build raises it first
    std::exception_ptr             undecodable;  // from decoding; raised before the textures load
    TerrainDescription             description;
    std::vector<float>             heights;      // until the geometry is built
    Ogre::Terrain*                 terrain;      // prepared, not loaded; owned until the build takes it
    Ogre::Image                    normals;      // object-space normals, laid out like the heightmap
    std::unique_ptr<TextureLoader> colour;       // the world texture
    std::unique_ptr<TextureLoader> detail;       // the detail texture
    std::unique_ptr<HeldLog>       heldLog;      // while the other thread runs
    std::future<void>              work;         // all of the above that needs no reading

    Preparation() : terrain(nullptr) {}

    ~Preparation()
    {
        finish();
        OGRE_DELETE terrain;
    }

    // Waits for the other thread; what went wrong there is in failure.
    void finish()
    {
        if (work.valid())
        {
            try
            {
                work.get();
            }
            catch (...)
            {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (heldLog)
            heldLog->release();
    }
};

void TerrainSceneManager::prepareWorldGeometry(const Ogre::String& fileName)
{
    preparation = prepare(fileName, [&] { return openTerrainFile(fileName, fileName, ""); });
}

void TerrainSceneManager::prepareWorldGeometry(Ogre::DataStreamPtr& stream, const Ogre::String&)
{
    preparation = prepare(stream ? stream->getName() : Ogre::String(), [&] { return stream; });
}

std::unique_ptr<TerrainSceneManager::Preparation> TerrainSceneManager::prepare(
    const Ogre::String& name, const std::function<Ogre::DataStreamPtr()>& open)
{
    preparation.reset();
    auto prepared = std::make_unique<Preparation>();
    Preparation& p = *prepared;
    p.name = name;
    try
    {
        p.description = TerrainDescription::read(open());
        p.heights = p.description.readHeights();
        // The world texture is stretched once over the whole page: even far
        // hills show it at about a texel a pixel, so it goes without
        // mipmaps, and the renderer need not pick a level for its pixels.
        // The detail texture repeats many times over and needs them.
        p.colour = std::make_unique<TextureLoader>(p.description.worldTexture, p.description.fileName,
                                                   "WorldTexture", false);
        p.detail = std::make_unique<TextureLoader>(p.description.detailTexture, p.description.fileName,
                                                   "DetailTexture", true);

        // The Terrain component takes these from the global options when it
        // prepares, whatever it was given before.
        Ogre::TerrainGlobalOptions& options = Ogre::TerrainGlobalOptions::getSingleton();
        options.setMaxPixelError(p.description.maxPixelError);
        options.setRenderQueueGroup(getWorldGeometryRenderQueue());
        p.terrain = OGRE_NEW Ogre::Terrain(this);
        p.terrain->setQueryFlags(0);

        p.heldLog = std::make_unique<HeldLog>();
        // The build takes the terrain from the preparation while this may
        // still run: the lambda keeps its own pointer.
        p.work = std::async(std::launch::async, [&p, terrain = p.terrain, layers = shading.getLayerDeclaration()] {
            Ogre::Terrain::ImportData import;
            import.terrainAlign = Ogre::Terrain::ALIGN_X_Z;
            import.terrainSize = p.description.pageSize;
            import.maxBatchSize = p.description.tileSize;
            import.minBatchSize = std::min(p.description.tileSize, SMALLEST_BATCH);
            import.pos = Ogre::Vector3::ZERO;
            import.worldSize = p.description.pageWorldSize;
            import.inputFloat = p.heights.data();
            import.layerDeclaration = layers;
            terrain->prepare(import);

            const float spacing = p.description.pageWorldSize / (p.description.pageSize - 1);
            p.normals = normalMapOf(p.heights, p.description.pageSize, spacing);
            p.heights = std::vector<float>();

            try
            {
                p.colour->decode();
                p.detail->decode();
            }
            catch (...)
            {
                p.undecodable = std::current_exception();
            }
        });
    }
    catch (...)
    {
        p.failure = std::current_exception();
    }
    return prepared;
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
void TerrainSceneManager::buildTerrain(std::unique_ptr<Preparation> prepared)
{
    createGroups();
    releaseTerrain();
    Preparation& p = *prepared;
    if (p.failure)
        std::rethrow_exception(p.failure);
    try
    {
        TerrainSurface surface;
        surface.group = shadingGroup;
        surface.vertexProgram = TerrainShading::createVertexProgram("TerrainVertexProgram", shadingGroup);
        surface.fragmentProgram = TerrainShading::createFragmentProgram("TerrainFragmentProgram", shadingGroup);
        surface.detailRepeats = p.description.detailRepeats();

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
    : Ogre::RaySceneQuery(creator)
{
    mSupportedWorldFragments.insert(WFT_SINGLE_INTERSECTION);
    fragment.fragmentType = WFT_SINGLE_INTERSECTION;
    fragment.geometry = nullptr;
    fragment.planes = nullptr;
    fragment.renderOp = nullptr;
}

void TerrainRaySceneQuery::execute(Ogre::RaySceneQueryListener* listener)
{
    auto* manager = static_cast<TerrainSceneManager*>(mParentSceneMgr);
    if (getQueryTypeMask() & Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK)
    {
        const auto hit = manager->intersectTerrain(mRay);
        if (hit.first)
        {
            fragment.singleIntersection = hit.second;
            if (!listener->queryResult(&fragment, mRay.getOrigin().distance(hit.second)))
                return;
        }
    }
    // A probe for the ground alone, every frame, would walk the whole scene
    // graph for nothing: the terrain is the only world geometry here.
    if (getQueryTypeMask() & ~Ogre::SceneManager::WORLD_GEOMETRY_TYPE_MASK)
        reportMovables(manager->getRootSceneNode(), manager->terrainNode(), listener);
}

// The Octree manager's query finds the scene nodes along the ray in its
// octree and reports their objects whose bounds the ray meets. A ray down
// through the terrain meets the node of every terrain tile it crosses, and
// walking them costs a few microseconds a ray; they hold nothing a query
// reports. So this reports the same objects by the same tests, walking the
// scene graph and leaving out the terrain's nodes.
bool TerrainRaySceneQuery::reportMovables(const Ogre::SceneNode* node, const Ogre::SceneNode* skipped,
                                          Ogre::RaySceneQueryListener* listener)
{
    for (Ogre::MovableObject* object : node->getAttachedObjects())
    {
        if (!reportable(object))
            continue;
        const auto hit = mRay.intersects(object->getWorldBoundingBox());
        if (!hit.first)
            continue;
        if (!listener->queryResult(object, hit.second))
            return false;
        // Objects on an entity's bones hang from no node of their own.
        if (object->getMovableType() == Ogre::EntityFactory::FACTORY_TYPE_NAME)
            for (Ogre::MovableObject* child : static_cast<Ogre::Entity*>(object)->getAttachedObjects())
            {
                if (!reportable(child))
                    continue;
                const auto childHit = mRay.intersects(child->getWorldBoundingBox());
                if (childHit.first && !listener->queryResult(child, childHit.second))
                    return false;
            }
    }
    for (const Ogre::Node* child : node->getChildren())
        if (child != skipped &&
            !reportMovables(static_cast<const Ogre::SceneNode*>(child), skipped, listener))
            return false;
    return true;
}

bool TerrainRaySceneQuery::reportable(const Ogre::MovableObject* object) const
{
    return (object->getQueryFlags() & mQueryMask) && (object->getTypeFlags() & mQueryTypeMask) &&
           object->isInScene();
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
