#ifndef HOST_PROCESS_H
#define HOST_PROCESS_H

#include <filesystem>
#include <functional>

// What tests and benchmarks ask the operating system about their own
// process and files; one implementation per platform (HostProcessLinux.cpp,
// HostProcessWindows.cpp, HostProcessWeb.cpp for a page in a browser).

// Resident memory of this process, from the operating system's account of it.
struct ResidentMemory
{
    double megabytes;       // resident now
    double peakMegabytes;   // the largest it has been
};

unsigned long   processId();
double          secondsSinceProcessStart();   // since the operating system started this process
                                              // (in a browser: since the page was opened)
// Processor time of the whole process, all threads: with a software
// renderer the rasteriser's threads count too. Less sensitive than wall
// time to other programs on a busy machine. A page has no account of it:
// there it is wall time.
double          processorSeconds();
ResidentMemory  residentMemory();             // in a browser: the WebAssembly memory, which only grows

// Calls `frame` until it returns false, then `done`. On the desktop a
// plain loop that returns after `done`; in a browser once each time the
// page is drawn, returning to the browser at once: the caller's stack is
// gone by then, so everything the frames use lives on the heap.
void            runFrames(std::function<bool()> frame, std::function<void()> done);

// Makes `link` show the run directory's file or folder `entry` without
// copying it, so a workspace costs next to nothing and sees later builds.
void linkRunDirectoryEntry(const std::filesystem::path& entry, const std::filesystem::path& link);

#endif
