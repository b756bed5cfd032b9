#pragma once
// The game's frame loop in a window: one frame is the application's step (clock, events, input,
// update), then drawing and presenting. While the window is paused (minimised, in the
// background) no frame runs: the clock is paused, so the game's time does not jump on return,
// and the events are pumped every kPausedPoll until the pause ends. Pacing is the clock's: a
// Real clock sleeps out the rest of each frame, a Hosted one never waits (--uncapped).
//
//   GameWindowLoop loop(app, display);
//   while (loop.RunFrame()) {}          // until the window asks to close
#include <chrono>
#include <cstdint>
#include <functional>

#include "app/RunStats.h"

namespace rt {
class Application;
}
class FrameDisplay;

class GameWindowLoop {
public:
    static constexpr std::chrono::milliseconds kPausedPoll{50};

    GameWindowLoop(rt::Application& app, FrameDisplay& display) : app_(app), display_(display) {}

    // Runs one frame, or waits one poll while the window is paused. False once the window has
    // asked to close (nothing more runs then).
    bool RunFrame();
    // Called once, right after the first frame has been presented.
    void SetOnFirstFrame(std::function<void()> callback) { onFirstFrame_ = std::move(callback); }

    std::int64_t Frames() const { return stats_.Frames(); }
    const RunStats& Stats() const { return stats_; }

private:
    void WaitWhilePaused();

    rt::Application& app_;
    FrameDisplay& display_;
    RunStats stats_;
    std::function<void()> onFirstFrame_;
};
