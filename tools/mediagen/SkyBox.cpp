#include "Generators.h"

#include "Canvas.h"
#include "Noise.h"

#include <OgreVector.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mediagen
{

namespace
{
    using Ogre::ColourValue;
    using Ogre::Vector3;

    // How the engine's sky box lays each face image on its cube: the face's
    // centre direction, and the directions that the image's rightward and
    // upward axes point to, as seen from inside the box. In the order of
    // a cube map's faces.
    struct Face
    {
        Vector3     middle;  // direction through the image centre
        Vector3     right;   // direction of increasing image x
        Vector3     up;      // direction of decreasing image y
    };

    const Face faces[] = {
        {Vector3( 1, 0, 0), Vector3( 0, 0, 1), Vector3(0, 1, 0)},   // right
        {Vector3(-1, 0, 0), Vector3( 0, 0,-1), Vector3(0, 1, 0)},   // left
        {Vector3( 0, 1, 0), Vector3( 1, 0, 0), Vector3(0, 0, 1)},   // up
        {Vector3( 0,-1, 0), Vector3( 1, 0, 0), Vector3(0, 0,-1)},   // down
        {Vector3( 0, 0,-1), Vector3( 1, 0, 0), Vector3(0, 1, 0)},   // front
        {Vector3( 0, 0, 1), Vector3(-1, 0, 0), Vector3(0, 1, 0)},   // back
    };

    const std::uint32_t cloudSeed = 7001;

    // A low morning sun ahead and to the right of a ship that starts
    // flying along +Z (the ship's right is -X).
    const Vector3 sunDirection = Vector3(-0.40f, 0.085f, 0.91f).normalisedCopy();

    ColourValue mix(const ColourValue& a, const ColourValue& b, float t)
    {
        return a + (b - a) * t;
    }

    // The sky seen along one direction. Every face samples this one
    // function, so neighbouring faces agree along their shared edges.
    ColourValue skyColour(const Vector3& d)
    {
        const float elevation = d.y;
        const float towardSun = std::max(0.0f, d.dotProduct(sunDirection));
        const float flatTowardSun = std::max(0.0f,
            Vector3(d.x, 0, d.z).normalisedCopy().dotProduct(Vector3(sunDirection.x, 0, sunDirection.z).normalisedCopy()));

        // Gradient from a pale, sun-warmed horizon to a clear blue zenith.
        const ColourValue zenith(0.28f, 0.48f, 0.80f);
        const ColourValue paleHorizon(0.80f, 0.86f, 0.92f);
        const ColourValue warmHorizon(1.00f, 0.82f, 0.62f);
        const ColourValue horizon = mix(paleHorizon, warmHorizon, std::pow(flatTowardSun, 4.0f) * 0.85f);

        ColourValue sky;
        if (elevation >= 0.0f)
        {
            const float warmBand = std::pow(flatTowardSun, 3.0f) * 0.6f;
            const float t = std::pow(elevation, 0.5f - 0.25f * warmBand);
            sky = mix(horizon, zenith, t);
        }
        else
        {
            // Below the horizon only haze shows between distant mountains.
            const ColourValue haze(0.72f, 0.76f, 0.78f);
            const ColourValue low(0.50f, 0.55f, 0.57f);
            sky = mix(mix(horizon, haze, smoothstep(0.0f, 0.05f, -elevation)), low,
                      smoothstep(0.05f, 0.6f, -elevation));
        }

        // Soft clouds on a flat layer overhead, thinning towards the horizon.
        if (elevation > 0.0f)
        {
            const float px = d.x / (elevation + 0.12f);
            const float pz = d.z / (elevation + 0.12f);
            const float n = fractalNoise(px * 1.1f + 13.0f, pz * 1.1f - 7.0f, 6, cloudSeed, 0.55f);
            const float streak = fractalNoise(px * 0.35f, pz * 1.4f, 3, cloudSeed + 17u);
            float cover = smoothstep(0.02f, 0.42f, n + 0.25f * streak);
            cover *= smoothstep(0.0f, 0.10f, elevation) * 0.9f;
            const float thickness = smoothstep(0.25f, 0.75f, n);
            ColourValue cloud = mix(ColourValue(0.98f, 0.97f, 0.96f), ColourValue(0.72f, 0.74f, 0.80f),
                                    thickness * 0.55f);
            cloud = mix(cloud, ColourValue(1.0f, 0.78f, 0.60f), std::pow(towardSun, 6.0f) * 0.55f);
            sky = mix(sky, cloud, cover);
        }

        // Glow around the sun, then its disc.
        const float glow = 0.32f * std::pow(towardSun, 10.0f) + 0.55f * std::pow(towardSun, 180.0f);
        sky = sky + ColourValue(1.0f, 0.78f, 0.50f) * glow;
        const float discAngle = std::acos(std::min(1.0f, towardSun));
        const float disc = 1.0f - smoothstep(0.016f, 0.022f, discAngle);
        sky = sky + ColourValue(1.0f, 0.97f, 0.88f) * disc;

        sky.a = 1.0f;
        sky.saturate();
        return sky;
    }
}

void writeSkyBox(const std::string& folder, const std::string& baseName, int size)
{
    // One file, uncompressed: six PNG faces took a noticeable part of the
    // start-up to decode.
    std::vector<Canvas> canvases;
    for (const Face& face : faces)
    {
        canvases.emplace_back(size, size);
        Canvas& canvas = canvases.back();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Sample at pixel centres: the edge pixels of two faces then
                // lie half a pixel either side of their common edge.
                const float u = (x + 0.5f) / size * 2.0f - 1.0f;
                const float v = 1.0f - (y + 0.5f) / size * 2.0f;
                const Vector3 direction = (face.middle + face.right * u + face.up * v).normalisedCopy();
                canvas.at(x, y) = skyColour(direction);
            }
    }
    Canvas::saveDdsCubeMap(folder + "/" + baseName + ".dds", canvases);
}

}
