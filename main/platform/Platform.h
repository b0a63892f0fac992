#ifndef PLATFORM_H
#define PLATFORM_H

#include <exception>
#include <string>
#include <vector>

struct PadLayout;

// The little the demo needs from the operating system besides the engine
// and the framework: its entry point (which calls runDemo), where its
// files are, a modal error report, how the process uses its memory and
// where a pad has its sticks.
namespace platform
{
    // Makes the folder for the files the program writes (ogre.cfg, Ogre.log,
    // screenshots, flights) the current one and gives the folder of the files it
    // only reads (plugins.cfg, resources.cfg, media), ending in a path
    // separator; empty when that is the current folder too. A program run
    // from its own folder keeps everything there; an installed one writes
    // into a folder of each user's own.
    std::string enterUserFolder();

    // Shows a modal error box with an error icon and waits until the user
    // closes it. Without a display the report goes to standard error only.
    void showErrorBox(const std::string& caption, const std::string& text);

    // Keeps the allocations of threads started from now on in the heap the
    // process already has (the demo's helper thread allocates for a moment
    // while it starts; a heap of its own would stay resident), and keeps
    // freed memory there for the next allocations rather than handing it
    // back to the system, which would have to supply fresh pages again.
    void useOneHeap();

    // Hands the pages of the renderer's shader compiler that its start-up
    // touched back to the system, and has the compiler's code brought in a
    // page at a time from then on. For once the render window exists, before
    // the first drawing; nothing where the renderer compiles no shaders.
    void releaseShaderCompilerPages();

    // Where the input library finds a standard pad's sticks and buttons on
    // this platform (PadLayout.h has the table).
    const PadLayout& padLayout();

    // From now on a request from outside to stop (SIGINT, SIGTERM, SIGHUP;
    // on Windows Ctrl+C, Ctrl+Break and the console window's close) is only
    // noted, for the frame loop to end the flight as Escape does: a flight
    // being recorded is written. A second signal ends the program at once.
    void catchStopRequests();
    std::string stopRequested();   // what asked, as a message names it; empty before any request
}

// Runs the flight demo and reports what went wrong; the process exit code.
// `arguments` are the command line's after the program's name: none, a
// flight file to replay, "--ghost" and a flight file to race, or both.
int runDemo(const std::vector<std::string>& arguments);

// Replays a flight file in the running demo from its next frame (a file
// opened while it flies). A file that cannot be read gets the box, as at
// start-up; false then.
bool replayFlight(const std::string& fileName);

// Shows what went wrong in the box (the caption and text runDemo uses);
// the exit code of the failed run.
int reportFailure(std::exception_ptr error);

#endif
