/*
 * Each call steps the application, draws and presents one frame, then records its time; while the
 * window is paused, a short sleep and an event pump take the place of the frame.
 */
#include "app/GameWindowLoop.h"

#include <thread>

#include "app/FrameDisplay.h"
#include "runtime/Application.h"

bool GameWindowLoop::RunFrame() {
    rt::Window& window = app_.GetPlatform().GetWindow();
    if (window.CloseRequested()) return false;
    if (window.Paused()) {
        WaitWhilePaused();
        return !window.CloseRequested();
    }
    using Clock = RunStats::Clock;
    const Clock::time_point start = Clock::now();
    app_.Step();
    display_.DrawFrame(app_);
    const Clock::time_point presented = Clock::now();
    // The wait that paces the loop is taken off: 16 ms from start to present with a 10 ms wait
    // counts as 6.
    stats_.AddFrame(presented - start - app_.Clock().LastWait(), presented);
    if (stats_.Frames() == 1 && onFirstFrame_) onFirstFrame_();
    return !window.CloseRequested();
}

void GameWindowLoop::WaitWhilePaused() {
    // The next Tick resumes the clock.
    app_.Clock().Pause();
    std::this_thread::sleep_for(kPausedPoll);
    app_.GetPlatform().GetWindow().PumpEvents(app_.GetRuntime().input);
}
