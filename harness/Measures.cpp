/*
 * Plain summary statistics over samples; percentile sorts its own copy.
 */
#include "Measures.h"

#include <algorithm>
#include <cmath>

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With five values and fraction 0.9, 0.9 × 4 = 3.6 rounds to index 4, the largest.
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
