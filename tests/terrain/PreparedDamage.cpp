/*
 * Takes a prepared file apart at its chunks, lets the caller change one part, and writes it back
 * through Ogre's StreamSerialiser so each chunk's length and checksum fit. Every edit goes split,
 * change, join: split refuses a file it cannot rebuild byte for byte, and join ends with vouch,
 * which writes the data's new size and SHA-256 digest into the header. cutAfterLevels only
 * truncates and vouches.
 */
#include "PreparedDamage.h"

#include "Sha256.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreStreamSerialiser.h>
#include <Terrain/OgreTerrain.h>
#include <Terrain/OgreTerrainLodManager.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <zlib.h>

namespace
{
// Where the prepared data's header keeps the data's size and digest, and
// where the data starts.
const size_t DATA_SIZE_AT   = 56;
const size_t DATA_DIGEST_AT = 64;
// The 32-byte digest ends exactly where the data starts: 64 + 32 = 96.
const size_t DATA_AT        = 96;

// Within the data: the stream's own header chunk, then the terrain's chunk,
// whose first chunk holds the sizes.
const size_t CHUNK_HEADER  = 14;     // id, version, length, checksum
const size_t TERRAIN_AT    = 15;
// The sizes lie behind two chunk headers, the terrain's and its general-info chunk's: 15 + 2 × 14
// = 43 bytes into the data.
const size_t SIZES_AT      = TERRAIN_AT + 2 * CHUNK_HEADER;

// A prepared file taken apart at its chunks.
struct Parts
{
    preparedDamage::Bytes              header;
    preparedDamage::Bytes              sizes;    // uncompressed
    std::vector<preparedDamage::Bytes> levels;   // compressed, coarsest first as saved
    preparedDamage::Bytes              rest;     // compressed, up to the end
};

// Copied with memcpy, so offsets need no alignment; nothing here checks bounds.
template <typename T> T read(const preparedDamage::Bytes& file, size_t at)
{
    T value;
    std::memcpy(&value, file.data() + at, sizeof(T));
    return value;
}

template <typename T> void write(preparedDamage::Bytes& file, size_t at, T value)
{
    std::memcpy(&file[at], &value, sizeof(T));
}

// The length of the chunk whose header is at `at`.
std::uint32_t lengthAt(const preparedDamage::Bytes& file, size_t at)
{
    // Offset 6 skips the 4-byte id and the 2 bytes after it, reaching the 4-byte length.
    return read<std::uint32_t>(file, at + 6);
}

// The header vouches for the data as it now is.
void vouch(preparedDamage::Bytes& file)
{
    // The size is everything after the header, so a cut file is vouched for at its new length.
    const size_t size = file.size() - DATA_AT;
    write<std::uint64_t>(file, DATA_SIZE_AT, size);
    const Sha256::Digest digest = Sha256::of(file.data() + DATA_AT, size);
    std::memcpy(&file[DATA_DIGEST_AT], digest.data(), digest.size());
}

// The data as the Terrain component's own serialiser writes it, its chunks'
// lengths and checksums its own; the header vouches for it.
preparedDamage::Bytes join(const Parts& parts)
{
    auto memory = std::make_shared<Ogre::MemoryDataStream>(
        parts.sizes.size() + parts.rest.size() + (1u << 12) +
        std::accumulate(parts.levels.begin(), parts.levels.end(), size_t(0),
                        [](size_t sum, const preparedDamage::Bytes& b) { return sum + b.size() + CHUNK_HEADER; }),
        true, false);
    Ogre::DataStreamPtr stream = memory;
    {
        // The serialiser writes the stream's header before the first chunk; each writeChunkEnd
        // sets that chunk's length and checksum from what it enclosed.
        Ogre::StreamSerialiser out(stream);
        out.writeChunkBegin(Ogre::Terrain::TERRAIN_CHUNK_ID, Ogre::Terrain::TERRAIN_CHUNK_VERSION);
        out.writeChunkBegin(Ogre::Terrain::TERRAINGENERALINFO_CHUNK_ID, Ogre::Terrain::TERRAINGENERALINFO_CHUNK_VERSION);
        out.write(parts.sizes.data(), parts.sizes.size());
        out.writeChunkEnd(Ogre::Terrain::TERRAINGENERALINFO_CHUNK_ID);
        for (const preparedDamage::Bytes& level : parts.levels)
        {
            out.writeChunkBegin(Ogre::TerrainLodManager::TERRAINLODDATA_CHUNK_ID,
                                Ogre::TerrainLodManager::TERRAINLODDATA_CHUNK_VERSION);
            out.write(level.data(), level.size());
            out.writeChunkEnd(Ogre::TerrainLodManager::TERRAINLODDATA_CHUNK_ID);
        }
        out.write(parts.rest.data(), parts.rest.size());
        out.writeChunkEnd(Ogre::Terrain::TERRAIN_CHUNK_ID);
    }
    preparedDamage::Bytes file = parts.header;
    // Only the tell() bytes actually written are appended, not the whole reserved stream.
    file.append(reinterpret_cast<const char*>(memory->getPtr()), memory->tell());
    vouch(file);
    return file;
}

// Taken apart by the chunks' lengths; joined again unchanged it must be the
// file itself, or the generator would damage more than it says.
Parts split(const preparedDamage::Bytes& file)
{
    Parts parts;
    parts.header = file.substr(0, DATA_AT);
    // The general-info chunk's header lies just before the sizes, so its length field says how
    // long they are.
    parts.sizes = file.substr(DATA_AT + SIZES_AT, lengthAt(file, DATA_AT + SIZES_AT - CHUNK_HEADER));
    size_t at = DATA_AT + SIZES_AT + parts.sizes.size();
    while (read<std::uint32_t>(file, at) == Ogre::TerrainLodManager::TERRAINLODDATA_CHUNK_ID)
    {
        parts.levels.push_back(file.substr(at + CHUNK_HEADER, lengthAt(file, at)));
        at += CHUNK_HEADER + parts.levels.back().size();
    }
    parts.rest = file.substr(at);
    // The round trip checks the offsets assumed above; a file laid out otherwise is refused
    // instead of being edited in the wrong places.
    if (join(parts) != file)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "not prepared data as saved", "split");
    return parts;
}

preparedDamage::Bytes& level(Parts& parts, int level)
{
    // Saved coarsest first but numbered from the finest: with 7 levels, level 0 is index 6; at()
    // throws when the number is out of range.
    return parts.levels.at(parts.levels.size() - 1 - level);
}

preparedDamage::Bytes inflated(const preparedDamage::Bytes& compressed)
{
    preparedDamage::Bytes out;
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = uInt(compressed.size());
    char piece[1 << 16];
    int result = Z_OK;
    while (result == Z_OK)
    {
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof(piece);
        result = inflate(&z, Z_NO_FLUSH);
        out.append(piece, sizeof(piece) - z.avail_out);
    }
    inflateEnd(&z);
    // Only Z_STREAM_END means the data ended properly; input that runs out or is malformed stops
    // the loop with another code and throws.
    if (result != Z_STREAM_END)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "not compressed data", "inflated");
    return out;
}

preparedDamage::Bytes deflated(const preparedDamage::Bytes& plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    preparedDamage::Bytes out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size()));
    out.resize(size);
    return out;
}
}

void preparedDamage::editSizes(Bytes& file, const std::function<void(Sizes&)>& edit)
{
    Parts parts = split(file);
    Bytes& b = parts.sizes;
    // Packed without padding at offsets 0, 1, 3, 7 and 9: one, two, four, two and two bytes.
    Sizes s{read<Ogre::uint8>(b, 0), read<Ogre::uint16>(b, 1), read<float>(b, 3), read<Ogre::uint16>(b, 7),
            read<Ogre::uint16>(b, 9)};
    edit(s);
    write(b, 0, s.align);
    write(b, 1, s.size);
    write(b, 3, s.worldSize);
    write(b, 7, s.maxBatch);
    write(b, 9, s.minBatch);
    file = join(parts);
}

void preparedDamage::editCompressedLevel(Bytes& file, int number, const std::function<void(Bytes&)>& edit)
{
    Parts parts = split(file);
    edit(level(parts, number));
    file = join(parts);
}

void preparedDamage::editLevel(Bytes& file, int number, const std::function<void(Floats&)>& edit)
{
    editCompressedLevel(file, number, [&](Bytes& compressed) {
        const Bytes plain = inflated(compressed);
        // Whole floats only; the edit may change their count, and the level is compressed anew
        // from the result.
        Floats values(plain.size() / sizeof(float));
        std::memcpy(values.data(), plain.data(), values.size() * sizeof(float));
        edit(values);
        compressed = deflated(Bytes(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float)));
    });
}

void preparedDamage::editCompressedRest(Bytes& file, const std::function<void(Bytes&)>& edit)
{
    Parts parts = split(file);
    edit(parts.rest);
    file = join(parts);
}

void preparedDamage::editRest(Bytes& file, const std::function<void(Bytes&)>& edit)
{
    editCompressedRest(file, [&](Bytes& compressed) {
        Bytes plain = inflated(compressed);
        edit(plain);
        compressed = deflated(plain);
    });
}

void preparedDamage::cutAfterLevels(Bytes& file, int count)
{
    const Parts parts = split(file);
    size_t end = DATA_AT + SIZES_AT + parts.sizes.size();
    // Counts past the first `count` level chunks as saved, the coarsest; at() throws if there are
    // fewer.
    for (int i = 0; i < count; ++i)
        end += CHUNK_HEADER + parts.levels.at(i).size();
    file.resize(end);
    // The header then fits the shorter data, so only the chunks' own lengths show the cut.
    vouch(file);
}
