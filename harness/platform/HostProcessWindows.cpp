#include "HostProcess.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <psapi.h>

namespace
{
    const double FILETIME_TICKS_PER_SECOND = 1e7;   // FILETIME counts 100 ns
    const double BYTES_PER_MEGABYTE = 1024.0 * 1024.0;

    double seconds(const FILETIME& time)
    {
        ULARGE_INTEGER ticks;
        ticks.LowPart = time.dwLowDateTime;
        ticks.HighPart = time.dwHighDateTime;
        return ticks.QuadPart / FILETIME_TICKS_PER_SECOND;
    }

    struct ProcessTimes
    {
        FILETIME creation, exit, kernel, user;
    };

    ProcessTimes processTimes()
    {
        ProcessTimes times{};
        GetProcessTimes(GetCurrentProcess(), &times.creation, &times.exit, &times.kernel, &times.user);
        return times;
    }
}

unsigned long processId()
{
    return GetCurrentProcessId();
}

double secondsSinceProcessStart()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return seconds(now) - seconds(processTimes().creation);
}

// Windows counts processor time in ticks of its scheduler's clock (15.6 ms
// by default; wine passes on the kernel's 10 ms): fine for a whole run,
// coarse for a single frame.
double processorSeconds()
{
    const ProcessTimes times = processTimes();
    return seconds(times.kernel) + seconds(times.user);
}

ResidentMemory residentMemory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return {0, 0};
    return {counters.WorkingSetSize / BYTES_PER_MEGABYTE, counters.PeakWorkingSetSize / BYTES_PER_MEGABYTE};
}

// Symbolic links need a privilege on Windows; hard links of each file, in
// folders of the workspace's own, need none. Windows keeps a program or
// library that a process has loaded from being deleted through any of its
// links, so the workspace could not be removed while the process runs; and
// a loaded library is used from memory whatever folder asks for it by
// name. So what this process has loaded already stays out.
void linkRunDirectoryEntry(const std::filesystem::path& entry, const std::filesystem::path& link)
{
    namespace fs = std::filesystem;
    if (fs::is_directory(entry))
    {
        fs::create_directory(link);
        for (const fs::directory_entry& inside : fs::directory_iterator(entry))
            linkRunDirectoryEntry(inside.path(), link / inside.path().filename());
    }
    else if (!GetModuleHandleW(entry.filename().c_str()))
        fs::create_hard_link(entry, link);
}

void runFrames(std::function<bool()> frame, std::function<void()> done)
{
    while (frame())
        continue;
    done();
}
