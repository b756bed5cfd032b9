/*
 * Collects the time of each frame and turns the list into percentiles, a maximum and one line of
 * JSON. Start-up is the span from a static clock reading to the first AddFrame. Times stay in the
 * order they arrived, so a percentile sorts a copy on each call.
 */
#include "app/RunStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Initialised with the program's statics, before main and before any window or driver loads.
const RunStats::Clock::time_point processStart = RunStats::Clock::now();

double Milliseconds(RunStats::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

RunStats::Clock::time_point RunStats::ProcessStart() {
    return processStart;
}

void RunStats::AddFrame(Clock::duration frameTime, Clock::time_point presentedAt) {
    if (frameMs_.empty()) startupMs_ = Milliseconds(presentedAt - processStart);
    // The caller subtracts the pacing wait, so a duration below zero is counted as 0.
    frameMs_.push_back(std::max(0.0, Milliseconds(frameTime)));
}

double RunStats::FramePercentileMs(double q) const {
    if (frameMs_.empty()) return 0.0;
    std::vector<double> sorted = frameMs_;
    std::sort(sorted.begin(), sorted.end());
    // Five frames at q = 0.5 give 2.5, rounded up to rank 3, index 2, the middle one. At q = 0 the
    // rank is 0 and the smallest time is returned.
    const double rank = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size()));
    const std::size_t index = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double RunStats::FrameMaxMs() const {
    return frameMs_.empty() ? 0.0 : *std::max_element(frameMs_.begin(), frameMs_.end());
}

std::string RunStats::Json() const {
    std::ostringstream out;
    out << "{\"startup_ms\": " << Fixed(startupMs_) << ", \"frames\": " << Frames()
        << ", \"frame_ms\": {\"p50\": " << Fixed(FramePercentileMs(0.5))
        << ", \"p95\": " << Fixed(FramePercentileMs(0.95)) << ", \"max\": " << Fixed(FrameMaxMs())
        << "}, \"peak_rss_kb\": " << PeakRssKb() << "}";
    return out.str();
}

long RunStats::PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Searching backwards from position 0 can match only at the start of the line.
        if (line.rfind("VmHWM:", 0) != 0) continue;
        // Extraction skips the blanks after the six-character label and stops before the unit.
        std::istringstream fields(line.substr(6));
        long kb = 0;
        fields >> kb;
        return kb;
    }
    return 0;
}
