#pragma once
// What the renderer's measuring programs report, worked out the same way in each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <numeric>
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

inline double Mean(const std::vector<double>& values) {
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

inline double ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Per frame: the wall time, the CPU time of every thread of the process (the driver's
// rasteriser threads included: the work, whatever the machine's load makes of the wall time)
// and the CPU time of the calling thread (the part no thread count spreads).
class FrameMeter {
public:
    explicit FrameMeter(int frames) {
        for (auto* v : {&wall_, &cpu_, &mainCpu_}) v->reserve(static_cast<std::size_t>(frames));
    }
    void Begin() {
        start_ = std::chrono::steady_clock::now();
        cpuStart_ = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
        mainStart_ = ClockMs(CLOCK_THREAD_CPUTIME_ID);
    }
    void End() {
        wall_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count());
        cpu_.push_back(ClockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart_);
        mainCpu_.push_back(ClockMs(CLOCK_THREAD_CPUTIME_ID) - mainStart_);
    }
    // One JSON line: {"mode", "frames", "frame_ms": {"p50", "p95", "max"}, "cpu_ms": {"p50",
    // "mean"}, "main_cpu_ms": {"p50", "mean"}, "peak_rss_kb"} and `extra` ("key": value, ...).
    void Print(const char* mode, const std::string& extra = "") const {
        std::printf(
            "{\"mode\": \"%s\", \"frames\": %zu, \"frame_ms\": {\"p50\": %.3f, \"p95\": %.3f, \"max\": "
            "%.3f}, "
            "\"cpu_ms\": {\"p50\": %.3f, \"mean\": %.3f}, \"main_cpu_ms\": {\"p50\": %.3f, \"mean\": %.3f}, "
            "\"peak_rss_kb\": %ld%s%s}\n",
            mode, wall_.size(), Percentile(wall_, 0.5), Percentile(wall_, 0.95),
            wall_.empty() ? 0.0 : *std::max_element(wall_.begin(), wall_.end()), Percentile(cpu_, 0.5),
            Mean(cpu_), Percentile(mainCpu_, 0.5), Mean(mainCpu_), PeakRssKb(), extra.empty() ? "" : ", ",
            extra.c_str());
        std::fflush(stdout);
    }

private:
    std::chrono::steady_clock::time_point start_;
    double cpuStart_ = 0.0, mainStart_ = 0.0;
    std::vector<double> wall_, cpu_, mainCpu_;
};

// Milliseconds from main() to each step of start-up, as JSON: "startup_ms": {"window": ..., ...}.
class StartupLaps {
public:
    void Lap(const char* step) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        char text[64];
        std::snprintf(text, sizeof text, "%s\"%s\": %.2f", json_.empty() ? "" : ", ", step, ms);
        json_ += text;
    }
    std::string Json() const { return "\"startup_ms\": {" + json_ + "}"; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::string json_;
};

// Reads "--frames N", "--size WxH" and "--screenshot FILE" the way both measuring programs take them.
struct ProbeArgs {
    int frames = 300;
    int width = 720;
    int height = 1280;
    std::string screenshot;
    bool redrawAll = false;  // --redraw-all: every frame whole

    ProbeArgs(int argc, char** argv) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == "--redraw-all") redrawAll = true;
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string flag = argv[i];
            if (flag == "--screenshot") screenshot = argv[i + 1];
            if (flag == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
            if (flag == "--size") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        }
    }
};

}  // namespace benchmeasure
