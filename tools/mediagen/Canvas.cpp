#include "Canvas.h"

#include "Noise.h"

#include <OgreImage.h>

#include <cmath>
#include <cstdint>

namespace mediagen
{

namespace
{
    // 5x7 glyphs, one row per byte, bit 4 the leftmost column.
    struct Glyph
    {
        char          letter;
        std::uint8_t  rows[7];
    };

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

    const Glyph* findGlyph(char c)
    {
        for (const Glyph& g : glyphs)
            if (g.letter == c)
                return &g;
        return nullptr;
    }
}

Canvas::Canvas(int width, int height, const Ogre::ColourValue& fill)
    : w(width), h(height), pixels(static_cast<size_t>(width) * height, fill)
{
}

void Canvas::blend(int x, int y, const Ogre::ColourValue& colour, float coverage)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    Ogre::ColourValue& p = at(x, y);
    p = p + (colour - p) * coverage;
}

void Canvas::fillRect(int x0, int y0, int x1, int y1, const Ogre::ColourValue& colour, float coverage)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            blend(x, y, colour, coverage);
}

void Canvas::text(int x, int y, const std::string& s, int scale, const Ogre::ColourValue& colour,
                  Turn turn)
{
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
                    if (!(g->rows[row] & (0x10 >> col)))
                        continue;
                    const int along = cursor + col;  // cell position along the line of text
                    int cellX = along, cellY = row;
                    if (turn == Turn::clockwise)
                    {
                        cellX = 6 - row;
                        cellY = along;
                    }
                    else if (turn == Turn::anticlockwise)
                    {
                        cellX = row;
                        cellY = length - 1 - along;
                    }
                    const int px = x + cellX * scale;
                    const int py = y + cellY * scale;
                    fillRect(px, py, px + scale, py + scale, colour);
                }
        }
        cursor += 6;
    }
}

void Canvas::save(const std::string& path, bool withAlpha) const
{
    const int channels = withAlpha ? 4 : 3;
    Ogre::Image image(withAlpha ? Ogre::PF_BYTE_RGBA : Ogre::PF_BYTE_RGB, w, h);
    Ogre::uchar* out = image.getData();
    for (const Ogre::ColourValue& p : pixels)
    {
        const float c[4] = {p.r, p.g, p.b, p.a};
        for (int i = 0; i < channels; ++i)
            *out++ = static_cast<Ogre::uchar>(std::lround(clamp01(c[i]) * 255.0f));
    }
    image.save(path);
}

}
