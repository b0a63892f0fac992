#include "GuardedImages.h"

#include "InputLimits.h"

#include "GuardedFiles.h"

#include <OgreCodec.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// stb_image reads the size of the formats the engine's image plug-in
// decodes (PNG, JPEG, BMP, TGA, GIF, PSD, HDR, PIC, PNM) from their
// headers. Compiled in here, private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace
{
struct ImageSize
{
    std::uint64_t width, height, depth;   // depth: slices times faces times layers
};

// ---- Sizes from the headers of the engine's own compressed formats.
std::uint32_t little32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint32_t little24(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16; }
std::uint32_t big16(const unsigned char* p)    { return p[0] << 8 | p[1]; }
std::uint32_t big32(const unsigned char* p)    { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
std::uint64_t atLeastOne(std::uint64_t n)      { return n ? n : 1; }

bool pngSize(const unsigned char* h, size_t n, ImageSize& size)
{
    static const unsigned char MAGIC[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 24 || std::memcmp(h, MAGIC, sizeof MAGIC) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    size = {big32(h + 16), big32(h + 20), 1};
    return true;
}

bool ddsSize(const unsigned char* h, size_t n, ImageSize& size)
{
    const size_t HEADER = 128, CAPS2 = 112, CUBEMAP = 0x200;
    if (n < HEADER || std::string(reinterpret_cast<const char*>(h), 4) != "DDS ")
        return false;
    const std::uint64_t faces = (little32(h + CAPS2) & CUBEMAP) ? 6 : 1;
    size = {little32(h + 16), little32(h + 12), atLeastOne(little32(h + 24)) * faces};
    return true;
}

bool ktxSize(const unsigned char* h, size_t n, ImageSize& size)
{
    static const unsigned char MAGIC[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    if (n < 64 || std::memcmp(h, MAGIC, sizeof MAGIC) != 0 || little32(h + 12) != 0x04030201)
        return false;
    size = {little32(h + 36), little32(h + 40),
            atLeastOne(little32(h + 44)) * atLeastOne(little32(h + 48)) * atLeastOne(little32(h + 52))};
    return true;
}

bool pkmSize(const unsigned char* h, size_t n, ImageSize& size)
{
    if (n < 16 || std::string(reinterpret_cast<const char*>(h), 4) != "PKM ")
        return false;
    size = {big16(h + 8), big16(h + 10), 1};
    return true;
}

bool astcSize(const unsigned char* h, size_t n, ImageSize& size)
{
    if (n < 16 || little32(h) != 0x5CA1AB13)
        return false;
    size = {little24(h + 7), little24(h + 10), atLeastOne(little24(h + 13))};
    return true;
}

// ---- How many bytes a DDS file's header promises: its pixels, every face
// and mipmap level, follow the header. Zero where the format is one the
// count does not know (the codec then judges the file itself).
std::uint64_t ddsBlockBytes(std::uint32_t fourCC)
{
    auto code = [](const char* text) { return little32(reinterpret_cast<const unsigned char*>(text)); };
    if (fourCC == code("DXT1") || fourCC == code("ATI1") || fourCC == code("BC4U") || fourCC == code("BC4S"))
        return 8;
    if (fourCC == code("DXT2") || fourCC == code("DXT3") || fourCC == code("DXT4") || fourCC == code("DXT5") ||
        fourCC == code("ATI2") || fourCC == code("BC5U") || fourCC == code("BC5S"))
        return 16;
    return 0;
}

// Bytes a pixel of the Direct3D float formats named by number in fourCC.
std::uint64_t ddsFloatPixelBytes(std::uint32_t fourCC)
{
    switch (fourCC)
    {
    case 111: return 2;    // R16F
    case 112: return 4;    // G16R16F
    case 113: return 8;    // A16B16G16R16F
    case 114: return 4;    // R32F
    case 115: return 8;    // G32R32F
    case 116: return 16;   // A32B32G32R32F
    default:  return 0;
    }
}

std::uint64_t ddsPromisedBytes(const unsigned char* h, size_t n)
{
    const size_t   HEADER = 128, FLAGS = 8, MIPMAPS = 28, FORMAT_FLAGS = 80, FOURCC = 84, BITS = 88, CAPS2 = 112;
    const std::uint32_t MIPMAP_COUNT = 0x20000, DEPTH = 0x800000, HAS_FOURCC = 0x4, CUBEMAP = 0x200;
    if (n < HEADER || std::string(reinterpret_cast<const char*>(h), 4) != "DDS ")
        return 0;
    const std::uint32_t flags = little32(h + FLAGS), formatFlags = little32(h + FORMAT_FLAGS);
    const std::uint32_t fourCC = (formatFlags & HAS_FOURCC) ? little32(h + FOURCC) : 0;
    const std::uint64_t block = fourCC ? ddsBlockBytes(fourCC) : 0;
    const std::uint64_t pixel = fourCC ? ddsFloatPixelBytes(fourCC) : little32(h + BITS) / 8;
    if (!block && !pixel)
        return 0;
    std::uint64_t width = little32(h + 16), height = little32(h + 12);
    std::uint64_t depth = (flags & DEPTH) ? atLeastOne(little32(h + 24)) : 1;
    const std::uint64_t faces = (little32(h + CAPS2) & CUBEMAP) ? 6 : 1;
    std::uint64_t levels = (flags & MIPMAP_COUNT) ? atLeastOne(little32(h + MIPMAPS)) : 1;
    std::uint64_t bytes = HEADER;
    // A level count beyond the chain down to one pixel promises nothing more.
    for (; levels > 0; --levels)
    {
        bytes += faces * depth *
                 (block ? ((width + 3) / 4) * ((height + 3) / 4) * block : width * height * pixel);
        if (width == 1 && height == 1 && depth == 1)
            break;
        width = atLeastOne(width / 2);
        height = atLeastOne(height / 2);
        depth = atLeastOne(depth / 2);
    }
    return bytes;
}

// ---- stb_image reads from the engine's stream, only as far as it needs.
int readStream(void* user, char* data, int size)
{
    return static_cast<int>(static_cast<Ogre::DataStream*>(user)->read(data, static_cast<size_t>(size)));
}
void skipStream(void* user, int n)  { static_cast<Ogre::DataStream*>(user)->skip(n); }
int endOfStream(void* user)         { return static_cast<Ogre::DataStream*>(user)->eof() ? 1 : 0; }

enum class Claim { MODEST, TOO_LARGE, UNKNOWN };

// What an image's header claims; UNKNOWN when no reader knows the format
// (the codec will then say what is wrong with it). Leaves the stream where
// it was.
Claim claimedSize(Ogre::DataStream& stream, ImageSize& size)
{
    const size_t start = stream.tell();
    const size_t HEADER_BYTES = 128;
    unsigned char header[HEADER_BYTES] = {};
    const size_t n = stream.read(header, HEADER_BYTES);
    stream.seek(start);
    if (pngSize(header, n, size) || ddsSize(header, n, size) || ktxSize(header, n, size) ||
        pkmSize(header, n, size) || astcSize(header, n, size))
        return Claim::MODEST;

    int width = 0, height = 0, components = 0;
    const stbi_io_callbacks callbacks = {readStream, skipStream, endOfStream};
    const bool known = stbi_info_from_callbacks(&callbacks, &stream, &width, &height, &components) != 0;
    stream.seek(start);
    if (known)
    {
        size = {static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 1};
        return Claim::MODEST;
    }
    // stb_image refuses to read the size of an image of more than 2^30 bytes.
    return std::strcmp(stbi_failure_reason(), "too large") == 0 ? Claim::TOO_LARGE : Claim::UNKNOWN;
}

// Images may be decoded on several threads at once.
std::mutex   refusals;       // guards firstRefused and undecodable
Ogre::String firstRefused;   // the message of the first image refused since the codecs were guarded
std::map<Ogre::String, Ogre::String> undecodable;   // image file name (no folder), why its codec failed

// An image's file name without its folders: a texture names its image so,
// a stream may name it with its folder.
Ogre::String leafOf(const Ogre::String& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == Ogre::String::npos ? name : name.substr(slash + 1);
}

// Notes why an image could not be decoded, for the texture that wanted it.
void noteUndecodable(const Ogre::String& name, const Ogre::String& reason)
{
    std::lock_guard<std::mutex> lock(refusals);
    undecodable[leafOf(name)] = reason;
}

// Why the image of a texture that failed to load did, as far as is known
// here: the engine only logs it.
Ogre::String whyNotLoaded(const Ogre::String& image, const Ogre::String& located)
{
    {
        std::lock_guard<std::mutex> lock(refusals);
        const auto found = undecodable.find(leafOf(image));
        if (found != undecodable.end())
            return found->second;
    }
    if (located == image)
        return "no resource folder holds it";
    return "the engine's reason is in Ogre.log";
}

// The first texture unit of a loaded material whose texture failed to load:
// the engine draws such a unit blank and goes on.
bool firstBlankTexture(Ogre::MaterialPtr& material, const Ogre::TextureUnitState*& failing)
{
    for (const auto& entry : Ogre::MaterialManager::getSingleton().getResourceIterator())
    {
        material = std::static_pointer_cast<Ogre::Material>(entry.second);
        if (!material->isLoaded())
            continue;
        for (const Ogre::Technique* technique : material->getTechniques())
            for (const Ogre::Pass* pass : technique->getPasses())
                for (const Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
                    if (unit->isTextureLoadFailing())
                    {
                        failing = unit;
                        return true;
                    }
    }
    return false;
}

// Remembers the first refusal, for requireNoneRefused, and fails with it.
void refuse(const Ogre::String& message)
{
    {
        std::lock_guard<std::mutex> lock(refusals);
        if (firstRefused.empty())
            firstRefused = message;
    }
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, message, "GuardedImages");
}

// The engine decodes a DDS file cut short without complaint: whatever the
// missing bytes were is left as it happened to be, or its reads run short.
void requireWholeDds(Ogre::DataStream& stream)
{
    const size_t start = stream.tell();
    unsigned char header[128] = {};
    const size_t n = stream.read(header, sizeof header);
    stream.seek(start);
    const std::uint64_t promised = ddsPromisedBytes(header, n);
    const std::uint64_t held = stream.size() - start;
    if (promised && stream.size() && held < promised)
        refuse("the image " + stream.getName() + " is cut short: it holds " + std::to_string(held) +
               " bytes and its header promises " + std::to_string(promised));
}

void requireModestSize(Ogre::DataStream& stream)
{
    using namespace InputLimits;
    ImageSize size = {};
    const Claim claim = claimedSize(stream, size);
    if (claim == Claim::UNKNOWN)
        return;
    const std::uint64_t largestEdge = std::max({size.width, size.height, size.depth});
    if (claim == Claim::MODEST && largestEdge <= LARGEST_IMAGE_EDGE &&
        size.width * size.height * size.depth <= LARGEST_IMAGE_PIXELS)
        return;
    Ogre::String claimed = std::to_string(size.width) + " x " + std::to_string(size.height);
    if (size.depth > 1)
        claimed += " x " + std::to_string(size.depth);
    const Ogre::String message = "the image " + stream.getName() + " claims " +
                                 (claim == Claim::TOO_LARGE ? Ogre::String("over 2^30 bytes of") : claimed) +
                                 " pixels; at most " + std::to_string(LARGEST_IMAGE_EDGE) + " a side and " +
                                 std::to_string(LARGEST_IMAGE_PIXELS) + " in all are read";
    refuse(message);
}

// Checks the size, then lets the engine's codec do the work.
class GuardedCodec : public Ogre::Codec
{
public:
    explicit GuardedCodec(Ogre::Codec* codec) : codec(codec) {}

    void decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const override
    {
        noting(*input, [&] {
            requireModestSize(*input);
            requireWholeDds(*input);
            codec->decode(input, output);
        });
    }
    DecodeResult decode(const Ogre::DataStreamPtr& input) const override
    {
        DecodeResult result;
        noting(*input, [&] {
            requireModestSize(*input);
            requireWholeDds(*input);
            result = codec->decode(input);
        });
        return result;
    }

    Ogre::DataStreamPtr encode(const Ogre::Any& input) const override { return codec->encode(input); }
    Ogre::DataStreamPtr encode(const Ogre::MemoryDataStreamPtr& input, const CodecDataPtr& data) const override
    {
        return codec->encode(input, data);
    }
    void encodeToFile(const Ogre::Any& input, const Ogre::String& file) const override
    {
        codec->encodeToFile(input, file);
    }
    void encodeToFile(const Ogre::MemoryDataStreamPtr& input, const Ogre::String& file,
                      const CodecDataPtr& data) const override
    {
        codec->encodeToFile(input, file, data);
    }
    Ogre::String getType() const override     { return codec->getType(); }
    Ogre::String getDataType() const override { return codec->getDataType(); }
    Ogre::String magicNumberToFileExt(const char* magic, size_t bytes) const override
    {
        return codec->magicNumberToFileExt(magic, bytes);
    }

    const Ogre::Codec* guarded() const { return codec; }

private:
    // Runs `decode`, noting why it failed before the failure goes on.
    template <typename Decode>
    static void noting(Ogre::DataStream& input, Decode decode)
    {
        try
        {
            decode();
        }
        catch (const Ogre::Exception& e)
        {
            noteUndecodable(input.getName(), e.getDescription());
            throw;
        }
        catch (const std::exception& e)
        {
            noteUndecodable(input.getName(), e.what());
            throw;
        }
    }

    Ogre::Codec* codec;   // the engine's; its plug-in unregisters and deletes it
};

// Guards made so far. A plug-in shutting down unregisters whatever codec
// stands under its type, so the guard leaves with the codec it guarded.
std::vector<std::unique_ptr<GuardedCodec>> guards;

bool isGuard(const Ogre::Codec* codec)
{
    for (const auto& guard : guards)
        if (guard.get() == codec)
            return true;
    return false;
}
}

void GuardedImages::requireNoneRefused()
{
    {
        std::lock_guard<std::mutex> lock(refusals);
        if (!firstRefused.empty())
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, firstRefused, "GuardedImages");
    }
    Ogre::MaterialPtr material;
    const Ogre::TextureUnitState* unit = nullptr;
    if (!Ogre::MaterialManager::getSingletonPtr() || !firstBlankTexture(material, unit))
        return;
    const Ogre::String image = unit->getTextureName();
    const Ogre::String located = GuardedFiles::locatedFile(image);
    const Ogre::String definedIn = material->getOrigin().empty()
                                       ? Ogre::String()
                                       : ", which " + GuardedFiles::locatedFile(material->getOrigin()) + " defines,";
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                "The texture " + GuardedFiles::quoted(located, 200) + " of the material " +
                    GuardedFiles::quoted(material->getName()) + definedIn + " cannot be loaded: " +
                    whyNotLoaded(image, located),
                "GuardedImages");
}

void GuardedImages::guardImageCodecs()
{
    {
        std::lock_guard<std::mutex> lock(refusals);
        firstRefused.clear();
        undecodable.clear();
    }
    for (const Ogre::String& extension : Ogre::Codec::getExtensions())
    {
        Ogre::Codec* codec = Ogre::Codec::getCodec(extension);
        if (!codec || isGuard(codec))
            continue;
        Ogre::Codec::unregisterCodec(codec);
        guards.push_back(std::make_unique<GuardedCodec>(codec));
        Ogre::Codec::registerCodec(guards.back().get());
    }
}
