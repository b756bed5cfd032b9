#pragma once
// The one owner of time. Fixed mode advances virtual time by exactly one step per frame
// (1/30 s by default) for headless runs and tests; real mode measures wall time and, with a
// target frame rate, sleeps so frames are not shorter than 1/rate; hosted mode measures wall
// time too but never sleeps, for a host that paces the frames itself (a browser's frame
// callback).
#include <chrono>
#include <cstdint>

namespace rt {

struct FrameTime {
    float deltaTime = 0.0f;
    double time = 0.0;       // seconds since the clock started, at the start of this frame
    std::int64_t frame = 0;  // frames ticked so far, this one included
};

class FrameClock {
public:
    enum class Mode { Fixed, Real, Hosted };

    explicit FrameClock(Mode mode = Mode::Fixed, int targetFrameRate = 30);

    Mode GetMode() const { return mode_; }
    // Fixed mode: the step becomes 1/fps. Real mode: frames are capped at fps (0 = uncapped).
    // Hosted mode: only the first frame's step.
    void SetTargetFrameRate(int fps);
    int TargetFrameRate() const { return targetFrameRate_; }
    float FixedStep() const;

    // Advances one frame and returns its timing.
    FrameTime Tick();
    const FrameTime& Current() const { return current_; }
    // How long the last Tick slept to keep to the frame rate (Real mode; zero otherwise).
    std::chrono::steady_clock::duration LastWait() const { return lastWait_; }

    // Stops the wall clock of Real and Hosted mode (a window minimised): the time that passes
    // until Resume counts for nothing, so the first frame after it is an ordinary step. Fixed
    // mode has no wall clock to stop. Pausing twice, or resuming an unpaused clock, does nothing.
    void Pause();
    void Resume();
    bool Paused() const { return paused_; }

private:
    Mode mode_;
    int targetFrameRate_;
    FrameTime current_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastTick_;
    std::chrono::steady_clock::time_point pausedAt_;
    std::chrono::steady_clock::duration lastWait_{};
    bool started_ = false;
    bool paused_ = false;
};

}  // namespace rt
