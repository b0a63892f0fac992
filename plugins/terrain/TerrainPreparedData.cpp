#include "TerrainPreparedData.h"

#include "Sha256.h"
#include "TerrainShading.h"

#include <OgreBuildSettings.h>
#include <OgreStreamSerialiser.h>
#include <OgreStringConverter.h>
#include <Terrain/OgreTerrainLodManager.h>
#include <Terrain/OgreTerrainQuadTreeNode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#if !OGRE_NO_ZIP_ARCHIVE
#include <zlib.h>
#endif

namespace
{
// The file's first bytes, and the version of what follows them: a change to
// the header, to its hashes or to how the terrain is imported raises it.
const char          MAGIC[8]       = {'V', 'L', 'N', 'T', 'P', 'R', 'E', 'P'};
const std::uint32_t FORMAT_VERSION = 2;

// The Terrain component groups tiles into batches no smaller than this once
// they have dropped to their coarsest level.
const Ogre::uint16 SMALLEST_BATCH = 17;

// The Terrain component's saved data keeps two floats a vertex (height and
// error), compressed; the quadtree adds far less than this to it.
const std::uint64_t BYTES_A_VERTEX  = 8;
const std::uint64_t QUADTREE_ROOM   = 1u << 20;

// Compressed data is decoded in pieces of this many bytes.
const size_t DECODE_PIECE = 1u << 16;

// What the file says it was prepared from, and how long its data is.
struct Header
{
    char           magic[8];
    std::uint32_t  formatVersion;
    std::uint16_t  engineVersion;   // of the Terrain component's own format
    std::uint16_t  pageSize;
    std::uint16_t  maxBatchSize;
    std::uint16_t  minBatchSize;
    float          worldSize;
    Sha256::Digest heightsHash;
    std::uint64_t  dataSize;
    Sha256::Digest dataHash;
};

// Field by field, little-endian: no padding, whatever the compiler.
const size_t HEADER_SIZE = 8 + 4 + 2 * 4 + 4 + 32 + 8 + 32;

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
    out.append(reinterpret_cast<const char*>(h.heightsHash.data()), h.heightsHash.size());
    put(out, h.dataSize);
    out.append(reinterpret_cast<const char*>(h.dataHash.data()), h.dataHash.size());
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
    std::memcpy(h.heightsHash.data(), in, h.heightsHash.size());
    in += h.heightsHash.size();
    h.dataSize = take<std::uint64_t>(in);
    std::memcpy(h.dataHash.data(), in, h.dataHash.size());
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
    h.heightsHash = Sha256::of(heights.data(), heights.size() * sizeof(float));
    h.dataSize = 0;
    h.dataHash = Sha256::Digest();
    return h;
}

std::uint64_t largestDataSize(const TerrainDescription& d)
{
    return BYTES_A_VERTEX * d.pageSize * d.pageSize + QUADTREE_ROOM;
}

// Why a file is refused.
struct Refusal
{
    Ogre::String reason;
};

// The part of the Terrain component's format after its levels of detail
// that holds no more than what every terrain of ours has: no layers, and
// the one blend map every terrain has, empty, as a loaded terrain's would
// be. Its save takes the blend maps from the renderer's textures, which a
// terrain that has only been prepared does not have yet: it would write
// none, where its reader expects one.
void writeLayers(Ogre::StreamSerialiser& stream, const Ogre::TerrainLayerDeclaration& layers, Ogre::uint16 blendSize)
{
    Ogre::Terrain::writeLayerDeclaration(layers, stream);
    Ogre::Terrain::writeLayerInstanceList(Ogre::Terrain::LayerInstanceList(), stream);
    stream.write(&blendSize);
    const std::vector<Ogre::uint8> blendMap(size_t(blendSize) * blendSize * 4, 0);
    for (int i = 0; i < Ogre::Terrain::getBlendTextureCount(0); ++i)
        stream.write(blendMap.data(), blendMap.size());
}

// The Terrain component's own format, as Terrain::save writes it for a
// terrain without layers or derived maps.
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
    writeLayers(stream, terrain.getLayerDeclaration(), TerrainShading::BLEND_MAP_SIZE);
    terrain.getQuadTree()->save(stream);
    stream.stopDeflate();

    stream.writeChunkEnd(Ogre::Terrain::TERRAIN_CHUNK_ID);
}

#if !OGRE_NO_ZIP_ARCHIVE
unsigned log2Of(unsigned value)
{
    unsigned n = 0;
    while (value > 1)
    {
        value >>= 1;
        ++n;
    }
    return n;
}

// What the Terrain component derives from its sizes, as it does when it
// prepares: its levels of detail (0 the finest, every vertex; each next one
// every second vertex of the one before) and its quadtree, whose leaves are
// the tiles.
struct Shape
{
    explicit Shape(const TerrainDescription& d)
        : size(d.pageSize), maxBatch(d.tileSize), minBatch(std::min(d.tileSize, SMALLEST_BATCH)) {}

    Ogre::uint16 size, maxBatch, minBatch;

    unsigned lodCount() const     { return log2Of(size - 1) - log2Of(minBatch - 1) + 1; }
    unsigned lodsPerLeaf() const  { return log2Of(maxBatch - 1) - log2Of(minBatch - 1) + 1; }
    unsigned treeDepth() const    { return log2Of(size - 1) - log2Of(maxBatch - 1) + 1; }

    // The saved quadtree keeps one error a level of detail a node: a leaf
    // has lodsPerLeaf of them, every other node one.
    std::uint64_t quadtreeValues() const
    {
        const std::uint64_t leaves = std::uint64_t(1) << (2 * (treeDepth() - 1));
        return (leaves - 1) / 3 + leaves * lodsPerLeaf();
    }

    unsigned edgeAt(unsigned level) const { return ((size - 1u) >> level) + 1; }   // vertices a side
};

// The vertices a level of detail keeps that no coarser level has, in the
// order the component saves them: row by row from (0, 0).
class LevelVertices
{
public:
    LevelVertices(const Shape& shape, unsigned level)
        : size(shape.size), step(1u << level), coarsest(level + 1 == shape.lodCount()), x(0), y(0)
    {
        const std::uint64_t edge = shape.edgeAt(level), coarserEdge = coarsest ? 0 : shape.edgeAt(level + 1);
        vertices = edge * edge - coarserEdge * coarserEdge;
        if (!keeps())
            next();
    }

    std::uint64_t count() const { return vertices; }
    unsigned      atX() const   { return x; }
    unsigned      atY() const   { return y; }

    void next()
    {
        do
        {
            x += step;
            if (x >= size)
            {
                x = 0;
                y += step;
            }
        } while (y < size && !keeps());
    }

private:
    bool keeps() const { return coarsest || x % (2 * step) != 0 || y % (2 * step) != 0; }

    unsigned      size, step;    // of the terrain, and between the level's vertices
    bool          coarsest;      // keeps all its vertices
    unsigned      x, y;          // the current vertex
    std::uint64_t vertices;
};

std::string layersOf(const Ogre::TerrainLayerDeclaration& layers, Ogre::uint16 blendSize)
{
    auto memory = std::make_shared<Ogre::MemoryDataStream>(size_t(blendSize) * blendSize * 4 + QUADTREE_ROOM, true, false);
    Ogre::DataStreamPtr stream = memory;
    {
        // Without its own header, in the order the file's writer had: this machine's.
        const Ogre::StreamSerialiser::Endian order =
            OGRE_ENDIAN == OGRE_ENDIAN_BIG ? Ogre::StreamSerialiser::ENDIAN_BIG : Ogre::StreamSerialiser::ENDIAN_LITTLE;
        Ogre::StreamSerialiser serialiser(stream, order, false);
        writeLayers(serialiser, layers, blendSize);
    }
    return std::string(reinterpret_cast<const char*>(memory->getPtr()), memory->tell());
}

// Decodes one zlib stream that must fill `compressed` exactly and make
// exactly `expected` bytes, handed to `take` in pieces of whole floats (the
// last piece may be shorter). Never makes more than `expected` bytes, and
// every pass of the decoder either moves on or ends: damaged data, data cut
// short and data that would make too much are refused, never waited on.
void decodeExactly(const char* compressed, size_t size, std::uint64_t expected,
                   const std::function<void(const char*, size_t)>& take)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw Refusal{"cannot be read: the decoder does not start"};
    std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&z, inflateEnd);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed));
    z.avail_in = static_cast<uInt>(size);

    std::vector<char> buffer(DECODE_PIECE + sizeof(float));
    size_t carried = 0;              // bytes of a float not yet whole, at the buffer's start
    std::uint64_t made = 0;
    for (;;)
    {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data() + carried);
        z.avail_out = static_cast<uInt>(DECODE_PIECE);
        const int result = inflate(&z, Z_NO_FLUSH);
        const size_t produced = DECODE_PIECE - z.avail_out;
        made += produced;
        if (made > expected)
            throw Refusal{"is damaged (its compressed data holds more than the terrain has)"};
        if (result == Z_BUF_ERROR)
            throw Refusal{"is damaged (its compressed data ends early)"};
        if (result != Z_OK && result != Z_STREAM_END)
            throw Refusal{"is damaged (its compressed data cannot be decoded)"};
        const size_t held = carried + produced, whole = held - held % sizeof(float);
        take(buffer.data(), whole);
        std::memmove(buffer.data(), buffer.data() + whole, held - whole);
        carried = held - whole;
        if (result == Z_STREAM_END)
            break;
    }
    take(buffer.data(), carried);
    if (made != expected)
        throw Refusal{"is damaged (its compressed data holds less than the terrain has)"};
    if (z.avail_in != 0)
        throw Refusal{"is damaged (bytes follow its compressed data)"};
}

// Checks, before the Terrain component reads a byte of it, that `data` is
// what that component would have saved for this terrain: the sizes it
// reads back are the description's, every level of detail decodes in full
// to the heightmap's own heights and finite errors within the terrain's
// height, and the rest to no layers, an empty blend map and a quadtree of
// finite errors. Whatever passes, the component reads as it was written:
// no value it asserts on, no decoder it waits on for ever.
void checkEngineData(std::vector<char>& data, const TerrainDescription& d, const std::vector<float>& heights,
                     const Ogre::TerrainLayerDeclaration& layers, Ogre::uint16 blendSize)
{
    auto view = std::make_shared<Ogre::MemoryDataStream>(data.data(), data.size(), false, true);
    Ogre::DataStreamPtr stream = view;
    Ogre::StreamSerialiser serialiser(stream);
    const Shape shape(d);
    const float largestError = d.maxHeight;

    const Ogre::StreamSerialiser::Chunk* terrain =
        serialiser.readChunkBegin(Ogre::Terrain::TERRAIN_CHUNK_ID, Ogre::Terrain::TERRAIN_CHUNK_VERSION);
    if (!terrain || terrain->version != Ogre::Terrain::TERRAIN_CHUNK_VERSION ||
        view->tell() + terrain->length != data.size())
        throw Refusal{"is damaged (its terrain is not one whole chunk of the Terrain component's format)"};

    const Ogre::StreamSerialiser::Chunk* general = serialiser.readChunkBegin(
        Ogre::Terrain::TERRAINGENERALINFO_CHUNK_ID, Ogre::Terrain::TERRAINGENERALINFO_CHUNK_VERSION);
    if (!general)
        throw Refusal{"is damaged (its terrain has no sizes)"};
    Ogre::uint8 align = 0;
    Ogre::uint16 size = 0, maxBatch = 0, minBatch = 0;
    Ogre::Real worldSize = 0;
    Ogre::Vector3 position;
    serialiser.read(&align);
    serialiser.read(&size);
    serialiser.read(&worldSize);
    serialiser.read(&maxBatch);
    serialiser.read(&minBatch);
    serialiser.read(&position);
    serialiser.readChunkEnd(Ogre::Terrain::TERRAINGENERALINFO_CHUNK_ID);
    if (align != Ogre::Terrain::ALIGN_X_Z || size != shape.size || !(worldSize == d.pageWorldSize) ||
        maxBatch != shape.maxBatch || minBatch != shape.minBatch || !(position == Ogre::Vector3::ZERO))
        throw Refusal{"is damaged (its terrain's sizes are not the description's: " + std::to_string(size) +
                      " vertices, batches of " + std::to_string(minBatch) + " to " + std::to_string(maxBatch) +
                      ", " + Ogre::StringConverter::toString(worldSize) + " units wide)"};

    // Coarsest first, as saved.
    for (unsigned level = shape.lodCount(); level-- > 0;)
    {
        const Ogre::StreamSerialiser::Chunk* lod = serialiser.readChunkBegin(
            Ogre::TerrainLodManager::TERRAINLODDATA_CHUNK_ID, Ogre::TerrainLodManager::TERRAINLODDATA_CHUNK_VERSION);
        const size_t start = view->tell();
        if (!lod || lod->length > data.size() - start)
            throw Refusal{"is damaged (its level of detail " + std::to_string(level) + " is missing or cut short)"};

        // Heights of the level's vertices, then their errors, in one order.
        LevelVertices vertex(shape, level);
        const std::uint64_t vertices = vertex.count();
        std::uint64_t at = 0;
        decodeExactly(data.data() + start, lod->length, 2 * vertices * sizeof(float), [&](const char* bytes, size_t n) {
            for (size_t i = 0; i + sizeof(float) <= n; i += sizeof(float), ++at)
            {
                float value;
                std::memcpy(&value, bytes + i, sizeof(float));
                if (at < vertices)
                {
                    if (!(value == heights[size_t(vertex.atY()) * shape.size + vertex.atX()]))
                        throw Refusal{"holds other heights than the heightmap's (at vertex " +
                                      std::to_string(vertex.atX()) + ", " + std::to_string(vertex.atY()) + ")"};
                    vertex.next();
                }
                else if (!(std::fabs(value) <= largestError))
                    throw Refusal{"is damaged (an error of level of detail " + std::to_string(level) + " is " +
                                  Ogre::StringConverter::toString(value) + ")"};
            }
        });
        serialiser.readChunkEnd(Ogre::TerrainLodManager::TERRAINLODDATA_CHUNK_ID);
    }

    // The rest, compressed as one, up to the end.
    const std::string expectedLayers = layersOf(layers, blendSize);
    const std::uint64_t quadtreeSize = shape.quadtreeValues() * sizeof(float);
    std::string quadtree;
    std::uint64_t at = 0;
    const size_t start = view->tell();
    decodeExactly(data.data() + start, data.size() - start, expectedLayers.size() + quadtreeSize,
                  [&](const char* bytes, size_t n) {
        const size_t same = std::min<std::uint64_t>(n, expectedLayers.size() - std::min<std::uint64_t>(at, expectedLayers.size()));
        if (std::memcmp(bytes, expectedLayers.data() + at, same) != 0)
            throw Refusal{"is damaged (its layers are not the terrain's)"};
        at += same;
        quadtree.append(bytes + same, n - same);
    });
    for (size_t i = 0; i < quadtree.size(); i += sizeof(float))
    {
        float value;
        std::memcpy(&value, quadtree.data() + i, sizeof(float));
        if (!(value >= 0 && value <= largestError))
            throw Refusal{"is damaged (an error of its quadtree is " + Ogre::StringConverter::toString(value) + ")"};
    }
}
#endif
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
    header.dataHash = Sha256::of(memory->getPtr(), size);
    return encode(header) + std::string(reinterpret_cast<const char*>(memory->getPtr()), size);
}

bool TerrainPreparedData::load(Ogre::Terrain& terrain, const Ogre::DataStreamPtr& file,
                               const TerrainDescription& description, std::vector<float>& heights,
                               const Ogre::TerrainLayerDeclaration& layers, Ogre::DataStreamPtr& contents,
                               Ogre::String& reason)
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
        if (Sha256::of(data.data(), data.size()) != found.dataHash)
            throw Refusal{"is damaged"};
#if !OGRE_NO_ZIP_ARCHIVE
        checkEngineData(data, description, heights, layers, TerrainShading::BLEND_MAP_SIZE);
#endif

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
