#pragma once
// The figures `truckload --stats` prints at exit, as one JSON line:
//   {"startup_ms": …, "frames": …, "frame_ms": {"p50": …, "p95": …, "max": …}, "peak_rss_kb": …}
// Start-up runs from the process's start (the first of our code to run, before main) to the first
// frame presented; a frame's time is its update, drawing and presenting, without the wait that
// paces the frames; the peak memory is the process's resident high-water mark.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class RunStats {
public:
    using Clock = std::chrono::steady_clock;

    // The moment the process started, taken while the program's statics are initialised.
    static Clock::time_point ProcessStart();

    // One frame's own time; the first one also marks the end of start-up at `presentedAt`.
    void AddFrame(Clock::duration frameTime, Clock::time_point presentedAt);
    std::int64_t Frames() const { return static_cast<std::int64_t>(frameMs_.size()); }
    double StartupMs() const { return startupMs_; }
    // Nearest-rank percentile of the frame times in milliseconds, `q` in [0, 1]; 0 with no frames.
    double FramePercentileMs(double q) const;
    double FrameMaxMs() const;
    std::string Json() const;

    // Peak resident memory of this process in kB (VmHWM), 0 where the system does not say.
    static long PeakRssKb();

private:
    std::vector<double> frameMs_;
    double startupMs_ = 0.0;
};
