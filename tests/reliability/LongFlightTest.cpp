// The flight demo flown for a long time: the benchmark's recorded flight,
// replayed over and over, with the resident memory sampled on the way. Once
// the whole flight has been flown, memory must level off: whatever a frame
// takes, a later frame gives back.
#include "FlightFile.h"
#include "Measures.h"
#include "SavedSettings.h"
#include "TestWorkspace.h"
#include "VorlanApplication.h"
#include "VorlanFrameListener.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace
{
    const char* const flightFile = VORLAN_SOURCE_DIR "/bench/flight/benchmark.flight";
    const Ogre::Real frameStep = 1.0f / 60;          // the engine's time step; the file has the flight's
    const int        sampleEvery = 250;              // frames between two looks at the memory
    const int        levelFrames = 2000;             // frames whose samples give one level: their median
    const long       allowedGrowthKilobytes = 1024;  // from the level after warm-up to the level at the end

    // The first pass of the flight is the warm-up: caches, pools and the
    // driver's buffers fill while all of it is flown for the first time.
    const FlightRecording& flight()
    {
        static const FlightRecording recorded = FlightFile::read(flightFile);
        return recorded;
    }
    int warmUpFrames()
    {
        return static_cast<int>(flight().frames.size());
    }

#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer a frame costs many times as much, and
    // freed memory is held back in quarantine, so resident memory tells
    // nothing about leaks there. One pass of the flight lets the leak
    // checker see the memory of all of it when the program ends; a few
    // more frames start the flight over.
    int        flightFrames() { return warmUpFrames() + sampleEvery; }
    const bool residentMemoryChecked = false;
#else
    int        flightFrames() { return 20000; }
    const bool residentMemoryChecked = true;
#endif

    // Resident memory once the allocator has handed its free pages back: a
    // frame's short-lived allocations peak a little differently each time,
    // and a new peak grows the heap by a step that later frames reuse.
    long residentKilobytes()
    {
        const double kilobytesPerMegabyte = 1024;
        malloc_trim(0);
        return std::lround(residentMemory().megabytes * kilobytesPerMegabyte);
    }

}

TEST(LongFlight, ResidentMemoryLevelsOffAfterTheFirstPass)
{
    TestWorkspace workspace("long-flight");
    // The flight demo as it ships, in a small window: a frame's cost is
    // mostly its pixels, and the memory a frame uses does not depend on them.
    FromSavedSettings<VorlanApplication> demo;
    demo.windowRequest.width = 320;
    demo.windowRequest.height = 240;
    ASSERT_TRUE(demo.setup());
    FlightTape& tape = static_cast<VorlanFrameListener*>(demo.frameListener)->tape;

    const int frames = flightFrames(), warmUp = warmUpFrames();
    std::size_t passes = 0;
    std::vector<double> afterWarmUp, atTheEnd;  // kilobytes sampled in the first and last stretch
    std::ostringstream samples;                // frame:kilobytes, for the record
    for (int frame = 1; frame <= frames; ++frame)
    {
        // Each pass starts where the recording did.
        if ((frame - 1) % warmUp == 0)
        {
            tape.replay(flight());
            ++passes;
        }
        ASSERT_TRUE(demo.root->renderOneFrame(frameStep)) << "the flight ended at frame " << frame;
        if (frame % sampleEvery != 0)
            continue;
        const long resident = residentKilobytes();
        samples << ' ' << frame << ':' << resident;
        if (frame > warmUp && frame <= warmUp + levelFrames)
            afterWarmUp.push_back(resident);
        if (frame > frames - levelFrames)
            atTheEnd.push_back(resident);
    }

    EXPECT_GE(passes, std::size_t(frames / warmUp));
    if (residentMemoryChecked)
    {
        // Medians: one sample that catches a frame's passing peak does not move them.
        EXPECT_LT(median(atTheEnd) - median(afterWarmUp), allowedGrowthKilobytes)
            << "resident kilobytes by frame:" << samples.str();
    }
    std::printf("resident kilobytes by frame:%s\n", samples.str().c_str());
}
