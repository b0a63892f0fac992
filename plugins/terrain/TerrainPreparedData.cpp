#include "TerrainPreparedData.h"

#include <OgreBuildSettings.h>
#include <OgreStreamSerialiser.h>
#include <OgreStringConverter.h>
#include <Terrain/OgreTerrainLodManager.h>
#include <Terrain/OgreTerrainQuadTreeNode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// The file's first bytes, and the version of what follows them: a change to
// the header or to how the terrain is imported raises it.
const char          MAGIC[8]       = {'V', 'L', 'N', 'T', 'P', 'R', 'E', 'P'};
const std::uint32_t FORMAT_VERSION = 1;

// The Terrain component groups tiles into batches no smaller than this once
// they have dropped to their coarsest level.
const Ogre::uint16 SMALLEST_BATCH = 17;

// The Terrain component's saved data keeps two floats a vertex (height and
// error), compressed; the quadtree adds far less than this to it.
const std::uint64_t BYTES_A_VERTEX  = 8;
const std::uint64_t QUADTREE_ROOM   = 1u << 20;

// What the file says it was prepared from, and how long its data is.
struct Header
{
    char          magic[8];
    std::uint32_t formatVersion;
    std::uint16_t engineVersion;   // of the Terrain component's own format
    std::uint16_t pageSize;
    std::uint16_t maxBatchSize;
    std::uint16_t minBatchSize;
    float         worldSize;
    std::uint64_t heightsHash;
    std::uint64_t dataSize;
    std::uint64_t dataHash;
};

// Field by field, little-endian: no padding, whatever the compiler.
const size_t HEADER_SIZE = 8 + 4 + 2 * 4 + 4 + 8 * 3;

template <typename T> void put(std::string& out, T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(reinterpret_cast<const char*>(bytes), sizeof(T));
}

template <typename T> T take(const unsigned char*& in)
{
    T value;
    std::memcpy(&value, in, sizeof(T));
    in += sizeof(T);
    return value;
}

std::string encode(const Header& h)
{
    std::string out(h.magic, sizeof(h.magic));
    put(out, h.formatVersion);
    put(out, h.engineVersion);
    put(out, h.pageSize);
    put(out, h.maxBatchSize);
    put(out, h.minBatchSize);
    put(out, h.worldSize);
    put(out, h.heightsHash);
    put(out, h.dataSize);
    put(out, h.dataHash);
    return out;
}

Header decode(const unsigned char* in)
{
    Header h;
    std::memcpy(h.magic, in, sizeof(h.magic));
    in += sizeof(h.magic);
    h.formatVersion = take<std::uint32_t>(in);
    h.engineVersion = take<std::uint16_t>(in);
    h.pageSize = take<std::uint16_t>(in);
    h.maxBatchSize = take<std::uint16_t>(in);
    h.minBatchSize = take<std::uint16_t>(in);
    h.worldSize = take<float>(in);
    h.heightsHash = take<std::uint64_t>(in);
    h.dataSize = take<std::uint64_t>(in);
    h.dataHash = take<std::uint64_t>(in);
    return h;
}

// FNV-1a over 8-byte words, with a shift to carry the high bits down: enough
// to tell a damaged or different file, fast enough for 100 MB at start.
std::uint64_t hashOf(const void* data, size_t size)
{
    const std::uint64_t prime = 1099511628211ull;
    std::uint64_t h = 14695981039346656037ull ^ size;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * prime;
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ bytes[i]) * prime;
    return h;
}

Header headerFor(const TerrainDescription& d, const std::vector<float>& heights)
{
    Header h;
    std::memcpy(h.magic, MAGIC, sizeof(MAGIC));
    h.formatVersion = FORMAT_VERSION;
    h.engineVersion = Ogre::Terrain::TERRAIN_CHUNK_VERSION;
    h.pageSize = d.pageSize;
    h.maxBatchSize = d.tileSize;
    h.minBatchSize = std::min(d.tileSize, SMALLEST_BATCH);
    h.worldSize = d.pageWorldSize;
    h.heightsHash = hashOf(heights.data(), heights.size() * sizeof(float));
    h.dataSize = 0;
    h.dataHash = 0;
    return h;
}

std::uint64_t largestDataSize(const TerrainDescription& d)
{
    return BYTES_A_VERTEX * d.pageSize * d.pageSize + QUADTREE_ROOM;
}

// The Terrain component's own format, as Terrain::save writes it for a
// terrain without layers or derived maps. Its save takes the blend maps from
// the renderer's textures, which a terrain that has only been prepared does
// not have yet: it would write none, where its reader expects the one blend
// map every terrain has. This writes it, empty, as a loaded terrain's would be.
void writeEngineData(Ogre::Terrain& terrain, Ogre::StreamSerialiser& stream)
{
    OgreAssert(terrain.getLayerCount() == 0, "prepared data is written for terrains without layers");
    stream.writeChunkBegin(Ogre::Terrain::TERRAIN_CHUNK_ID, Ogre::Terrain::TERRAIN_CHUNK_VERSION);

    stream.writeChunkBegin(Ogre::Terrain::TERRAINGENERALINFO_CHUNK_ID, Ogre::Terrain::TERRAINGENERALINFO_CHUNK_VERSION);
    const Ogre::uint8 align = static_cast<Ogre::uint8>(terrain.getAlignment());
    const Ogre::uint16 size = terrain.getSize(), maxBatch = terrain.getMaxBatchSize(),
                       minBatch = terrain.getMinBatchSize();
    const Ogre::Real worldSize = terrain.getWorldSize();
    stream.write(&align);
    stream.write(&size);
    stream.write(&worldSize);
    stream.write(&maxBatch);
    stream.write(&minBatch);
    stream.write(&terrain.getPosition());
    stream.writeChunkEnd(Ogre::Terrain::TERRAINGENERALINFO_CHUNK_ID);

    Ogre::TerrainLodManager::saveLodData(stream, &terrain);

    stream.startDeflate();
    Ogre::Terrain::writeLayerDeclaration(terrain.getLayerDeclaration(), stream);
    Ogre::Terrain::writeLayerInstanceList(Ogre::Terrain::LayerInstanceList(), stream);
    const Ogre::uint16 blendSize = terrain.getLayerBlendMapSize();
    stream.write(&blendSize);
    const std::vector<Ogre::uint8> blendMap(size_t(blendSize) * blendSize * 4, 0);
    for (int i = 0; i < Ogre::Terrain::getBlendTextureCount(0); ++i)
        stream.write(blendMap.data(), blendMap.size());
    terrain.getQuadTree()->save(stream);
    stream.stopDeflate();

    stream.writeChunkEnd(Ogre::Terrain::TERRAIN_CHUNK_ID);
}

// Why a file is refused.
struct Refusal
{
    Ogre::String reason;
};
}

// The checked data, read from memory; empty once released.
class TerrainPreparedData::Contents : public Ogre::DataStream
{
public:
    Contents(const Ogre::String& name, std::vector<char> bytes)
        : Ogre::DataStream(name), bytes(std::move(bytes)), position(0)
    {
        mSize = this->bytes.size();
    }

    size_t read(void* buffer, size_t count) override
    {
        const size_t n = std::min(count, bytes.size() - position);
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        return n;
    }
    void   skip(long count) override { seek(static_cast<size_t>(std::max<long>(0, long(position) + count))); }
    void   seek(size_t to) override  { position = std::min(to, bytes.size()); }
    size_t tell() const override     { return position; }
    bool   eof() const override      { return position >= bytes.size(); }
    void   close() override
    {
        bytes = std::vector<char>();
        position = 0;
        mSize = 0;
    }

private:
    std::vector<char> bytes;
    size_t            position;   // of the next byte read
};

Ogre::String TerrainPreparedData::fileNameFor(const TerrainDescription& description)
{
    const Ogre::String& heightmap = description.heightmapImage;
    const size_t slash = heightmap.find_last_of("/\\");
    const size_t dot = heightmap.find_last_of('.');
    const bool hasExtension = dot != Ogre::String::npos && (slash == Ogre::String::npos || dot > slash);
    return (hasExtension ? heightmap.substr(0, dot) : heightmap) + ".prepared";
}

Ogre::Terrain::ImportData TerrainPreparedData::importData(const TerrainDescription& description,
                                                          std::vector<float>& heights,
                                                          const Ogre::TerrainLayerDeclaration& layers)
{
    Ogre::Terrain::ImportData import;
    import.terrainAlign = Ogre::Terrain::ALIGN_X_Z;
    import.terrainSize = description.pageSize;
    import.maxBatchSize = description.tileSize;
    import.minBatchSize = std::min(description.tileSize, SMALLEST_BATCH);
    import.pos = Ogre::Vector3::ZERO;
    import.worldSize = description.pageWorldSize;
    import.inputFloat = heights.data();
    import.layerDeclaration = layers;
    return import;
}

std::string TerrainPreparedData::save(Ogre::Terrain& terrain, const TerrainDescription& description,
                                      const std::vector<float>& heights)
{
    Header header = headerFor(description, heights);
    auto memory = std::make_shared<Ogre::MemoryDataStream>(static_cast<size_t>(largestDataSize(description)),
                                                           true, false);
    Ogre::DataStreamPtr stream = memory;
    {
        Ogre::StreamSerialiser serialiser(stream);
        writeEngineData(terrain, serialiser);
    }
    const size_t size = memory->tell();
    header.dataSize = size;
    header.dataHash = hashOf(memory->getPtr(), size);
    return encode(header) + std::string(reinterpret_cast<const char*>(memory->getPtr()), size);
}

bool TerrainPreparedData::load(Ogre::Terrain& terrain, const Ogre::DataStreamPtr& file,
                               const TerrainDescription& description, const std::vector<float>& heights,
                               Ogre::DataStreamPtr& contents, Ogre::String& reason)
{
    try
    {
#if OGRE_NO_ZIP_ARCHIVE
        throw Refusal{"cannot be read: this build of the engine reads no compressed data"};
#endif
        unsigned char bytes[HEADER_SIZE];
        if (file->read(bytes, HEADER_SIZE) != HEADER_SIZE)
            throw Refusal{"is cut short"};
        const Header found = decode(bytes);
        const Header expected = headerFor(description, heights);

        if (std::memcmp(found.magic, MAGIC, sizeof(MAGIC)) != 0)
            throw Refusal{"is not prepared terrain data"};
        if (found.formatVersion != expected.formatVersion || found.engineVersion != expected.engineVersion)
            throw Refusal{"is of another format (" + std::to_string(found.formatVersion) + "." +
                          std::to_string(found.engineVersion) + ", this program reads " +
                          std::to_string(expected.formatVersion) + "." + std::to_string(expected.engineVersion) + ")"};
        if (found.pageSize != expected.pageSize || found.maxBatchSize != expected.maxBatchSize ||
            found.minBatchSize != expected.minBatchSize || found.worldSize != expected.worldSize)
            throw Refusal{"was prepared with other settings (PageSize=" + std::to_string(found.pageSize) +
                          ", TileSize=" + std::to_string(found.maxBatchSize) + ", PageWorldX=" +
                          Ogre::StringConverter::toString(found.worldSize) + ")"};
        if (found.heightsHash != expected.heightsHash)
            throw Refusal{"was prepared from other heights"};
        if (found.dataSize > largestDataSize(description))
            throw Refusal{"is damaged (it claims " + std::to_string(found.dataSize) + " bytes of data)"};

        std::vector<char> data(static_cast<size_t>(found.dataSize));
        if (file->read(data.data(), data.size()) != data.size())
            throw Refusal{"is cut short"};
        char extra;
        if (file->read(&extra, 1) != 0)
            throw Refusal{"is damaged (it is longer than its data)"};
        if (hashOf(data.data(), data.size()) != found.dataHash)
            throw Refusal{"is damaged"};

        auto checked = std::make_shared<Contents>(file->getName(), std::move(data));
        Ogre::DataStreamPtr stream = checked;
        if (!terrain.prepare(stream) || terrain.getSize() != description.pageSize)
            throw Refusal{"cannot be read by the Terrain component"};
        contents = stream;
        return true;
    }
    catch (const Refusal& refusal)
    {
        reason = refusal.reason;
    }
    catch (const std::exception& e)
    {
        reason = Ogre::String("cannot be read: ") + e.what();
    }
    contents.reset();
    return false;
}

void TerrainPreparedData::release(Ogre::DataStreamPtr& contents)
{
    if (contents)
        contents->close();
    contents.reset();
}
