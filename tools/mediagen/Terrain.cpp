#include "Generators.h"

#include "Canvas.h"
#include "FlightTuning.h"
#include "Noise.h"
#include "TerrainDescription.h"
#include "TerrainPreparedData.h"
#include "TerrainShading.h"

#include <OgreException.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreVector.h>
#include <Terrain/OgreTerrain.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace mediagen
{

namespace
{
    using Ogre::ColourValue;
    using Ogre::Vector3;

    // The terrain's size and scale, as terrain.cfg states them.
    const int   tileSize      = 65;      // vertices along each side of one tile
    const float worldSize     = 5000.0f; // units along each side, centred on the origin
    const float maxHeight     = 700.0f;  // units at the heightmap's full value
    const int   detailTile    = 4;       // detail texture repeats across one tile
    const int   maxPixelError = 10;      // screen pixels a coarser level may be off; the ridges
                                         // still show on screen

    const int   textureSize   = 1024;    // world texture, drawn over the whole terrain
    const int   smallestPreparedPage = 1025;  // vertices a side from which prepared data pays
    const int   detailSize    = 256;     // detail texture, tiled

    const std::uint32_t shapeSeed = 4211;
    const std::uint32_t paintSeed = 4307;

    // The light of the sky box's low sun, for a mild relief shading.
    const Vector3 sunDirection = Vector3(-0.40f, 0.45f, 0.91f).normalisedCopy();

    ColourValue mix(const ColourValue& a, const ColourValue& b, float t)
    {
        return a + (b - a) * t;
    }

    // Distance from the open lowland: a basin around the origin, where the
    // ship starts, and a winding valley that runs through it along Z.
    float distanceFromLowland(float x, float z)
    {
        const float course = 260.0f * (std::sin(z / 780.0f + 0.6f) - std::sin(0.6f))
                           + 90.0f * std::sin(z / 310.0f);
        const float valley = std::fabs(x - course);
        const float basin = 0.8f * std::sqrt(x * x + z * z);
        const float edgeWobble = 110.0f * fractalNoise(x / 700.0f, z / 700.0f, 3, shapeSeed + 1u);
        return std::max(0.0f, std::min(valley, basin) + edgeWobble);
    }

    // Height above the terrain's base at a world position, in units.
    float heightAt(float x, float z)
    {
        const float open = distanceFromLowland(x, z);

        const float floor = 15.0f + 7.0f * fractalNoise(x / 300.0f, z / 300.0f, 3, shapeSeed + 2u);
        // Low rolling mounds on the valley floor, clear of the start.
        const float mounds = 40.0f * std::max(0.0f, fractalNoise(x / 240.0f, z / 240.0f, 3, shapeSeed + 6u))
                           * smoothstep(260.0f, 520.0f, std::sqrt(x * x + z * z));
        const float hills = (0.55f + 0.45f * fractalNoise(x / 520.0f, z / 520.0f, 5, shapeSeed + 3u))
                          * 190.0f * smoothstep(160.0f, 750.0f, open);
        const float ridges = std::pow(ridgedNoise(x / 1150.0f + 3.1f, z / 1150.0f - 1.7f, 6, shapeSeed + 4u), 1.4f);
        const float mountains = ridges * 620.0f * smoothstep(450.0f, 1500.0f, open);
        // The edges of the world rise, so the terrain's border hides behind peaks.
        const float border = std::max(std::fabs(x), std::fabs(z));
        const float rim = 240.0f * smoothstep(1750.0f, 2450.0f, border)
                        * (0.7f + 0.3f * fractalNoise(x / 400.0f, z / 400.0f, 2, shapeSeed + 5u));

        return std::min(maxHeight - 1.0f, std::max(0.0f, floor + mounds + hills + mountains + rim));
    }

    // World position of a point given as a fraction [0, 1] across the
    // terrain, first row and column at the negative ends of X and Z.
    float worldCoordinate(float fraction)
    {
        return (fraction - 0.5f) * worldSize;
    }

    // Writes the heightmap; returns its heights in units, as the terrain
    // reads them back, row by row from -Z.
    std::vector<float> writeHeightmap(const std::string& path, int heightmapSize)
    {
        std::vector<float> heights;
        heights.reserve(static_cast<size_t>(heightmapSize) * heightmapSize);
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<size_t>(heightmapSize) * heightmapSize * 2);
        for (int row = 0; row < heightmapSize; ++row)
            for (int col = 0; col < heightmapSize; ++col)
            {
                const float x = worldCoordinate(col / float(heightmapSize - 1));
                const float z = worldCoordinate(row / float(heightmapSize - 1));
                const long value = std::lround(heightAt(x, z) / maxHeight * 65535.0f);
                const auto sample = static_cast<std::uint16_t>(std::min(65535L, std::max(0L, value)));
                heights.push_back(sample * (maxHeight / 65535.0f));
                // 16-bit little-endian, whatever the machine's byte order.
                bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
            }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "cannot write " + path, "writeHeightmap");
        return heights;
    }

    // The scene's light on the ground at each vertex of the heightmap: the
    // ambient light and the lamp, on normals from the slopes between each
    // vertex's neighbours, as the terrain would light its finest level.
    std::vector<ColourValue> vertexLight(const std::vector<float>& heights, int size)
    {
        const float spacing = worldSize / (size - 1);
        auto height = [&](int x, int row) { return heights[static_cast<size_t>(row) * size + x]; };
        std::vector<ColourValue> light(heights.size());
        for (int row = 0; row < size; ++row)
        {
            const int above = std::max(row - 1, 0), below = std::min(row + 1, size - 1);
            for (int x = 0; x < size; ++x)
            {
                const int left = std::max(x - 1, 0), right = std::min(x + 1, size - 1);
                const float slopeX = (height(right, row) - height(left, row)) / (spacing * (right - left));
                const float slopeZ = (height(x, below) - height(x, above)) / (spacing * (below - above));
                const Vector3 normal = Vector3(-slopeX, 1, -slopeZ).normalisedCopy();
                const Vector3 position(worldCoordinate(x / float(size - 1)), height(x, row),
                                       worldCoordinate(row / float(size - 1)));
                const Vector3 toLamp = (FlightTuning::lampPosition - position).normalisedCopy();
                light[static_cast<size_t>(row) * size + x] =
                    FlightTuning::ambientLight + FlightTuning::lampDiffuse * std::max(0.0f, normal.dotProduct(toLamp));
            }
        }
        return light;
    }

    // The vertices' light at a point given as fractions [0, 1] across the
    // terrain, blended between the four vertices around it.
    ColourValue lightAt(const std::vector<ColourValue>& light, int size, float u, float v)
    {
        const float gx = u * (size - 1), gz = v * (size - 1);
        const int x0 = std::min(static_cast<int>(gx), size - 2), z0 = std::min(static_cast<int>(gz), size - 2);
        const float fx = gx - x0, fz = gz - z0;
        auto at = [&](int x, int z) { return light[static_cast<size_t>(z) * size + x]; };
        return mix(mix(at(x0, z0), at(x0 + 1, z0), fx), mix(at(x0, z0 + 1), at(x0 + 1, z0 + 1), fx), fz);
    }

    // Grass in the lowland, bare earth and rock on steep or high ground,
    // snow on the peaks; a little relief shading from the low sun.
    ColourValue groundColour(float x, float z, float height, const Vector3& normal)
    {
        const float slope = 1.0f - normal.y;
        const float patches = fractalNoise(x / 180.0f, z / 180.0f, 4, paintSeed + 1u);
        const float fine = fractalNoise(x / 25.0f, z / 25.0f, 3, paintSeed + 2u);

        const ColourValue lushGrass(0.27f, 0.43f, 0.15f);
        const ColourValue dryGrass(0.47f, 0.50f, 0.24f);
        const ColourValue earth(0.47f, 0.40f, 0.29f);
        const ColourValue darkRock(0.36f, 0.34f, 0.32f);
        const ColourValue paleRock(0.56f, 0.54f, 0.50f);
        const ColourValue snow(0.94f, 0.95f, 0.98f);

        const ColourValue woodland(0.15f, 0.27f, 0.10f);

        ColourValue grass = mix(lushGrass, dryGrass, clamp01(0.45f + 0.9f * patches + height / 900.0f));
        ColourValue colour = grass;

        // Dark stands of trees on the lower slopes.
        const float woods = fractalNoise(x / 140.0f + 9.0f, z / 140.0f, 4, paintSeed + 3u);
        const float woodAmount = smoothstep(0.15f, 0.35f, woods) * smoothstep(30.0f, 60.0f, height)
                               * (1.0f - smoothstep(280.0f, 360.0f, height)) * (1.0f - smoothstep(0.2f, 0.3f, slope));
        colour = mix(colour, woodland, woodAmount * 0.85f);

        const float earthAmount = smoothstep(0.10f, 0.22f, slope + 0.05f * fine) * (1.0f - smoothstep(0.35f, 0.5f, slope));
        colour = mix(colour, earth, earthAmount * 0.8f);

        const float rockLine = 330.0f + 60.0f * patches;
        const float rockAmount = std::max(smoothstep(0.22f, 0.36f, slope + 0.08f * fine),
                                          smoothstep(rockLine, rockLine + 80.0f, height) * 0.85f);
        const ColourValue rock = mix(darkRock, paleRock, clamp01(0.5f + 0.8f * fine + 0.3f * patches));
        colour = mix(colour, rock, rockAmount);

        const float snowLine = 470.0f + 50.0f * patches;
        const float snowAmount = smoothstep(snowLine, snowLine + 50.0f, height + 25.0f * fine)
                               * (1.0f - smoothstep(0.35f, 0.6f, slope));
        colour = mix(colour, snow, snowAmount);

        const float light = std::max(0.0f, normal.dotProduct(sunDirection));
        colour = colour * (0.80f + 0.28f * light) * (0.96f + 0.06f * fine);
        colour.a = 1.0f;
        colour.saturate();
        return colour;
    }

    // The ground's colours lit by the scene (the lamp never moves), so that
    // the terrain's shading does not depend on its level of detail. Lit
    // colours can be brighter than white: the texels hold them divided by
    // the scale returned.
    float writeWorldTexture(const std::string& path, const std::vector<ColourValue>& light, int lightSize)
    {
        // Heights on the texel corners; texel colours from their centres.
        const int n = textureSize + 1;
        const float step = worldSize / textureSize;
        std::vector<float> heights(static_cast<size_t>(n) * n);
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < n; ++col)
                heights[static_cast<size_t>(row) * n + col] =
                    heightAt(worldCoordinate(col / float(textureSize)), worldCoordinate(row / float(textureSize)));

        Canvas canvas(textureSize, textureSize);
        float brightest = 0.0f;
        for (int row = 0; row < textureSize; ++row)
            for (int col = 0; col < textureSize; ++col)
            {
                const float h00 = heights[static_cast<size_t>(row) * n + col];
                const float h10 = heights[static_cast<size_t>(row) * n + col + 1];
                const float h01 = heights[static_cast<size_t>(row + 1) * n + col];
                const float h11 = heights[static_cast<size_t>(row + 1) * n + col + 1];
                const float dx = ((h10 - h00) + (h11 - h01)) * 0.5f / step;
                const float dz = ((h01 - h00) + (h11 - h10)) * 0.5f / step;
                const Vector3 normal = Vector3(-dx, 1.0f, -dz).normalisedCopy();
                const float x = worldCoordinate((col + 0.5f) / textureSize);
                const float z = worldCoordinate((row + 0.5f) / textureSize);
                const ColourValue lit = groundColour(x, z, (h00 + h10 + h01 + h11) * 0.25f, normal)
                                      * lightAt(light, lightSize, (col + 0.5f) / textureSize, (row + 0.5f) / textureSize);
                canvas.at(col, row) = lit;
                brightest = std::max({brightest, lit.r, lit.g, lit.b});
            }

        // In steps of 1/20, so that the description states it exactly.
        const float scale = std::max(1.0f, std::ceil(brightest * 20.0f) / 20.0f);
        for (int row = 0; row < textureSize; ++row)
            for (int col = 0; col < textureSize; ++col)
            {
                ColourValue& texel = canvas.at(col, row);
                texel = texel / scale;
                texel.a = 1.0f;
            }
        canvas.saveDds(path, Canvas::Mipmaps::none);
        return scale;
    }

    // A light grey grain that tiles seamlessly; it multiplies the world
    // texture close to the camera, so its mean stays near white.
    void writeDetailTexture(const std::string& path)
    {
        const int period = 8;
        Canvas canvas(detailSize, detailSize);
        for (int y = 0; y < detailSize; ++y)
            for (int x = 0; x < detailSize; ++x)
            {
                const float u = x * float(period) / detailSize;
                const float v = y * float(period) / detailSize;
                const float grain = fractalNoise(u, v, 5, paintSeed + 11u, 0.6f, period);
                const float blades = fractalNoise(u * 4.0f, v * 1.0f, 2, paintSeed + 12u, 0.5f, period);
                const float value = 0.80f + 0.20f * grain + 0.07f * blades;
                canvas.at(x, y) = ColourValue(value, value * 1.01f, value * 0.97f);
            }
        canvas.save(path);
    }

    void writeDescription(const std::string& path, int heightmapSize, float textureScale)
    {
        std::ofstream out(path);
        out << "# The flight demo's terrain, written by mediagen: a 16-bit little-endian\n"
               "# heightmap centred on the world origin, a world texture draped over the\n"
               "# whole page and a detail texture tiled on top of it. The world texture\n"
               "# holds the scene's light (1/WorldTextureScale of it), so the terrain\n"
               "# is not lit again.\n"
            << "WorldTexture=terrain_texture.dds\n"
            << "DetailTexture=terrain_detail.png\n"
            << "DetailTile=" << detailTile << "\n"
            << "PageSource=Heightmap\n"
            << "Heightmap.image=terrain_height.raw\n"
            << "Heightmap.raw.size=" << heightmapSize << "\n"
            << "Heightmap.raw.bpp=2\n"
            << "PageSize=" << heightmapSize << "\n"
            << "TileSize=" << tileSize << "\n"
            << "MaxPixelError=" << maxPixelError << "\n"
            << "PageWorldX=" << worldSize << "\n"
            << "PageWorldZ=" << worldSize << "\n"
            << "MaxHeight=" << maxHeight << "\n"
            << "VertexNormals=no\n"
            << "WorldTextureScale=" << textureScale << "\n";
        if (!out)
            OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "cannot write " + path, "writeDescription");
    }
}

void writeTerrain(const std::string& folder, int pageSize)
{
    if (pageSize < tileSize || ((pageSize - 1) & (pageSize - 2)) != 0)
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    "a terrain needs 2^n+1 vertices a side, at least " + std::to_string(tileSize), "writeTerrain");
    std::vector<float> heights = writeHeightmap(folder + "/terrain_height.raw", pageSize);
    const float textureScale = writeWorldTexture(folder + "/terrain_texture.dds", vertexLight(heights, pageSize),
                                                 pageSize);
    heights = std::vector<float>();
    writeDescription(folder + "/terrain.cfg", pageSize, textureScale);
    writeDetailTexture(folder + "/terrain_detail.png");
    // A small page is derived from its heights quicker than its prepared
    // data is read back, and with less memory held at the peak.
    if (pageSize >= smallestPreparedPage)
        writePreparedTerrain(folder + "/terrain.cfg");
    else
        std::filesystem::remove(folder + "/terrain_height.prepared");
}

// Prepares the terrain as the terrain plug-in would at start, from the
// files written, and saves what the Terrain component derived.
void writePreparedTerrain(const std::string& description)
{
    const std::string folder = description.substr(0, description.find_last_of('/'));
    const std::string group = "mediagen/terrain";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(group, false);
    groups.addResourceLocation(folder, "FileSystem", group);

    const std::string name = description.substr(folder.size() + 1);
    const TerrainDescription d = TerrainDescription::read(groups.openResource(name, group));
    std::vector<float> heights = d.readHeights();

    auto shading = std::make_shared<TerrainShading>();
    auto options = std::make_unique<Ogre::TerrainGlobalOptions>();
    options->setDefaultMaterialGenerator(shading);
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    {
        Ogre::Terrain terrain(scene);
        Ogre::Terrain::ImportData import = TerrainPreparedData::importData(d, heights,
                                                                           shading->getLayerDeclaration());
        terrain.prepare(import);
        const std::string bytes = TerrainPreparedData::save(terrain, d, heights);
        const std::string path = folder + "/" + TerrainPreparedData::fileNameFor(d);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "cannot write " + path, "writePreparedTerrain");

        // Read back as the plug-in will: a file it would refuse is no use.
        Ogre::Terrain check(scene);
        Ogre::DataStreamPtr contents;
        Ogre::String whyNot;
        if (!TerrainPreparedData::load(check, Ogre::Root::openFileStream(path), d,
                                       heights, shading->getLayerDeclaration(), contents, whyNot))
            OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, path + " " + whyNot, "writePreparedTerrain");
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
    groups.destroyResourceGroup(group);
}

}
