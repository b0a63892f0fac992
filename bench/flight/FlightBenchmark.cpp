// Flight benchmark: runs the flight demo's own application and listener at
// 800 x 600 in a window, with the render settings of the run directory's
// ogre.cfg instead of the dialog, and replays a recorded flight with its own
// time steps, so that every run renders the same frames. Before the flight
// it measures an empty scene in the same window: the floor that clearing
// and showing a frame costs on this machine.
//
//   flight_benchmark [FLIGHT_FILE] [--seconds S] [--screenshots FOLDER] [--trace]
//                    [--window WIDTHxHEIGHT] [--terrain FOLDER] [--log FILE]
//
//   FLIGHT_FILE            the flight to fly (docs/flight-files.md); by default
//                          benchmark.flight beside this file: one minute at
//                          60 frames a second over the demo's terrain
//   --seconds S            fly S simulated seconds instead of the whole flight
//   --screenshots FOLDER   write a few frames of the flight as PNG files
//   --trace                print the ship's position every simulated second
//   --window WxH           a window of W x H pixels instead of 800 x 600
//                          (the display must be as large: see bench/growth.sh)
//   --terrain FOLDER       the terrain of FOLDER's terrain.cfg instead of the
//                          demo's (`mediagen --terrain FOLDER VERTICES`)
//   --log FILE             keep the engine's log of the run as FILE
//
// It prints a table for people and, last, one JSON line for scripts.

#include "FlightFile.h"
#include "GroupRecorder.h"
#include "Measures.h"
#include "SavedSettings.h"
#include "TestWorkspace.h"
#include "VorlanApplication.h"
#include "VorlanFlyCharacter.h"
#include "VorlanFrameListener.h"

#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const Ogre::Real  FLOOR_STEP      = 1.0f / 60;   // simulated seconds per frame of the empty scene
const int         FLOOR_FRAMES    = 300;         // frames of the empty scene
const Ogre::Real  STRETCH_SECONDS = 10;          // the flight's figures by stretches this long
const char* const DEFAULT_FLIGHT  = VORLAN_SOURCE_DIR "/bench/flight/benchmark.flight";
const char* const SCREEN_MODE     = "800 x 600";   // the window, unless --window says otherwise
const char* const DEMO_TERRAIN    = "media/terrain";   // the demo's terrain folder in resources.cfg
const char* const TERRAIN_GROUP   = "General";         // and its resource group
const char* const TERRAIN_GROUPS  = "TerrainSceneManager/";   // how the terrain's resource groups begin

// What a run should reach on a 2-core machine without a graphics card. The
// frame times have no absolute target: they swing too much between runs on
// a shared machine, and are judged A/B against an earlier build instead
// (bench/compare.sh). The flight step has none either: it is a small share
// of a frame, and what it measures is mostly caches emptied by the frame.
const double STARTUP_TARGET_S  = 0.35;     // process start to the first frame
const double MEMORY_TARGET_MB  = 130;      // peak resident memory

// Simulated seconds at which --screenshots keeps a frame.
const Ogre::Real SCREENSHOT_TIMES[] = {0.5f, 3.5f, 10, 19, 24.5f, 26.5f, 30, 36, 44, 52};

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The demo exactly as it ships, but set up from the saved render settings
// at a fixed window size, with a clock on each step of its start-up.
class BenchmarkedDemo : public FromSavedSettings<VorlanApplication>
{
public:
    struct StartUp
    {
        double engine = 0;        // root, plug-ins and resource locations
        double window = 0;        // render system and window
        double resources = 0;     // loading bar with its own group, then every resource group
        double scene = 0;         // light, sky, terrain and ship
        double listener = 0;      // flight controls with their input devices
    };

    // A window of width x height, or of the demo's video mode when they are 0.
    void start(unsigned width, unsigned height, const std::string& terrain)
    {
        terrainFolder = terrain;
        windowRequest.options = {{"Full Screen", "No"}, {"Video Mode", SCREEN_MODE}, {"VSync", "No"}};
        windowRequest.width = width;
        windowRequest.height = height;
        mark = Clock::now();
        if (!setup())
            throw std::runtime_error("the demo did not start");
    }

    Ogre::Root*           engine() const { return root; }
    Ogre::RenderWindow*   renderWindow() const { return window; }
    VorlanFrameListener*  listener() const { return static_cast<VorlanFrameListener*>(frameListener); }
    VorlanFlyCharacter*   ship() const { return character; }
    Ogre::SceneManager*   scene() const { return sceneManager; }
    const StartUp&        startUp() const { return times; }
    // The terrain's build inside the scene's creation: from the first load
    // of one of its groups to the end of its last world-geometry stage. Its
    // geometry is prepared earlier, while the resources load; the part of
    // that work still running here counts.
    double terrainSeconds() const
    {
        for (const GroupRecorder::Event& event : sceneLoading.events)
            if (event.kind == "load" && event.name.rfind(TERRAIN_GROUPS, 0) == 0)
                return sceneLoading.secondsFromTo(event, "stage end");
        return 0;
    }

protected:
    // Another terrain takes the demo's place in its resource group.
    void setupResources() override
    {
        VorlanApplication::setupResources();
        if (terrainFolder.empty())
            return;
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.removeResourceLocation(DEMO_TERRAIN, TERRAIN_GROUP);
        groups.addResourceLocation(terrainFolder, "FileSystem", TERRAIN_GROUP);
    }

    bool configure() override
    {
        times.engine = lap();
        FromSavedSettings::configure();
        times.window = lap();
        return true;
    }

    void createResourceListener() override
    {
        lap();
        VorlanApplication::createResourceListener();
    }

    void loadResources() override
    {
        VorlanApplication::loadResources();
        times.resources = lap();
    }

    void createScene() override
    {
        sceneLoading.start(true);
        VorlanApplication::createScene();
        sceneLoading.stop();
        times.scene = lap();
    }

    void createFrameListener() override
    {
        VorlanApplication::createFrameListener();
        times.listener = lap();
    }

private:
    double lap()
    {
        const Clock::time_point now = Clock::now();
        const double seconds = secondsBetween(mark, now);
        mark = now;
        return seconds;
    }

    StartUp            times;
    GroupRecorder      sceneLoading;
    Clock::time_point  mark;
    std::string        terrainFolder;   // empty for the demo's terrain
};

// Takes the demo listener's place with the engine root and times its own
// frame step, which includes its device captures, the replay of the
// flight's events, the ray query and the chase camera, and excludes
// everything the engine does to render the frame.
class TimedFlight : public Ogre::FrameListener
{
public:
    explicit TimedFlight(VorlanFrameListener& listener) : listener(listener) {}

    bool frameStarted(const Ogre::FrameEvent& event) override
    {
        const Clock::time_point before = Clock::now();
        const bool goOn = listener.frameStarted(event);
        stepSeconds.push_back(secondsBetween(before, Clock::now()));
        return goOn;
    }
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override { return listener.frameRenderingQueued(event); }
    bool frameEnded(const Ogre::FrameEvent& event) override { return listener.frameEnded(event); }

    std::vector<double> stepSeconds;              // the listener's frameStarted, one per frame

private:
    VorlanFrameListener& listener;
};

struct FrameRecord
{
    double      seconds;                          // wall time of the whole frame (FrameClock)
    double      cpuSeconds;                       // processor time of all the process's threads in it
    size_t      triangles;
    size_t      batches;
    int         stretch;                          // the flight's stretch of STRETCH_SECONDS, or -1 for the floor
};

struct Results
{
    double startup = 0;                           // process start to the end of the first frame
    double firstFrame = 0;                        // the first frame alone
    double processToMain = 0;
    std::vector<FrameRecord> floor, flight;
    std::vector<double> stepSeconds;
    double warmStepSeconds = 0;                   // the same step repeated with nothing drawn between
    size_t liftedFrames = 0;                      // frames in which the terrain lifted the ship
    Ogre::Vector3 shipAtEnd;
    double peakMegabytes = 0;
    double startupMegabytes = 0;                  // peak memory at the first frame
};

// The window's picture as a PNG file, encoded in memory as the demo's
// screenshots are (a page's engine writes no image file itself).
void savePicture(Ogre::RenderWindow& window, const std::string& fileName)
{
    Ogre::Image image(window.suggestPixelFormat(), window.getWidth(), window.getHeight());
    window.copyContentsToMemory(Ogre::Box(0, 0, window.getWidth(), window.getHeight()), image.getPixelBox());
    const Ogre::String png = image.encode("png")->getAsString();
    std::ofstream file(fileName, std::ios::binary);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!file)
        throw std::runtime_error("cannot write " + fileName);
}

// Renders the frames and times each from its start to the next call for
// a frame: the desktop's loop calls at once, and a browser shows the
// frame's picture after it has returned and before its next animation
// frame, so there the time is what the picture took to be shown.
class FrameClock
{
public:
    void render(Ogre::Root& root, Ogre::RenderWindow& window, Ogre::Real step, int stretch,
                std::vector<FrameRecord>& frames)
    {
        open = &frames;
        cpuStart = processorSeconds();
        start = Clock::now();
        if (!root.renderOneFrame(step))
            throw std::runtime_error("a frame listener ended the loop");
        const Ogre::RenderTarget::FrameStats& stats = window.getStatistics();
        frames.push_back({0, 0, stats.triangleCount, stats.batchCount, stretch});
    }

    // The frame rendered last is no part of the figures (a read-back follows it).
    void discard()
    {
        open->pop_back();
        open = nullptr;
    }

    // Ends the time of the frame rendered last: at the start of the next call.
    void close()
    {
        if (!open)
            return;
        open->back().seconds = secondsBetween(start, Clock::now());
        open->back().cpuSeconds = processorSeconds() - cpuStart;
        open = nullptr;
    }

private:
    std::vector<FrameRecord>*  open = nullptr;    // holds the frame whose time runs, last
    Clock::time_point          start;
    double                     cpuStart = 0;
};

// The floor: the same window with its viewport cleared and nothing in it.
// The viewport shows the camera of an empty scene manager of the same
// engine, so the frame has every per-frame cost of the engine and the
// window (clear, overlay pass, buffer swap, window events) and nothing to
// draw. The flight listener is not registered meanwhile, so the ship waits.
class FloorFrames
{
public:
    FloorFrames(BenchmarkedDemo& demo, FrameClock& clock) : demo(demo), clock(clock)
    {
        Ogre::Viewport* viewport = demo.renderWindow()->getViewport(0);
        flightCamera = viewport->getCamera();
        empty = demo.engine()->createSceneManager("DefaultSceneManager", "EmptyScene");
        Ogre::Camera* emptyCamera = empty->createCamera("EmptyCamera");
        emptyCamera->setNearClipDistance(5);
        emptyCamera->setAspectRatio(flightCamera->getAspectRatio());
        viewport->setCamera(emptyCamera);
    }
    ~FloorFrames()
    {
        demo.renderWindow()->getViewport(0)->setCamera(flightCamera);
        demo.engine()->destroySceneManager(empty);
    }

    // False once the floor has all its frames.
    bool frame(Results& results)
    {
        if (results.floor.size() >= FLOOR_FRAMES)
            return false;
        clock.render(*demo.engine(), *demo.renderWindow(), FLOOR_STEP, -1, results.floor);
        return true;
    }

private:
    BenchmarkedDemo&     demo;
    FrameClock&          clock;
    Ogre::Camera*        flightCamera;   // the viewport's camera before and after
    Ogre::SceneManager*  empty;
};

// The recorded flight, replayed by the listener's flight tape with the
// file's time steps. Root::renderOneFrame(step) hands every frame listener
// a frame event whose time since the last frame is the file's step instead
// of the time measured by the engine's timer, and the engine's frame-time
// controllers (particles) take it from there too. So the ship, the chase
// camera and the jet move the same way in every run, however long a frame
// took, and with the C library's generator seeded the same, every run
// renders the same frames. Frame times are measured around it.
class FlightFrames
{
public:
    FlightFrames(BenchmarkedDemo& demo, FrameClock& clock, const FlightRecording& flight, Ogre::Real seconds,
                 const std::string& screenshotFolder, bool trace)
        : demo(demo), clock(clock), flight(flight), seconds(seconds), screenshotFolder(screenshotFolder), trace(trace),
          timed(*demo.listener())
    {
        demo.engine()->addFrameListener(&timed);
        demo.listener()->tape.replay(flight);
    }

    // False once the flight is flown: up to the frame that ends nearest to
    // `seconds`.
    bool frame(Results& results)
    {
        if (next == flight.frames.size() || elapsed + flight.frames[next].seconds / 2 > seconds)
            return false;
        const FlightRecording::Frame& frame = flight.frames[next++];
        const Ogre::Real now = elapsed;
        const int stretch = static_cast<int>(elapsed / STRETCH_SECONDS);
        elapsed += frame.seconds;
        clock.render(*demo.engine(), *demo.renderWindow(), frame.seconds, stretch, results.flight);
        const VorlanFlyCharacter& ship = *demo.ship();
        if (ship.mainNode->getPosition().y > ship.position.y)
            ++results.liftedFrames;

        if (!screenshotFolder.empty() && nextShot < std::size(SCREENSHOT_TIMES) && now >= SCREENSHOT_TIMES[nextShot])
        {
            char name[64];
            std::snprintf(name, sizeof name, "flight_%04.1fs.png", SCREENSHOT_TIMES[nextShot++]);
            clock.discard();
            savePicture(*demo.renderWindow(), (fs::path(screenshotFolder) / name).string());
        }
        if (trace && now >= nextTrace)
        {
            const Ogre::Vector3 p = ship.mainNode->getPosition();
            std::printf("  %5.1f s  ship (%7.1f, %6.1f, %7.1f)  lifted so far %zu\n", now, p.x, p.y, p.z,
                        results.liftedFrames);
            ++nextTrace;
        }
        return true;
    }

    // The listener back on its own, and the step measured with warm caches.
    void end(Results& results)
    {
        demo.engine()->removeFrameListener(&timed);
        demo.listener()->tape.stop();
        results.stepSeconds = timed.stepSeconds;

        // The same step again and again without a frame between: what it
        // costs when its code and data stay in the processor's caches. A
        // zero time step leaves the ship where it is.
        Ogre::FrameEvent still;
        still.timeSinceLastEvent = still.timeSinceLastFrame = 0;
        const int repeats = 2000;
        const Clock::time_point before = Clock::now();
        for (int i = 0; i < repeats; ++i)
            demo.listener()->frameStarted(still);
        results.warmStepSeconds = secondsBetween(before, Clock::now()) / repeats;
        results.shipAtEnd = demo.ship()->mainNode->getPosition();
    }

private:
    BenchmarkedDemo&        demo;
    FrameClock&             clock;
    const FlightRecording&  flight;
    const Ogre::Real        seconds;             // simulated seconds to fly
    const std::string       screenshotFolder;    // empty: no screenshots
    const bool              trace;
    TimedFlight             timed;
    size_t                  next = 0;            // the recording's next frame
    Ogre::Real              elapsed = 0;         // summed as the recording's own clock did
    size_t                  nextShot = 0;
    int                     nextTrace = 0;
};

std::vector<double> secondsOf(const std::vector<FrameRecord>& frames, double FrameRecord::*which = &FrameRecord::seconds)
{
    std::vector<double> seconds;
    for (const FrameRecord& frame : frames)
        seconds.push_back(frame.*which);
    return seconds;
}

void report(const BenchmarkedDemo& demo, const Results& results, const Ogre::String& flightFile, Ogre::Real flown)
{
    const BenchmarkedDemo::StartUp& s = demo.startUp();
    const double terrain = demo.terrainSeconds();
    const std::vector<double> floorTimes = secondsOf(results.floor), flightTimes = secondsOf(results.flight);
    const double floorMedian = median(floorTimes) * 1e3;
    const double flightMedian = median(flightTimes) * 1e3;
    const double p95 = percentile(flightTimes, 0.95) * 1e3;
    const double fps = flightMedian > 0 ? 1e3 / flightMedian : 0;
    const double cpuMedian = median(secondsOf(results.flight, &FrameRecord::cpuSeconds)) * 1e3;
    const double ratio = floorMedian > 0 ? flightMedian / floorMedian : 0;
    std::vector<double> triangles, batches;
    for (const FrameRecord& frame : results.flight)
    {
        triangles.push_back(double(frame.triangles));
        batches.push_back(double(frame.batches));
    }
    const double stepMicroseconds = mean(results.stepSeconds) * 1e6;
    const double stepMedian = median(results.stepSeconds) * 1e6;
    const Ogre::RenderSystem* renderer = demo.engine()->getRenderSystem();
    const Ogre::String device = renderer->getCapabilities()->getDeviceName();
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };

    const Ogre::RenderWindow& window = *demo.renderWindow();
    std::printf("\nFlight benchmark: %u x %u windowed, %s on %s\n", window.getWidth(), window.getHeight(),
                renderer->getName().c_str(), device.c_str());
    std::printf("%s: %.1f simulated seconds, %zu frames; floor %zu frames\n\n", flightFile.c_str(), flown,
                results.flight.size(), results.floor.size());
    std::printf("Start-up                                   seconds\n");
    std::printf("  process start to main                    %7.3f\n", results.processToMain);
    std::printf("  engine, plug-ins, resource locations     %7.3f\n", s.engine);
    std::printf("  render window                            %7.3f\n", s.window);
    std::printf("  resources (loading bar, all groups)      %7.3f\n", s.resources);
    std::printf("  scene                                    %7.3f   of it terrain %.3f\n", s.scene, terrain);
    std::printf("  flight controls                          %7.3f\n", s.listener);
    std::printf("  first frame                              %7.3f\n", results.firstFrame);
    std::printf("  process start to first frame             %7.3f   target <= %.2f: %s\n\n", results.startup,
                STARTUP_TARGET_S, verdict(results.startup <= STARTUP_TARGET_S));
    std::printf("Frames                                     ms\n");
    std::printf("  empty scene (floor), median              %7.2f\n", floorMedian);
    std::printf("  flight, median                           %7.2f   %.0f frames a second\n", flightMedian, fps);
    std::printf("  flight, 95th percentile                  %7.2f\n", p95);
    std::printf("  flight median / floor median             %7.2f\n", ratio);
    std::printf("  processor time, median: floor, flight    %7.2f, %.2f\n",
                median(secondsOf(results.floor, &FrameRecord::cpuSeconds)) * 1e3, cpuMedian);
    std::printf("  triangles, batches per frame (mean)      %7.0f, %.1f\n\n", mean(triangles), mean(batches));
    std::printf("Flight step (input, ray query, chase camera), us\n");
    std::printf("  in the flight: mean %.2f, median %.2f\n", stepMicroseconds, stepMedian);
    std::printf("  repeated without frames between: %.2f\n\n", results.warmStepSeconds * 1e6);
    std::printf("Peak memory                                %7.1f MB   target <= %.0f: %s\n", results.peakMegabytes,
                MEMORY_TARGET_MB, verdict(results.peakMegabytes <= MEMORY_TARGET_MB));
    std::printf("  of it reached by the first frame         %7.1f MB\n", results.startupMegabytes);
    std::printf("Terrain lift caught the ship in %zu frames; ship at the end (%.2f, %.2f, %.2f)\n\n",
                results.liftedFrames, results.shipAtEnd.x, results.shipAtEnd.y, results.shipAtEnd.z);

    // Where the time goes along the flight.
    std::printf("Stretch of the flight                  frames   median ms   processor ms   triangles\n");
    std::map<int, std::vector<const FrameRecord*>> byStretch;
    for (const FrameRecord& frame : results.flight)
        byStretch[frame.stretch].push_back(&frame);
    for (const auto& stretch : byStretch)
    {
        std::vector<double> times, cpuTimes, stretchTriangles;
        for (const FrameRecord* frame : stretch.second)
        {
            times.push_back(frame->seconds);
            cpuTimes.push_back(frame->cpuSeconds);
            stretchTriangles.push_back(double(frame->triangles));
        }
        char name[40];
        std::snprintf(name, sizeof name, "%3.0f to %3.0f s", stretch.first * STRETCH_SECONDS,
                      (stretch.first + 1) * STRETCH_SECONDS);
        std::printf("  %-36s %6zu   %9.2f   %12.2f   %9.0f\n", name, times.size(), median(times) * 1e3,
                    median(cpuTimes) * 1e3, mean(stretchTriangles));
    }

    std::printf("\n{\"startup_s\": %.3f, \"load_s\": %.3f, \"terrain_s\": %.3f, \"frame_ms_median\": %.3f, "
                "\"frame_ms_p95\": %.3f, \"fps\": %.1f, \"floor_ms_median\": %.3f, \"ratio_to_floor\": %.2f, "
                "\"cpu_ms_median\": %.3f, \"triangles\": %.0f, \"batches\": %.1f, \"step_us\": %.2f, "
                "\"peak_rss_mb\": %.1f, "
                "\"step_us_warm\": %.2f, \"first_frame_s\": %.3f, \"frames\": %zu, \"lifted_frames\": %zu, "
                "\"seconds_flown\": %.3f, \"ship_end\": [%.4f, %.4f, %.4f], \"render_system\": \"%s\"}\n",
                results.startup, s.resources, terrain, flightMedian, p95, fps, floorMedian, ratio, cpuMedian, mean(triangles),
                mean(batches), stepMicroseconds, results.peakMegabytes, results.warmStepSeconds * 1e6,
                results.firstFrame, results.flight.size(),
                results.liftedFrames, flown, results.shipAtEnd.x, results.shipAtEnd.y, results.shipAtEnd.z,
                renderer->getName().c_str());
}

struct Options
{
    std::string  flightFile = DEFAULT_FLIGHT;
    Ogre::Real   seconds = 0;                     // 0: the whole flight
    std::string  screenshotFolder;
    bool         trace = false;
    unsigned     width = 0;                       // 0: the demo's video mode
    unsigned     height = 0;
    std::string  terrainFolder;                   // empty: the demo's terrain
    std::string  logFile;                         // empty: the log goes with the workspace
};

Options readOptions(int argc, char** argv)
{
    Options options;
    bool flightGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
        {
            options.seconds = std::strtof(argv[++i], nullptr);
            if (!(options.seconds > 0))
                throw std::runtime_error("--seconds needs a positive number");
        }
        else if (arg == "--screenshots" && i + 1 < argc)
            options.screenshotFolder = fs::absolute(argv[++i]).string();
        else if (arg == "--trace")
            options.trace = true;
        else if (arg == "--window" && i + 1 < argc)
        {
            if (std::sscanf(argv[++i], "%ux%u", &options.width, &options.height) != 2 || !options.width ||
                !options.height)
                throw std::runtime_error("--window needs WIDTHxHEIGHT, such as 1280x720");
        }
        else if (arg == "--terrain" && i + 1 < argc)
            options.terrainFolder = fs::absolute(argv[++i]).string();
        else if (arg == "--log" && i + 1 < argc)
            options.logFile = fs::absolute(argv[++i]).string();
        else if (arg.rfind("--", 0) != 0 && !flightGiven)
        {
            options.flightFile = fs::absolute(arg).string();
            flightGiven = true;
        }
        else
            throw std::runtime_error("usage: flight_benchmark [FLIGHT_FILE] [--seconds S] [--screenshots FOLDER] "
                                     "[--trace] [--window WIDTHxHEIGHT] [--terrain FOLDER] [--log FILE]");
    }
    if (!options.terrainFolder.empty() && !fs::exists(fs::path(options.terrainFolder) / "terrain.cfg"))
        throw std::runtime_error("--terrain: no terrain.cfg in " + options.terrainFolder);
    if (!options.screenshotFolder.empty())
        fs::create_directories(options.screenshotFolder);
    return options;
}

// One run of the benchmark, a frame at a time: the demo's first frame, the
// floor, then the flight. All of it lives on the heap: in a browser the
// frames come after main has returned.
class BenchmarkRun
{
public:
    BenchmarkRun(const Options& options, double processToMain)
        : options(options), flight(FlightFile::read(options.flightFile)),
          // A workspace of its own for each run: the benchmark's Ogre.log
          // and render settings leave the user's alone, and runs side by
          // side never meet.
          workspace("flight-benchmark")
    {
        if (this->options.seconds == 0)
            this->options.seconds = flight.seconds();
        results.processToMain = processToMain;
    }

    const std::string& folder() const { return workspace.path(); }

    void start()
    {
        // Particle emitters draw from the C library's generator.
        std::srand(1);
        // The engine's log goes to Ogre.log only, not to the console as well.
        logs = std::make_unique<Ogre::LogManager>();
        logs->createLog("Ogre.log", true, false, false);
        demo = std::make_unique<BenchmarkedDemo>();
        demo->start(options.width, options.height, options.terrainFolder);
    }

    // Renders the run's next frame; false once the run is over.
    bool frame()
    {
        clock.close();
        if (!firstFrameDone)
        {
            // 1. The demo's first frame, with its own listener as it runs in the demo.
            const Clock::time_point firstFrameStart = Clock::now();
            demo->engine()->renderOneFrame(0);
            results.firstFrame = secondsBetween(firstFrameStart, Clock::now());
            results.startup = secondsSinceProcessStart();
            results.startupMegabytes = residentMemory().peakMegabytes;
            firstFrameDone = true;
            // 2. The floor, then 3. the flight, with the listener fed and timed.
            demo->engine()->removeFrameListener(demo->listener());
            floor = std::make_unique<FloorFrames>(*demo, clock);
        }
        if (floor)
        {
            if (floor->frame(results))
                return true;
            floor.reset();
            flying = std::make_unique<FlightFrames>(*demo, clock, flight, options.seconds,
                                                    options.screenshotFolder, options.trace);
        }
        if (flying->frame(results))
            return true;
        flying->end(results);
        flying.reset();
        demo->engine()->addFrameListener(demo->listener());
        return false;
    }

    // The report; then the demo and the engine's log go, and the log is
    // kept where --log says.
    void finish()
    {
        results.peakMegabytes = residentMemory().peakMegabytes;
        report(*demo, results, options.flightFile, options.seconds);
        demo.reset();
        logs.reset();
        if (!options.logFile.empty())
            fs::copy_file(fs::path(workspace.path()) / "Ogre.log", options.logFile,
                          fs::copy_options::overwrite_existing);
    }

private:
    Options                                options;
    const FlightRecording                  flight;
    TestWorkspace                          workspace;
    std::unique_ptr<Ogre::LogManager>      logs;      // outlives the demo
    std::unique_ptr<BenchmarkedDemo>       demo;
    FrameClock                             clock;
    std::unique_ptr<FloorFrames>           floor;     // while the floor is measured
    std::unique_ptr<FlightFrames>          flying;    // while the flight is flown
    bool                                   firstFrameDone = false;
    Results                                results;
};

std::unique_ptr<BenchmarkRun> run;
int exitCode = 1;

// What went wrong, on standard error; the run's folder, with the engine's
// log, is kept for a look.
void fail(std::exception_ptr error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const Ogre::Exception& e)
    {
        std::fprintf(stderr, "flight_benchmark: %s\n", e.getFullDescription().c_str());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "flight_benchmark: %s\n", e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "flight_benchmark: an unknown error ended the run\n");
    }
    if (run)
    {
        std::fprintf(stderr, "flight_benchmark: the engine's log is %s/Ogre.log\n", run->folder().c_str());
        run.reset();
    }
    exitCode = 1;
}
}

int main(int argc, char** argv)
{
    const double processToMain = secondsSinceProcessStart();
    try
    {
        run = std::make_unique<BenchmarkRun>(readOptions(argc, argv), processToMain);
        run->start();
    }
    catch (...)
    {
        fail(std::current_exception());
        return exitCode;
    }
    runFrames(
        [] {
            try
            {
                return run->frame();
            }
            catch (...)
            {
                fail(std::current_exception());
                return false;
            }
        },
        [] {
            if (!run)
                return;
            try
            {
                run->finish();
                const std::string folder = run->folder();
                run.reset();
                fs::current_path(VORLAN_TEST_WORK_DIR);
                fs::remove_all(folder);
                exitCode = 0;
            }
            catch (...)
            {
                fail(std::current_exception());
            }
        });
    return exitCode;
}
