/*
 * Reads a terrain description, a text of key=value lines, into a TerrainDescription, and later
 * turns its heightmap into heights. read first records the line of every key and refuses
 * duplicates, then loads the same text into the engine's configuration reader and checks each key
 * through Keys. Each check raises an engine exception that names the file, the key and the value,
 * so the first bad key ends the read. Files named by keys are only checked to exist while reading;
 * readHeights opens the heightmap, checks its size against PageSize, and scales its samples by
 * MaxHeight, rows flipped.
 */
#include "TerrainDescription.h"

#include "InputLimits.h"

#include <OgreConfigFile.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>

namespace
{
// Every exception raised here names this as its source.
const char* const SOURCE = "TerrainSceneManager::setWorldGeometry";

// Values a description may leave out.
const Ogre::Real DEFAULT_DETAIL_TILE     = 3;
const Ogre::Real DEFAULT_MAX_PIXEL_ERROR = 8;
const char* const HEIGHTMAP_SOURCE       = "Heightmap";   // PageSource, which may be left out

// A world texture may hold colours up to this many times brighter than
// its texels: a texture lit for a scene of several lamps stays within it.
const double LARGEST_TEXTURE_SCALE = 16;

// The Terrain component draws tiles of at most this many vertices a side.
const long LARGEST_TILE = 65;

// Tiles along the page's edge. The Terrain component keeps a quadtree node,
// a batch of geometry and their levels of detail for every tile, and walks
// them all each frame: tiles cost memory and time at start, in every frame
// and at the end, whatever their size. It also hangs a scene node for every
// quadtree node on one parent, whose children the engine indexes in 16
// bits: a tree of 256 x 256 leaves has more than that, and its tear-down
// fails. 64 x 64 tiles make a quadtree of 7 levels (5461 nodes) and at most
// 9 levels of detail (a page of 4097 in tiles of 65, the largest page in
// the largest tiles); the demo's 513 in tiles of 65 has 8 x 8.
const long LARGEST_TILES_A_SIDE = 64;

// Takes 3, 5, 9, 17 and so on; 2 fails because n must be at least 2, and so does anything below
// it.
bool isPowerOfTwoPlusOne(long value)
{
    const long n = value - 1;
    // n & (n - 1) clears the lowest set bit, so it is 0 only when n has one bit: for 17, 16 & 15
    // is 0; for 13, 12 & 11 is 8.
    return n >= 2 && (n & (n - 1)) == 0;
}

// Never returns, so a check can end with it and need no return after.
[[noreturn]] void fail(Ogre::Exception::ExceptionCodes code, const Ogre::String& message)
{
    OGRE_EXCEPT(code, message, SOURCE);
}

// The keys of one description, each read with the checks its value needs.
class Keys
{
public:
    // Keeps references only: the config and the file name must outlive it, as they do inside read.
    Keys(const Ogre::ConfigFile& config, const Ogre::String& fileName)
        : config(config), fileName(fileName) {}

    // A key left out and a key whose value is only blanks both count as missing.
    Ogre::String text(const Ogre::String& key) const
    {
        Ogre::String value = config.getSetting(key);
        Ogre::StringUtil::trim(value);
        if (value.empty())
            fail(Ogre::Exception::ERR_ITEM_NOT_FOUND, fileName + ": the key " + key + " is missing");
        return value;
    }

    // The same test as text, without failing: a blank value counts as left out.
    bool has(const Ogre::String& key) const
    {
        Ogre::String value = config.getSetting(key);
        Ogre::StringUtil::trim(value);
        return !value.empty();
    }

    // Parsed in the classic locale, so the decimal mark is always a dot; "1,5" stops at the comma
    // and fails below.
    double number(const Ogre::String& key) const
    {
        const Ogre::String value = text(key);
        std::istringstream in(value);
        in.imbue(std::locale::classic());
        double result = 0;
        in >> result;
        // Only whitespace may follow the number: "12abc" fails, because skipping whitespace does
        // not reach the end.
        if (in.fail() || !(in >> std::ws).eof())
            fail(Ogre::Exception::ERR_INVALIDPARAMS, say(key, value) + " is not a number");
        return result;
    }

    // otherwise is used only when the key is absent or blank; a value that is present but bad
    // still fails.
    double number(const Ogre::String& key, double otherwise) const
    {
        return has(key) ? number(key) : otherwise;
    }

    long whole(const Ogre::String& key) const
    {
        const double value = number(key);
        // Checked before the conversion, which is undefined for a value
        // that a long cannot hold.
        const double largestWhole = 1e15;
        // Written as a negated <=, so a NaN, which compares false, fails here as well.
        if (!(std::fabs(value) <= largestWhole))
            fail(Ogre::Exception::ERR_INVALIDPARAMS, say(key, value) + " is far too large");
        // 3.5 fails here; 3.0 passes and converts to 3.
        if (value != std::trunc(value))
            fail(Ogre::Exception::ERR_INVALIDPARAMS, say(key, value) + " is not a whole number");
        return static_cast<long>(value);
    }

    Ogre::uint16 vertexCount(const Ogre::String& key, long largest) const
    {
        // whole rejects fractions first, so 65.5 fails as not a whole number before the 2^n+1
        // test.
        const long value = whole(key);
        if (!isPowerOfTwoPlusOne(value))
            fail(Ogre::Exception::ERR_INVALIDPARAMS, say(key, value) + " is not 2^n+1 (3, 5, 9, 17, 33, 65, ...)");
        if (value > largest)
            fail(Ogre::Exception::ERR_INVALIDPARAMS, say(key, value) + " is above " +
                 std::to_string(largest));
        return static_cast<Ogre::uint16>(value);
    }

    // "yes" or "no", `otherwise` when the key is left out.
    bool yesOrNo(const Ogre::String& key, bool otherwise) const
    {
        if (!has(key))
            return otherwise;
        // text cannot fail here, since has just found a value.
        Ogre::String value = text(key);
        Ogre::StringUtil::toLowerCase(value);
        // Compared after lower-casing, so "Yes" and "NO" pass; the message quotes the value as it
        // was written.
        if (value != "yes" && value != "no")
            fail(Ogre::Exception::ERR_INVALIDPARAMS, say(key, text(key)) + " must be yes or no");
        return value == "yes";
    }

    // Negated, so 0, negatives and a NaN all fail.
    double positive(const Ogre::String& key, double value) const
    {
        if (!(value > 0))
            fail(Ogre::Exception::ERR_INVALIDPARAMS, say(key, value) + " must be greater than 0");
        return value;
    }

    double within(const Ogre::String& key, double value, double smallest, double largest) const
    {
        // Both ends are inclusive: 0 passes a range from 0 to 16.
        if (!(value >= smallest && value <= largest))
            fail(Ogre::Exception::ERR_INVALIDPARAMS, say(key, value) + " is outside the range from " +
                 shown(smallest) + " to " + shown(largest));
        return value;
    }

    Ogre::String say(const Ogre::String& key, const Ogre::String& value) const
    {
        return fileName + ": " + key + "=" + value;
    }

    Ogre::String say(const Ogre::String& key, double value) const
    {
        return say(key, shown(value));
    }

    // Printed with the stream's default six significant digits: 1234567 shows as 1.23457e+06.
    static Ogre::String shown(double value)
    {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    }

private:
    const Ogre::ConfigFile& config;
    const Ogre::String&     fileName;
};

// The line of every key, read as the engine's configuration reader reads
// them; a key given twice is refused, since that reader would quietly
// take the first and the user may well have edited the second.
std::map<Ogre::String, size_t> keyLines(const Ogre::String& text, const Ogre::String& fileName)
{
    // Each key with the line it first appears on, counting from 1.
    std::map<Ogre::String, size_t> lines;
    std::istringstream in(text);
    Ogre::String line, section;   // keys of a "[section]" are named "section/key"
    for (size_t number = 1; std::getline(in, line); ++number)
    {
        Ogre::StringUtil::trim(line);
        if (!line.empty() && line[0] == '[')
            section = line.substr(1, line.find(']') - 1) + "/";
        const size_t separator = line.find('=');
        // Blank lines, lines starting with # or @, section headers and lines without = hold no
        // key.
        if (line.empty() || line[0] == '#' || line[0] == '@' || line[0] == '[' || separator == Ogre::String::npos)
            continue;
        Ogre::String key = line.substr(0, separator);
        Ogre::StringUtil::trim(key);
        // "TileSize = 65" after "[water]" is recorded as "water/TileSize"; before any section it
        // stays "TileSize".
        key = section + key;
        const auto first = lines.emplace(key, number);
        if (!first.second)
            fail(Ogre::Exception::ERR_DUPLICATE_ITEM, fileName + " line " + std::to_string(number) + ": the key " +
                 key + " is given twice, first on line " + std::to_string(first.first->second));
    }
    return lines;
}

bool isRaw(const Ogre::String& imageName)
{
    return Ogre::StringUtil::endsWith(imageName, ".raw", true);
}

// Only looks for the name across all resource groups; nothing is opened.
void requireFile(const Ogre::String& name, const Ogre::String& describedBy, const Ogre::String& key)
{
    if (!Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(name))
        fail(Ogre::Exception::ERR_FILE_NOT_FOUND,
             describedBy + ": " + key + "=" + name + " is not found in any resource location");
}
}

// An empty key means the name is the description itself and the message says so; otherwise the
// message names the key that referred to the file.
Ogre::DataStreamPtr openTerrainFile(const Ogre::String& name, const Ogre::String& describedBy,
                                    const Ogre::String& key)
{
    if (key.empty())
    {
        if (!Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(name))
            fail(Ogre::Exception::ERR_FILE_NOT_FOUND,
                 "the terrain description " + name + " is not found in any resource location");
    }
    else
    {
        requireFile(name, describedBy, key);
    }
    return Ogre::ResourceGroupManager::getSingleton().openResource(
        name, Ogre::RGN_AUTODETECT);
}

Ogre::Image decodeTerrainImage(const Ogre::DataStreamPtr& file, const Ogre::String& describedBy,
                               const Ogre::String& key)
{
    const Ogre::String& name = file->getName();
    Ogre::Image image;
    try
    {
        // The extension is what follows the last dot, "png" for "hills.png", and is empty for a
        // name without a dot; the image loader picks its decoder by it.
        Ogre::String extension;
        const size_t dot = name.find_last_of('.');
        if (dot != Ogre::String::npos)
            extension = name.substr(dot + 1);
        image.load(file, extension);
    }
    catch (const Ogre::Exception& e)
    {
        // The loader's error is raised again with the file and the key that named the image.
        fail(Ogre::Exception::ERR_INVALIDPARAMS, describedBy + ": " + key + "=" + name +
             " cannot be read as an image: " + e.getDescription());
    }
    return image;
}

TerrainDescription TerrainDescription::read(const Ogre::DataStreamPtr& file)
{
    TerrainDescription d;
    d.fileName = file->getName();

    const Ogre::String text = file->getAsString();
    // Runs before the configuration reader, so a duplicate key fails before any value is used;
    // lines also gives the line numbers in the PageSource and TileSize messages.
    const std::map<Ogre::String, size_t> lines = keyLines(text, d.fileName);
    Ogre::ConfigFile config;
    // The stream reads text's own buffer, read-only and without freeing it on close, so the
    // const_cast writes nothing; text lives until read returns.
    config.load(Ogre::DataStreamPtr(std::make_shared<Ogre::MemoryDataStream>(
                    d.fileName, const_cast<char*>(text.data()), text.size(), false, true)),
                "=", true);
    const Keys keys(config, d.fileName);

    // The heights come from a heightmap, the only source there is.
    if (keys.has("PageSource") && keys.text("PageSource") != HEIGHTMAP_SOURCE)
        fail(Ogre::Exception::ERR_INVALIDPARAMS, d.fileName + " line " + std::to_string(lines.at("PageSource")) +
             ": PageSource=" + keys.text("PageSource") + " is unknown: the only page source is " + HEIGHTMAP_SOURCE);

    d.heightmapImage = keys.text("Heightmap.image");
    requireFile(d.heightmapImage, d.fileName, "Heightmap.image");

    // The page's size bounds the tile's: a tile can be no larger than 65 nor than the page.
    d.pageSize = keys.vertexCount("PageSize", InputLimits::LARGEST_TERRAIN_PAGE);
    d.tileSize = keys.vertexCount("TileSize", std::min<long>(LARGEST_TILE, d.pageSize));
    // Neighbouring tiles share their edge vertices, hence the minus ones: a page of 513 in tiles
    // of 65 gives 512 / 64 = 8 tiles a side, exactly, as both sizes are 2^n+1.
    const long tilesASide = (d.pageSize - 1) / (d.tileSize - 1);
    if (tilesASide > LARGEST_TILES_A_SIDE)
    {
        // The smallest tile that keeps within 64 a side: for a page of 4097, 4096 / 64 + 1 = 65,
        // while tiles of 33 would make 128 a side.
        const long smallestTile = (d.pageSize - 1) / LARGEST_TILES_A_SIDE + 1;
        fail(Ogre::Exception::ERR_INVALIDPARAMS, d.fileName + " line " + std::to_string(lines.at("TileSize")) +
             ": TileSize=" + std::to_string(d.tileSize) + " with PageSize=" + std::to_string(d.pageSize) + " makes " +
             std::to_string(tilesASide) + " x " + std::to_string(tilesASide) + " tiles, more than the " +
             std::to_string(LARGEST_TILES_A_SIDE) + " x " + std::to_string(LARGEST_TILES_A_SIDE) +
             " the terrain may have: TileSize must be at least " + std::to_string(smallestTile));
    }

    // Only a .raw heightmap needs its size and sample width given; any other image carries them
    // itself.
    if (isRaw(d.heightmapImage))
    {
        const long size = keys.whole("Heightmap.raw.size");
        // A raw heightmap is square with one sample per vertex, so its side must equal PageSize.
        if (size != d.pageSize)
            fail(Ogre::Exception::ERR_INVALIDPARAMS, keys.say("Heightmap.raw.size", size) +
                 " differs from PageSize=" + std::to_string(d.pageSize));
        d.rawSize = static_cast<Ogre::uint16>(size);
        const long bytes = keys.whole("Heightmap.raw.bpp");
        if (bytes != 1 && bytes != 2)
            fail(Ogre::Exception::ERR_INVALIDPARAMS, keys.say("Heightmap.raw.bpp", bytes) +
                 " must be 1 or 2 (bytes per sample)");
        d.rawBytesPerSample = static_cast<Ogre::uint8>(bytes);
    }
    else
    {
        // A zero rawSize is what tells readHeights to decode an image instead of raw samples.
        d.rawSize = 0;
        d.rawBytesPerSample = 0;
    }

    using namespace InputLimits;
    const double worldX = keys.within("PageWorldX", keys.number("PageWorldX"), SMALLEST_WORLD_SIZE, LARGEST_WORLD_SIZE);
    const double worldZ = keys.within("PageWorldZ", keys.number("PageWorldZ"), SMALLEST_WORLD_SIZE, LARGEST_WORLD_SIZE);
    // The range checks come first, so a bad value is reported against its own key; the substr
    // drops the file name and its ": " from the second part, so the file is named once.
    if (worldZ != worldX)
        fail(Ogre::Exception::ERR_INVALIDPARAMS, keys.say("PageWorldZ", worldZ) +
             " differs from " + keys.say("PageWorldX", worldX).substr(d.fileName.size() + 2) +
             ": the page must be square");
    d.pageWorldSize = static_cast<Ogre::Real>(worldX);

    // 0 is allowed, which gives a flat page.
    d.maxHeight = static_cast<Ogre::Real>(keys.within("MaxHeight", keys.number("MaxHeight"), 0, LARGEST_WORLD_SIZE));

    d.worldTexture = keys.text("WorldTexture");
    requireFile(d.worldTexture, d.fileName, "WorldTexture");
    d.detailTexture = keys.text("DetailTexture");
    requireFile(d.detailTexture, d.fileName, "DetailTexture");

    // positive refuses 0 before within, whose range starts at 0 inclusive, so DetailTile must be
    // above 0; left out, it is 3.
    const double detailTile = keys.positive("DetailTile", keys.number("DetailTile", DEFAULT_DETAIL_TILE));
    d.detailTile = static_cast<Ogre::Real>(keys.within("DetailTile", detailTile, 0, LARGEST_DETAIL_TILE));
    // Vertex normals are made unless the description says no.
    d.vertexNormals = keys.yesOrNo("VertexNormals", true);
    // Left out, the world texture is used as it is (scale 1); given, it must be above 0 and at
    // most 16.
    d.worldTextureScale = static_cast<Ogre::Real>(keys.within(
        "WorldTextureScale", keys.positive("WorldTextureScale", keys.number("WorldTextureScale", 1)), 0, LARGEST_TEXTURE_SCALE));
    // Left out, MaxPixelError is 8, and the default goes through the same range check as a given
    // value.
    d.maxPixelError = static_cast<Ogre::Real>(keys.within(
        "MaxPixelError", keys.number("MaxPixelError", DEFAULT_MAX_PIXEL_ERROR), SMALLEST_PIXEL_ERROR, LARGEST_PIXEL_ERROR));
    return d;
}

std::vector<float> TerrainDescription::readHeights() const
{
    // PageSize x PageSize heights, stored row after row.
    const size_t size = pageSize;
    std::vector<float> heights(size * size);
    const Ogre::String key = "Heightmap.image";

    // rawSize is nonzero only for a .raw heightmap, as read sets it.
    if (rawSize != 0)
    {
        Ogre::DataStreamPtr file = openTerrainFile(heightmapImage, fileName, key);
        const size_t expected = size * size * rawBytesPerSample;
        std::vector<unsigned char> bytes(expected);
        const size_t got = file->read(bytes.data(), expected);
        // The file must hold exactly the bytes expected: a short read fails, and so does a longer
        // file, through its size.
        if (got != expected || file->size() != expected)
            fail(Ogre::Exception::ERR_INVALIDPARAMS, fileName + ": " + key + "=" + heightmapImage +
                 " holds " + std::to_string(file->size()) + " bytes; Heightmap.raw.size=" +
                 std::to_string(rawSize) + " with Heightmap.raw.bpp=" + std::to_string(rawBytesPerSample) +
                 " needs " + std::to_string(expected));

        // Samples span 0 to MaxHeight: with MaxHeight 600 and 2 bytes a sample, 65535 gives 600
        // and 32768 about 300.
        const float scale = maxHeight / (rawBytesPerSample == 2 ? 65535.0f : 255.0f);
        for (size_t row = 0; row < size; ++row)
        {
            const unsigned char* in = bytes.data() + row * size * rawBytesPerSample;
            // Rows are stored in reverse: the file's first row becomes the last row of heights.
            float* out = heights.data() + (size - 1 - row) * size;
            // Two-byte samples are little-endian: the bytes 0x34, 0x12 give 0x1234.
            if (rawBytesPerSample == 2)
                for (size_t x = 0; x < size; ++x)
                    out[x] = scale * static_cast<float>(in[2 * x] | (in[2 * x + 1] << 8));
            else
                for (size_t x = 0; x < size; ++x)
                    out[x] = scale * static_cast<float>(in[x]);
        }
        return heights;
    }

    const Ogre::Image image = decodeTerrainImage(openTerrainFile(heightmapImage, fileName, key), fileName, key);
    // The image's own width and height must both equal PageSize; the heightmap is never scaled to
    // fit.
    if (image.getWidth() != size || image.getHeight() != size)
        fail(Ogre::Exception::ERR_INVALIDPARAMS, fileName + ": " + key + "=" + heightmapImage +
             " is " + std::to_string(image.getWidth()) + "x" + std::to_string(image.getHeight()) +
             " samples, PageSize=" + std::to_string(pageSize) + " needs " +
             std::to_string(size) + "x" + std::to_string(size));

    for (size_t row = 0; row < size; ++row)
    {
        float* out = heights.data() + (size - 1 - row) * size;
        // An 8-bit greyscale image is read straight from its bytes, each row starting one row span
        // after the last; any other format goes through getColourAt, and its red channel sets the
        // height.
        if (image.getFormat() == Ogre::PF_L8)
        {
            const Ogre::uchar* in = image.getData() + row * image.getRowSpan();
            for (size_t x = 0; x < size; ++x)
                out[x] = maxHeight * (in[x] / 255.0f);
        }
        else
        {
            for (size_t x = 0; x < size; ++x)
                out[x] = maxHeight * image.getColourAt(x, row, 0).r;
        }
    }
    return heights;
}
