/*
 * Linux answers to the host-process queries, read from /proc and POSIX clocks.
 */
#include "HostProcess.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

unsigned long processId()
{
    return static_cast<unsigned long>(getpid());
}

// The kernel counts a process's start time in clock ticks since boot.
double secondsSinceProcessStart()
{
    const int startTimeField = 22;              // of /proc/self/stat, counted from 1
    const int firstFieldAfterName = 3;
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    // Reads tokens for fields 3 to 22, twenty in all, so field ends holding the start time.
    for (int index = firstFieldAfterName; index <= startTimeField && fields >> field; ++index)
        continue;
    const double startTicks = std::strtod(field.c_str(), nullptr);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // CLOCK_BOOTTIME counts from boot like the start time; at 100 ticks per second, 90000 ticks
    // and now at 1000.5 s give 100.5 s.
    return now.tv_sec + now.tv_nsec / 1e9 - startTicks / sysconf(_SC_CLK_TCK);
}

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

ResidentMemory residentMemory()
{
    // /proc/self/status gives VmRSS (now) and VmHWM (peak) in kilobytes.
    const double kilobytesPerMegabyte = 1024;
    ResidentMemory memory{0, 0};
    std::ifstream status("/proc/self/status");
    std::string key;
    double kilobytes = 0;
    while (status >> key)
    {
        if (key == "VmRSS:" && status >> kilobytes)
            memory.megabytes = kilobytes / kilobytesPerMegabyte;
        else if (key == "VmHWM:" && status >> kilobytes)
            memory.peakMegabytes = kilobytes / kilobytesPerMegabyte;
        // Drops the rest of the line, the kB unit or an unwanted key's value.
        status.ignore(1024, '\n');
    }
    return memory;
}

void linkRunDirectoryEntry(const std::filesystem::path& entry, const std::filesystem::path& link)
{
    std::filesystem::create_symlink(entry, link);
}

void runFrames(std::function<bool()> frame, std::function<void()> done)
{
    while (frame())
        continue;
    done();
}
