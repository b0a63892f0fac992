#ifndef MEASURES_H
#define MEASURES_H

#include "platform/HostProcess.h"

#include <vector>

// The figures tests and benchmarks take of a run, each computed one way;
// what the operating system counts (processor time, memory) comes from
// HostProcess.h.

// The value at `fraction` (0..1) of the sorted values, by nearest rank:
// the element at round(fraction * (count - 1)). 0 for no values.
double percentile(std::vector<double> values, double fraction);
double median(std::vector<double> values);       // percentile 0.5
double mean(const std::vector<double>& values);  // 0 for no values

#endif
