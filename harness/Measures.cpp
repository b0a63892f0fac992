#include "Measures.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(std::lround(fraction * (values.size() - 1)))];
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / values.size();
}

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

ResidentMemory residentMemory()
{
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
        status.ignore(1024, '\n');
    }
    return memory;
}
