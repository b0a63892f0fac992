/*
 * A floating-point canvas that gets painted and then written out as PNG or DDS. All painting goes
 * through blend, which clips to the canvas and mixes colours; fillRect and text are built on it,
 * and text draws from a built-in glyph table found by findGlyph. On output, writeTo turns the
 * floats into 8-bit channels in the requested byte order. save then hands the image to the
 * engine's codecs, while saveDds and saveDdsCubeMap fill an engine image and pass it to the local
 * DDS writer.
 */
#include "Canvas.h"

#include "Noise.h"

#include <OgreException.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace mediagen
{

namespace
{
    // 5x7 glyphs, one row per byte, bit 4 the leftmost column.
    struct Glyph
    {
        char          letter;
        // Only the low five bits of each row are read, and the rows run from top to bottom.
        std::uint8_t  rows[7];
    };

    // Characters missing from this table produce no pixels in text, but still take up their
    // letter's width.
    const Glyph glyphs[] = {
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
        {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
        {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
        {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
        {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
        {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
        {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    };

    // An uncompressed DDS file of a 32-bit image: its mipmaps and faces
    // follow the header as the image holds them. Written here because the
    // engine's writer leaves two words of the header unset, and every build
    // must write the same bytes.
    void writeDds(const Ogre::Image& image, const std::string& path)
    {
        const std::uint32_t CAPS = 0x1, HEIGHT = 0x2, WIDTH = 0x4, PITCH = 0x8, PIXEL_FORMAT = 0x1000,
                            MIPMAP_COUNT = 0x20000;                          // the header's fields in use
        const std::uint32_t RGB = 0x40, ALPHA_PIXELS = 0x1;                  // the pixel format's
        const std::uint32_t COMPLEX = 0x8, TEXTURE = 0x1000, MIPMAP = 0x400000,
                            CUBE_MAP_ALL_FACES = 0xFE00;                     // what the file holds
        // Only an image with exactly six faces is marked as a cube map; any other face count is
        // written as a plain texture.
        const bool cube = image.getNumFaces() == 6;
        const bool mipmapped = image.getNumMipmaps() > 0;
        Ogre::uint64 masks[4];
        Ogre::PixelUtil::getBitMasks(image.getFormat(), masks);

        // The header is 32 words: the four-byte magic plus a 124-byte header. Every word not set
        // below stays zero.
        std::uint32_t header[32] = {};
        std::memcpy(header, "DDS ", 4);
        header[1] = 124;                                   // the header's size, after the magic
        header[2] = CAPS | HEIGHT | WIDTH | PITCH | PIXEL_FORMAT | (mipmapped ? MIPMAP_COUNT : 0);
        header[3] = image.getHeight();
        header[4] = image.getWidth();
        // The pitch assumes 4 bytes per pixel, which holds for the 32-bit formats the callers
        // create.
        header[5] = image.getWidth() * 4;                  // bytes a row
        // The count includes the full-size level, so an 8 x 4 picture with all levels records 4.
        header[7] = image.getNumMipmaps() + 1;
        header[19] = 32;                                   // the pixel format's size
        // The alpha flag follows from the alpha mask, which is zero for X8R8G8B8 and non-zero for
        // A8R8G8B8.
        header[20] = RGB | (masks[3] ? ALPHA_PIXELS : 0);
        header[22] = 32;                                   // bits a pixel
        for (int i = 0; i < 4; ++i)
            header[23 + i] = static_cast<std::uint32_t>(masks[i]);
        header[27] = TEXTURE | (mipmapped ? COMPLEX | MIPMAP : 0) | (cube ? COMPLEX : 0);
        header[28] = cube ? CUBE_MAP_ALL_FACES : 0;

        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(image.getData()), static_cast<std::streamsize>(image.getSize()));
        // The check runs once, after both writes, so a failure in either one throws.
        if (!out)
            OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "cannot write " + path, "writeDds");
    }

    // This is a linear search over the table and returns null for any character it lacks.
    const Glyph* findGlyph(char c)
    {
        for (const Glyph& g : glyphs)
            if (g.letter == c)
                return &g;
        return nullptr;
    }
}

// The pixel count is multiplied in size_t, not int.
Canvas::Canvas(int width, int height, const Ogre::ColourValue& fill)
    : w(width), h(height), pixels(static_cast<size_t>(width) * height, fill)
{
}

void Canvas::blend(int x, int y, const Ogre::ColourValue& colour, float coverage)
{
    // Pixels off the canvas are dropped silently, so shapes may extend past the edges.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    Ogre::ColourValue& p = at(x, y);
    // This is a linear mix on all four channels, alpha included. For example, p = 0.2, colour = 1
    // and coverage = 0.25 give 0.2 + 0.8 * 0.25 = 0.4.
    p = p + (colour - p) * coverage;
}

// The ranges are half-open, [x0, x1) by [y0, y1), and are empty when x1 <= x0 or y1 <= y0.
void Canvas::fillRect(int x0, int y0, int x1, int y1, const Ogre::ColourValue& colour, float coverage)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            blend(x, y, colour, coverage);
}

void Canvas::text(int x, int y, const std::string& s, int scale, const Ogre::ColourValue& colour,
                  Turn turn)
{
    // For example, "AB" gives 2 * 6 - 1 = 11 cells, which is two 5-cell letters plus the gap
    // between them.
    const int length = static_cast<int>(s.size()) * 6 - 1;  // in font cells, one blank column between letters
    int cursor = 0;
    for (char c : s)
    {
        const Glyph* g = findGlyph(c);
        if (g)
        {
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                {
                    // Column 0 tests 0x10 and column 4 tests 0x01.
                    if (!(g->rows[row] & (0x10 >> col)))
                        continue;
                    const int along = cursor + col;  // cell position along the line of text
                    int cellX = along, cellY = row;
                    if (turn == Turn::clockwise)
                    {
                        // A glyph's row 0 lands at cellX 6, so the tops of the letters face right,
                        // and the text runs downward from y.
                        cellX = 6 - row;
                        cellY = along;
                    }
                    else if (turn == Turn::anticlockwise)
                    {
                        cellX = row;
                        // The line is reversed along y, so the first letter ends up at the bottom.
                        // In "AB", cell 0 of 'A' lands at cellY 10.
                        cellY = length - 1 - along;
                    }
                    const int px = x + cellX * scale;
                    const int py = y + cellY * scale;
                    fillRect(px, py, px + scale, py + scale, colour);
                }
        }
        // The cursor advances even for characters without a glyph, which leaves them blank.
        cursor += 6;
    }
}

void Canvas::save(const std::string& path, bool withAlpha) const
{
    // The picture is converted into a new engine image in the matching byte order and then saved.
    Ogre::Image image(withAlpha ? Ogre::PF_BYTE_RGBA : Ogre::PF_BYTE_RGB, w, h);
    writeTo(image.getData(), withAlpha ? "RGBA" : "RGB");
    image.save(path);
}

void Canvas::saveDds(const std::string& path, Mipmaps mipmaps, bool withAlpha) const
{
    Ogre::uint32 levels = 0;
    // Halving continues until both sides reach 1. For 8 x 4 the sizes are 4 x 2, 2 x 1 and 1 x 1,
    // so levels = 3. With Mipmaps::none, levels stays 0.
    while (mipmaps == Mipmaps::all && std::max(w >> levels, h >> levels) > 1)
        ++levels;
    Ogre::Image image;
    image.create(withAlpha ? Ogre::PF_A8R8G8B8 : Ogre::PF_X8R8G8B8, w, h, 1, 1, levels);
    // writeTo fills w·h pixels from the start of the buffer, which is the full-size level. The
    // smaller levels are then derived from it below.
    writeTo(image.getData(), withAlpha ? "BGRA" : "BGRX");
    // Halving with a bilinear filter averages each 2 x 2 block.
    for (Ogre::uint32 level = 1; level <= levels; ++level)
        Ogre::Image::scale(image.getPixelBox(0, level - 1), image.getPixelBox(0, level), Ogre::Image::FILTER_BILINEAR);
    writeDds(image, path);
}

void Canvas::saveDdsCubeMap(const std::string& path, const std::vector<Canvas>& faces)
{
    // An empty list gives size 0 and is then rejected by the count check.
    const int size = faces.empty() ? 0 : faces.front().w;
    const bool oneSize = std::all_of(faces.begin(), faces.end(),
                                     [&](const Canvas& face) { return face.w == size && face.h == size; });
    if (faces.size() != 6 || !oneSize)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "not six square faces of one size: " + path,
                    "Canvas::saveDdsCubeMap");
    Ogre::Image image;
    image.create(Ogre::PF_X8R8G8B8, size, size, 1, 6, 0);
    for (size_t face = 0; face < 6; ++face)
        faces[face].writeTo(static_cast<Ogre::uchar*>(image.getPixelBox(face, 0).data), "BGRX");
    writeDds(image, path);
}

void Canvas::writeTo(Ogre::uchar* out, const std::string& order) const
{
    // Pixels are written in storage order, so rows come top to bottom and `out` must have room for
    // w·h·order.size() bytes.
    for (const Ogre::ColourValue& p : pixels)
        for (char channel : order)
        {
            // 'X', or any letter not listed, is written as 1.0 and therefore 255. Values are
            // clamped first, so 0.5 becomes lround(127.5) = 128.
            const float value = channel == 'R' ? p.r : channel == 'G' ? p.g : channel == 'B' ? p.b
                              : channel == 'A' ? p.a : 1.0f;
            *out++ = static_cast<Ogre::uchar>(std::lround(clamp01(value) * 255.0f));
        }
}

}
