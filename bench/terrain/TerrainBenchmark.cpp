// Terrain benchmark: builds a 513 x 513 terrain through the terrain scene
// manager plug-in (loaded from the run directory's plugins.cfg), flies a
// fixed path over it at the window size of ogre.cfg, and prints the build
// time, frame times, triangles and batches per frame, the cost of one
// downward ray query and the peak memory.
//
//   terrain_benchmark [folder]   the folder holds terrain.cfg and its files;
//                                without it a terrain is made in code.

#include "GroupRecorder.h"
#include "Measures.h"
#include "SavedSettings.h"
#include "TestWorkspace.h"

#include <Ogre.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// PAGE_SIZE is both the heightmap's samples per side and the page size written to terrain.cfg, so
// the raw file holds 513 × 513 two-byte samples, 526338 bytes.
const int    PAGE_SIZE    = 513;
const double WORLD_SIZE   = 5000;
const double MAX_HEIGHT   = 600;
// Only FRAMES frames are measured; the WARM_FRAMES before them are rendered and not recorded.
const int    FRAMES       = 400;
const int    WARM_FRAMES  = 20;
const int    RAY_QUERIES  = 200000;

// Milliseconds on the steady clock, which never goes back when the system time is set.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Smooth value noise in a few octaves: hills with some roughness, 0..1.
class Hills
{
public:
    double operator()(double u, double v) const
    {
        // Each octave has 0.45 of the amplitude and 2.1 times the frequency of the one before
        // (0.55 at 3, 0.2475 at 6.3, ...); dividing by the summed amplitudes keeps a sum of values
        // in 0..1 inside 0..1.
        double sum = 0, amplitude = 0.55, frequency = 3, total = 0;
        for (int octave = 0; octave < 6; ++octave)
        {
            // The octave number is the seed, so each octave reads its own lattice.
            sum += amplitude * noise(u * frequency, v * frequency, octave);
            total += amplitude;
            amplitude *= 0.45;
            frequency *= 2.1;
        }
        return sum / total;
    }

private:
    static double lattice(int x, int y, int seed)
    {
        // Unsigned products wrap on overflow, so the hash is defined for any coordinates, negative
        // ones included; the same point and seed always give the same value.
        unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                     static_cast<unsigned>(seed) * 2147483647u;
        h = (h ^ (h >> 13)) * 1274126177u;
        // The low 16 bits over 65535 give a value from 0 to 1 inclusive.
        return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
    }

    static double noise(double x, double y, int seed)
    {
        // std::floor keeps a negative coordinate in the cell below it, where a cast alone would
        // round towards zero.
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        double fx = x - x0, fy = y - y0;
        // The ease 3t² − 2t³ flattens the slope at each lattice point: t = 0.25 becomes 0.15625,
        // 0.5 stays 0.5.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        const double a = lattice(x0, y0, seed), b = lattice(x0 + 1, y0, seed);
        const double c = lattice(x0, y0 + 1, seed), d = lattice(x0 + 1, y0 + 1, seed);
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }
};

// A terrain like the demo's: a 16-bit raw heightmap, a world texture
// coloured by height and a grey detail texture.
void makeTerrain(const fs::path& folder)
{
    const Hills hills;
    std::vector<float> heights(PAGE_SIZE * PAGE_SIZE);
    std::vector<unsigned char> raw;
    for (int y = 0; y < PAGE_SIZE; ++y)
        for (int x = 0; x < PAGE_SIZE; ++x)
        {
            // Sample coordinates run 0..1 across the page, both edges included.
            const double h = hills(x / (PAGE_SIZE - 1.0), y / (PAGE_SIZE - 1.0));
            heights[y * PAGE_SIZE + x] = static_cast<float>(h);
            // Each height becomes a 16-bit sample, low byte first: 0.5 rounds to 32768, stored as
            // 0x00 then 0x80.
            const auto sample = static_cast<unsigned>(std::lround(h * 65535));
            raw.push_back(static_cast<unsigned char>(sample & 0xff));
            raw.push_back(static_cast<unsigned char>(sample >> 8));
        }
    // The unnamed stream is flushed and closed at the end of the statement.
    std::ofstream(folder / "bench_height.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));

    const int textureSize = 1024;
    Ogre::Image world(Ogre::PF_BYTE_RGB, textureSize, textureSize);
    for (int y = 0; y < textureSize; ++y)
        for (int x = 0; x < textureSize; ++x)
        {
            // Integer division takes the sample at or below the texel: texel 512 reads sample 512
            // × 512 / 1023 = 256, texel 1023 reads sample 512.
            const int hx = x * (PAGE_SIZE - 1) / (textureSize - 1), hy = y * (PAGE_SIZE - 1) / (textureSize - 1);
            const float h = heights[hy * PAGE_SIZE + hx];
            const Ogre::ColourValue grass(0.28f, 0.45f, 0.16f), rock(0.45f, 0.40f, 0.34f), snow(0.9f, 0.9f, 0.92f);
            // Below 0.55 is grass, from 0.55 to under 0.7 rock, above that snow.
            Ogre::ColourValue c = h < 0.55f ? grass : h < 0.7f ? rock : snow;
            world.setColourAt(c, x, y, 0);
        }
    world.save((folder / "bench_texture.png").string());

    Ogre::Image detail(Ogre::PF_BYTE_RGB, 256, 256);
    const Hills grain;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            // x / 16 runs to 16 across the texture, so the grain repeats far more often than the
            // hills; greys stay between 0.3 and 0.7.
            const float g = static_cast<float>(0.3 + 0.4 * grain(x / 16.0, y / 16.0));
            detail.setColourAt(Ogre::ColourValue(g, g, g), x, y, 0);
        }
    detail.save((folder / "bench_detail.png").string());

    // The names and sizes written here are those of the files just made; the engine finds them
    // through the BenchTerrain location main adds.
    std::ofstream(folder / "terrain.cfg")
        << "Heightmap.image=bench_height.raw\n"
        << "Heightmap.raw.size=" << PAGE_SIZE << "\n"
        << "Heightmap.raw.bpp=2\n"
        << "PageSize=" << PAGE_SIZE << "\n"
        << "TileSize=65\n"
        << "PageWorldX=" << WORLD_SIZE << "\n"
        << "PageWorldZ=" << WORLD_SIZE << "\n"
        << "MaxHeight=" << MAX_HEIGHT << "\n"
        << "WorldTexture=bench_texture.png\n"
        << "DetailTexture=bench_detail.png\n"
        << "DetailTile=3\n";
}

double threadCpuMilliseconds()
{
    // CPU time used by the calling thread alone, from the POSIX thread clock.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double heightBelow(Ogre::RaySceneQuery* query, Ogre::Real x, Ogre::Real z)
{
    // The ray starts at y = 10000, far above MAX_HEIGHT, so it meets the ground from above; the
    // reused query takes a new ray each call.
    query->setRay(Ogre::Ray(Ogre::Vector3(x, 10000, z), Ogre::Vector3::NEGATIVE_UNIT_Y));
    Ogre::RaySceneQueryResult& result = query->execute();
    if (!result.empty() && result.front().worldFragment)
        return result.front().worldFragment->singleIntersection.y;
    // No result, or a first result that is no world fragment, reads as height 0.
    return 0;
}
}

int main(int argc, char** argv)
{
    // The folder named on the command line is relative to where the
    // benchmark was started, not to its workspace.
    const fs::path given = argc > 1 ? fs::absolute(argv[1]) : fs::path();
    TestWorkspace workspace("terrain-benchmark");
    const fs::path work = workspace.path();

    Ogre::Root* root = new Ogre::Root("plugins.cfg", "ogre.cfg", "Ogre.log");
    Ogre::LogManager::getSingleton().getDefaultLog()->setDebugOutputEnabled(false);
    Ogre::RenderWindow* window = nullptr;
    try
    {
        WindowRequest request;
        request.title = "Terrain benchmark";
        window = openSavedWindow(*root, request);
    }
    catch (const Ogre::Exception& e)
    {
        // A window that cannot be opened ends the run with the engine's reason and status 1, after
        // the root is deleted.
        std::fprintf(stderr, "terrain_benchmark: %s\n", e.getDescription().c_str());
        delete root;
        return 1;
    }

    // With no folder given, the terrain is generated anew in the workspace on each run.
    fs::path media = argc > 1 ? given : work / "bench-media";
    if (argc <= 1)
    {
        fs::create_directories(media);
        makeTerrain(media);
    }
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Without this location setWorldGeometry could not find terrain.cfg or its files.
    groups.addResourceLocation(fs::absolute(media).string(), "FileSystem", "BenchTerrain");
    groups.initialiseAllResourceGroups();
    // Set before setWorldGeometry loads the terrain's textures, so they are made with five
    // mipmaps.
    Ogre::TextureManager::getSingleton().setDefaultNumMipmaps(5);

    Ogre::SceneManager* scene = root->createSceneManager("TerrainSceneManager");
    Ogre::Camera* camera = scene->createCamera("BenchCam");
    camera->setNearClipDistance(5);
    Ogre::Viewport* viewport = window->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.5f, 0.6f, 0.8f));
    // The aspect follows the viewport's real pixel size, so a window that is not square is not
    // stretched.
    camera->setAspectRatio(Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));

    // The demo's lighting.
    Ogre::Light* lamp = scene->createLight("Lamp");
    lamp->setType(Ogre::Light::LT_POINT);
    lamp->setPosition(0, 500, 0);
    scene->setAmbientLight(Ogre::ColourValue(0.3f, 0.3f, 0.3f));

    // Each part of the build as a loading screen sees it.
    GroupRecorder buildParts;
    buildParts.start();
    const double buildCpuStart = threadCpuMilliseconds();
    const Clock::time_point buildStart = Clock::now();
    // The whole build is this one call; its wall time minus the thread's CPU time is time this
    // thread spent off its CPU.
    scene->setWorldGeometry("terrain.cfg");
    const double buildMs = millisecondsSince(buildStart);
    const double buildCpuMs = threadCpuMilliseconds() - buildCpuStart;
    buildParts.stop();

    // One query serves both the camera's ground height and the timed rays.
    Ogre::RaySceneQuery* query = scene->createRayQuery(Ogre::Ray());

    // The ship's flight: a wide circle some way above the ground, seen from
    // behind and above like the chase camera sees it.
    std::vector<double> frameMs, frameCpuMs, triangles, batches;
    for (int frame = 0; frame < WARM_FRAMES + FRAMES; ++frame)
    {
        // The angle grows by 1/400 of a turn per frame, so the 400 measured frames, 20 to 419,
        // sweep exactly one circle of radius 1500.
        const double angle = 2 * Ogre::Math::PI * frame / FRAMES;
        const Ogre::Real radius = static_cast<Ogre::Real>(WORLD_SIZE * 0.3);
        const Ogre::Vector3 ship(radius * static_cast<Ogre::Real>(std::cos(angle)), 0,
                                 radius * static_cast<Ogre::Real>(std::sin(angle)));
        // The heading is the tangent of the circle, the derivative of the ship's position, so the
        // ship flies round it anticlockwise in x and z.
        const Ogre::Vector3 heading(-static_cast<Ogre::Real>(std::sin(angle)), 0, static_cast<Ogre::Real>(std::cos(angle)));
        Ogre::Vector3 eye = ship - heading * 75;
        // The eye sits 70 above the higher ground under eye or ship, so it clears a slope the ship
        // is climbing.
        eye.y = static_cast<Ogre::Real>(std::max(heightBelow(query, eye.x, eye.z), heightBelow(query, ship.x, ship.z)) + 70);
        Ogre::Vector3 sight = ship + heading * 100;
        // The sight point 100 ahead and 15 below the eye tilts the view down.
        sight.y = eye.y - 15;
        camera->setPosition(eye);
        camera->lookAt(sight);

        const double cpuStart = processorSeconds();
        const Clock::time_point start = Clock::now();
        root->renderOneFrame();
        const double ms = millisecondsSince(start);
        if (frame >= WARM_FRAMES)
        {
            frameMs.push_back(ms);
            frameCpuMs.push_back((processorSeconds() - cpuStart) * 1e3);
            // The window's statistics are those of the frame just rendered.
            triangles.push_back(window->getStatistics().triangleCount);
            batches.push_back(window->getStatistics().batchCount);
        }
    }
    window->writeContentsToFile((work / "terrain_benchmark.png").string());

    // A downward ray through the scene query, as the flight controls cast it.
    double heightSum = 0;
    const Clock::time_point rayStart = Clock::now();
    for (int i = 0; i < RAY_QUERIES; ++i)
    {
        // x steps through −1994..1990 and z through −1982..1978, 4 apart; 997 and 991 share no
        // factor, so no (x, z) pair repeats within 997 × 991 queries, far more than RAY_QUERIES.
        const Ogre::Real x = static_cast<Ogre::Real>((i % 997) * 4.0 - 1994), z = static_cast<Ogre::Real>((i % 991) * 4.0 - 1982);
        heightSum += heightBelow(query, x, z);
    }
    // Total milliseconds × 1000 / count is the mean per query in microseconds.
    const double rayUs = millisecondsSince(rayStart) * 1000 / RAY_QUERIES;
    // Destroyed while its scene manager still exists, before the root is deleted.
    scene->destroyQuery(query);

    std::printf("terrain:                %s\n", (media / "terrain.cfg").c_str());
    std::printf("terrain build:          %.1f ms (%.1f ms on the main thread's CPU), by stage:\n",
                buildMs, buildCpuMs);
    for (const GroupRecorder::Span& part : buildParts.spans())
        std::printf("  %7.1f ms  %s\n", part.seconds * 1e3, part.name.c_str());
    std::printf("frame time:             median %.2f ms, 95th percentile %.2f ms (%d frames, %ux%u)\n",
                median(frameMs), percentile(frameMs, 0.95), FRAMES,
                window->getWidth(), window->getHeight());
    std::printf("frame CPU time:         median %.2f ms, all threads of the process (steadier on a busy machine)\n",
                median(frameCpuMs));
    std::printf("per frame:              %.0f triangles, %.0f batches (median)\n",
                median(triangles), median(batches));
    // The height sum is printed, so the result of every query is used.
    std::printf("downward ray query:     %.3f us (mean of %d, heights sum %.0f)\n", rayUs, RAY_QUERIES, heightSum);
    std::printf("peak memory:            %.1f MB\n", residentMemory().peakMegabytes);
    std::printf("last frame:             %s\n", (work / "terrain_benchmark.png").c_str());

    delete root;
    return 0;
}
