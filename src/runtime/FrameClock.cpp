#include "runtime/FrameClock.h"

#include <algorithm>
#include <thread>

namespace rt {
namespace {

constexpr int kDefaultFrameRate = 30;
// A stalled frame (debugger, window drag) counts as at most this long.
constexpr float kMaxRealDelta = 1.0f / 3.0f;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

FrameClock::FrameClock(Mode mode, int targetFrameRate)
    : mode_(mode), targetFrameRate_(std::max(0, targetFrameRate)) {}

void FrameClock::SetTargetFrameRate(int fps) {
    targetFrameRate_ = std::max(0, fps);
}

float FrameClock::FixedStep() const {
    const int fps = targetFrameRate_ > 0 ? targetFrameRate_ : kDefaultFrameRate;
    return 1.0f / static_cast<float>(fps);
}

FrameTime FrameClock::Tick() {
    if (mode_ == Mode::Fixed) {
        if (current_.frame > 0) current_.time += static_cast<double>(current_.deltaTime);
        current_.deltaTime = FixedStep();
        ++current_.frame;
        return current_;
    }
    using Clock = std::chrono::steady_clock;
    if (!started_) {
        started_ = true;
        start_ = lastTick_ = Clock::now();
        current_ = FrameTime{FixedStep(), 0.0, 1};
        return current_;
    }
    if (mode_ == Mode::Real && targetFrameRate_ > 0) {
        const auto minFrame = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / targetFrameRate_));
        std::this_thread::sleep_until(lastTick_ + minFrame);
    }
    const auto now = Clock::now();
    current_.deltaTime = std::min(kMaxRealDelta, static_cast<float>(Seconds(now - lastTick_)));
    current_.time = Seconds(now - start_);
    ++current_.frame;
    lastTick_ = now;
    return current_;
}

}  // namespace rt
