#ifndef HOST_PROCESS_H
#define HOST_PROCESS_H

#include <filesystem>

// What tests and benchmarks ask the operating system about their own
// process and files; one implementation per platform (HostProcessLinux.cpp,
// HostProcessWindows.cpp).

// Resident memory of this process, from the operating system's account of it.
struct ResidentMemory
{
    double megabytes;       // resident now
    double peakMegabytes;   // the largest it has been
};

unsigned long   processId();
double          secondsSinceProcessStart();   // since the operating system started this process
// Processor time of the whole process, all threads: with a software
// renderer the rasteriser's threads count too. Less sensitive than wall
// time to other programs on a busy machine.
double          processorSeconds();
ResidentMemory  residentMemory();

// Makes `link` show the run directory's file or folder `entry` without
// copying it, so a workspace costs next to nothing and sees later builds.
void linkRunDirectoryEntry(const std::filesystem::path& entry, const std::filesystem::path& link);

#endif
