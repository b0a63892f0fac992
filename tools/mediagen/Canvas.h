#ifndef MEDIAGEN_CANVAS_H
#define MEDIAGEN_CANVAS_H

#include <OgreColourValue.h>
#include <OgreImage.h>

#include <string>
#include <vector>

namespace mediagen
{
    // A picture being painted in floating point; written out as 8-bit PNG
    // through the engine's image codecs.
    class Canvas
    {
    public:
        Canvas(int width, int height, const Ogre::ColourValue& fill = Ogre::ColourValue::Black);

        int width() const { return w; }
        int height() const { return h; }

        Ogre::ColourValue&       at(int x, int y)       { return pixels[static_cast<size_t>(y) * w + x]; }
        const Ogre::ColourValue& at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }

        // Mixes `colour` over the pixel by `coverage` (0 keeps it, 1 replaces
        // it); pixels outside the canvas are ignored.
        void blend(int x, int y, const Ogre::ColourValue& colour, float coverage);
        void fillRect(int x0, int y0, int x1, int y1, const Ogre::ColourValue& colour, float coverage = 1.0f);

        // How lettering is turned on the canvas: a hull's texture often
        // runs along its length, so names on its flanks are painted sideways.
        enum class Turn
        {
            none,          // reads left to right
            clockwise,     // reads top to bottom, letter tops to the right
            anticlockwise, // reads bottom to top, letter tops to the left
        };

        // Block letters from a small built-in font (digits, '-' and the
        // capitals the markings use), `scale` pixels per font cell, from
        // the top left corner (x, y) of the lettering's box.
        void text(int x, int y, const std::string& s, int scale, const Ogre::ColourValue& colour,
                  Turn turn = Turn::none);

        // Writes RGB, or RGBA with `withAlpha`, in the format the extension names.
        void save(const std::string& path, bool withAlpha = false) const;

        // DDS files: uncompressed, in the order of bytes the renderer keeps
        // (blue, green, red, then alpha or a spare byte), so that loading
        // one is a copy, where a PNG takes a noticeable part of the start-up
        // to decode.
        enum class Mipmaps { none, all };   // all: halved down to 1 x 1
        // A picture; with mipmaps for a texture drawn small, which a software
        // renderer would otherwise make at load time, compiling shaders of
        // its own to do it.
        void saveDds(const std::string& path, Mipmaps mipmaps, bool withAlpha = false) const;
        // Six square faces of one size as a cube map, without mipmaps, in
        // the engine's order of faces: +x, -x, +y, -y, +z, -z.
        static void saveDdsCubeMap(const std::string& path, const std::vector<Canvas>& faces);

    private:
        // The picture into `out`, row by row, 8 bits a channel; `order`
        // names each pixel's bytes: R, G, B, A, or X for a spare byte.
        void writeTo(Ogre::uchar* out, const std::string& order) const;

        int w;                                  // width in pixels
        int h;                                  // height in pixels
        std::vector<Ogre::ColourValue> pixels;  // row by row, top row first
    };
}

#endif
