#pragma once
// What the renderer's measuring programs report, worked out the same way in each.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace benchmeasure {

// The process's peak resident memory so far.
inline long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

}  // namespace benchmeasure
