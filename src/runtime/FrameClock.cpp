/*
 * Produces each frame's timing, either by stepping a virtual clock or by reading the steady clock.
 * In the wall-clock modes Tick measures from two marks, start_ and lastTick_, which the first Tick
 * sets; until then Pause has no effect. Resume slides both marks forward by the time away, so
 * neither time nor deltaTime sees the gap.
 */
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
        // Adds the step of the frame that just ended, before the new step is set, so time is where
        // this frame starts: at 30 fps the first three frames read 0, 1/30 and 2/30 s.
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
    // A Tick while paused ends the pause: a frame is being run.
    Resume();
    lastWait_ = Clock::duration::zero();
    if (mode_ == Mode::Real && targetFrameRate_ > 0) {
        const auto minFrame = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / targetFrameRate_));
        const auto before = Clock::now();
        const auto due = lastTick_ + minFrame;
        if (before < due) {
            std::this_thread::sleep_until(due);
            lastWait_ = Clock::now() - before;
        }
    }
    const auto now = Clock::now();
    // Only deltaTime is capped. After a 2 s stall it reads 1/3 while time moves on by the full 2
    // s, so summed deltas can fall behind time.
    current_.deltaTime = std::min(kMaxRealDelta, static_cast<float>(Seconds(now - lastTick_)));
    current_.time = Seconds(now - start_);
    ++current_.frame;
    lastTick_ = now;
    return current_;
}

void FrameClock::Pause() {
    if (mode_ == Mode::Fixed || paused_ || !started_) return;
    paused_ = true;
    pausedAt_ = std::chrono::steady_clock::now();
}

void FrameClock::Resume() {
    if (!paused_) return;
    paused_ = false;
    const auto away = std::chrono::steady_clock::now() - pausedAt_;
    start_ += away;
    lastTick_ += away;
}

}  // namespace rt
