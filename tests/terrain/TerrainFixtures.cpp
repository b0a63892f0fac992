/*
 * Writes the terrain test's input files: heightmaps sampled from a height function, two procedural
 * textures, and terrain descriptions built from a key table. Both heightmap writers sample the
 * function at x/(size-1) and y/(size-1), so the first and last samples fall exactly on 0 and 1.
 * Each writer builds the whole picture or byte buffer in memory and writes it once. goodKeys ties
 * the pieces together by naming hills.raw, colour.png and detail.png as the files expected beside
 * the description.
 */
#include "TerrainFixtures.h"

#include <OgreColourValue.h>
#include <OgreImage.h>

#include <cmath>
#include <fstream>
#include <random>
#include <vector>

namespace fixtures
{
// The peak sits at (0.25, 0.3), where the exponent is 0, giving 0.1 + 0.025 + 0.7 = 0.825. Far
// from the peak only the slope is left: at (1, 1) the height is 0.2. All heights stay inside 0..1.
double hill(double u, double v)
{
    const double du = u - 0.25, dv = v - 0.3;
    return 0.1 + 0.1 * u + 0.7 * std::exp(-(du * du + dv * dv) / 0.02);
}

void writeRawHeightmap(const std::string& path, int size, int bytesPerSample, const HeightFunction& height)
{
    // Any bytesPerSample other than 2 is written as one byte per sample with a top of 255.
    const double top = bytesPerSample == 2 ? 65535 : 255;
    std::vector<unsigned char> bytes;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Heights must lie in 0..1 so that the rounded sample fits the chosen width. With size
            // 129, column 64 samples u = 0.5.
            const auto sample = static_cast<unsigned>(std::lround(top * height(x / (size - 1.0), y / (size - 1.0))));
            // The low byte comes first, so 16-bit samples are little-endian. For example, 0.825 *
            // 65535 rounds to 54066 (0xD332), which is written as 0x32 and then 0xD3.
            bytes.push_back(static_cast<unsigned char>(sample & 0xff));
            if (bytesPerSample == 2)
                bytes.push_back(static_cast<unsigned char>(sample >> 8));
        }
    // The stream is a temporary, so the file is closed as soon as this statement ends.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

void writeImageHeightmap(const std::string& path, int size, const HeightFunction& height)
{
    Ogre::Image image(Ogre::PF_L8, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            *image.getData(x, y) = static_cast<Ogre::uchar>(std::lround(255 * height(x / (size - 1.0), y / (size - 1.0))));
    image.save(path);
}

void writeColourTexture(const std::string& path, int size)
{
    Ogre::Image image(Ogre::PF_BYTE_RGB, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // t runs from 0 at the top left to (2·size-2)/(2·size) at the bottom right, just under
            // 1.
            const float t = static_cast<float>(x + y) / (2 * size);
            Ogre::ColourValue colour(0.25f + 0.35f * t, 0.55f - 0.2f * t, 0.15f);
            // The red mark covers the top-left eighth on each axis, for example 16 x 16 pixels on
            // a 128 canvas. Below size 8 the bound is 0 and no mark is drawn.
            if (x < size / 8 && y < size / 8)
                colour = Ogre::ColourValue(0.9f, 0.1f, 0.1f);
            image.setColourAt(colour, x, y, 0);
        }
    image.save(path);
}

void writeDetailTexture(const std::string& path, int size)
{
    // The fixed seed makes repeated runs with the same standard library produce the same speckles.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> grey(0.35f, 0.65f);
    Ogre::Image image(Ogre::PF_BYTE_RGB, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float g = grey(random);
            image.setColourAt(Ogre::ColourValue(g, g, g), x, y, 0);
        }
    image.save(path);
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string describe(const Keys& keys)
{
    // The first line starts with '#', and every key follows as its own line.
    std::string text = "# made by the terrain tests\n";
    for (const auto& key : keys)
        text += key.first + "=" + key.second + "\n";
    return text;
}

Keys goodKeys()
{
    // 129 samples with 33-sample tiles give 4 tiles a side, since 128 / 32 = 4. 2000 units over
    // 128 gaps puts one sample every 15.625 units.
    return {
        {"Heightmap.image", "hills.raw"},
        {"Heightmap.raw.size", "129"},
        {"Heightmap.raw.bpp", "2"},
        {"PageSize", "129"},
        {"TileSize", "33"},
        {"PageWorldX", "2000"},
        {"PageWorldZ", "2000"},
        {"MaxHeight", "400"},
        {"WorldTexture", "colour.png"},
        {"DetailTexture", "detail.png"},
        {"DetailTile", "3"},
        {"MaxPixelError", "4"},
    };
}
}
