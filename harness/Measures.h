#ifndef MEASURES_H
#define MEASURES_H

#include <vector>

// The figures tests and benchmarks take of a run, each computed one way.

// The value at `fraction` (0..1) of the sorted values, by nearest rank:
// the element at round(fraction * (count - 1)). 0 for no values.
double percentile(std::vector<double> values, double fraction);
double median(std::vector<double> values);       // percentile 0.5
double mean(const std::vector<double>& values);  // 0 for no values

// Processor time of the whole process, all threads: with a software
// renderer the rasteriser's threads count too. Less sensitive than wall
// time to other programs on a busy machine.
double processorSeconds();

// Resident memory of this process, from the kernel's account of it.
struct ResidentMemory
{
    double megabytes;       // resident now
    double peakMegabytes;   // the largest it has been
};
ResidentMemory residentMemory();

#endif
