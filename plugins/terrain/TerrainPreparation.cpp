#include "TerrainPreparation.h"

#include "HeldLog.h"
#include "TerrainPreparedData.h"
#include "TerrainTextureLoader.h"

#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <cstdio>
#include <future>

namespace
{
// A browser's page has no threads to start (its program is built without
// them): there the work runs when it is first waited for.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
const std::launch PREPARATION_RUN = std::launch::deferred;
#else
const std::launch PREPARATION_RUN = std::launch::async;
#endif

// Object-space normals of a heightfield, from the slopes between each
// sample's neighbours, laid out like the heightmap image (first row at -Z).
// `heights` is in the Terrain component's order, bottom image row first.
Ogre::Image normalMapOf(const std::vector<float>& heights, size_t size, float spacing)
{
    // RGBA, the order every renderer takes (WebGL takes no BGRA).
    Ogre::Image normals(Ogre::PF_BYTE_RGBA, static_cast<Ogre::uint32>(size), static_cast<Ogre::uint32>(size));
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
            out[0] = static_cast<Ogre::uchar>((n.x + 1) * 127.5f);
            out[1] = static_cast<Ogre::uchar>((n.y + 1) * 127.5f);
            out[2] = static_cast<Ogre::uchar>((n.z + 1) * 127.5f);
            out[3] = 255;
        }
    }
    return normals;
}

// Why there is no prepared data for most terrains, the demo's among them.
const char* const MISSING = "is missing";

// The prepared data's file, opened on the calling thread like every other
// file; null, with the reason, when there is none or it cannot be opened.
Ogre::DataStreamPtr openPreparedData(const Ogre::String& name, Ogre::String& reason)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceExistsInAnyGroup(name))
    {
        reason = MISSING;
        return Ogre::DataStreamPtr();
    }
    try
    {
        return groups.openResource(name, Ogre::RGN_AUTODETECT);
    }
    catch (const Ogre::Exception& e)
    {
        reason = "cannot be opened: " + e.getDescription();
        return Ogre::DataStreamPtr();
    }
}
}

std::unique_ptr<TerrainPreparation> TerrainPreparation::start(const Ogre::String& name,
                                                              const std::function<Ogre::DataStreamPtr()>& open,
                                                              Ogre::SceneManager* owner,
                                                              const Ogre::TerrainLayerDeclaration& layers,
                                                              HeldLog& heldLog)
{
    auto prepared = std::make_unique<TerrainPreparation>();
    TerrainPreparation& p = *prepared;
    p.name = name;
    try
    {
        p.description = TerrainDescription::read(open());
        p.heights = p.description.readHeights();
        p.preparedName = TerrainPreparedData::fileNameFor(p.description);
        p.preparedFile = openPreparedData(p.preparedName, p.preparedWhyNot);
        // The world texture is stretched once over the whole page: even far
        // hills show it at about a texel a pixel, so it goes without
        // mipmaps, and the renderer need not pick a level for its pixels.
        // The detail texture repeats many times over and needs them.
        p.colour = std::make_unique<TerrainTextureLoader>(p.description.worldTexture, p.description.fileName,
                                                          "WorldTexture", false);
        p.detail = std::make_unique<TerrainTextureLoader>(p.description.detailTexture, p.description.fileName,
                                                          "DetailTexture", true);

        // The Terrain component takes these from the global options when it
        // prepares, whatever it was given before.
        Ogre::TerrainGlobalOptions& options = Ogre::TerrainGlobalOptions::getSingleton();
        options.setMaxPixelError(p.description.maxPixelError);
        options.setRenderQueueGroup(owner->getWorldGeometryRenderQueue());
        p.terrain = OGRE_NEW Ogre::Terrain(owner);
        p.terrain->setQueryFlags(0);

        heldLog.hold();
        p.heldLog = &heldLog;
        // The build takes the terrain from the preparation while this may
        // still run: the lambda keeps its own pointer.
        p.work = std::async(PREPARATION_RUN, [&p, terrain = p.terrain, layers] {
            // Data prepared when the media were made, if it fits; else what
            // it would have held, from the heights.
            const bool fromData = p.preparedFile &&
                TerrainPreparedData::load(*terrain, p.preparedFile, p.description, p.heights, layers,
                                          p.preparedData, p.preparedWhyNot);
            p.preparedFile.reset();
            if (!fromData)
            {
                Ogre::Terrain::ImportData import = TerrainPreparedData::importData(p.description, p.heights, layers);
                terrain->prepare(import);
            }

            // A terrain whose world texture holds the light needs no normals.
            if (p.description.vertexNormals)
            {
                const float spacing = p.description.pageWorldSize / (p.description.pageSize - 1);
                p.normals = normalMapOf(p.heights, p.description.pageSize, spacing);
            }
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

TerrainPreparation::TerrainPreparation() : terrain(nullptr), heldLog(nullptr)
{
}

TerrainPreparation::~TerrainPreparation()
{
    finish();
    OGRE_DELETE terrain;
}

void TerrainPreparation::finish()
{
    const bool ran = work.valid();
    if (ran)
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
    heldLog = nullptr;

    // Told here, on the thread that writes the log's file, once.
    if (ran && !preparedWhyNot.empty())
    {
        // Data that is there and refused is told on standard error too,
        // once and plain; missing data is the usual case.
        const Ogre::String line = description.fileName + ": the prepared data " + preparedName + " " +
                                  preparedWhyNot + "; the terrain is prepared from its heights";
        const bool refused = preparedWhyNot != MISSING;
        Ogre::LogManager::getSingleton().logMessage(line, refused ? Ogre::LML_CRITICAL : Ogre::LML_NORMAL, refused);
        if (refused)
        {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        }
        preparedWhyNot.clear();
    }
}
