// The window loop: frames run only while the window is shown, the clock does not jump over a
// pause, and the loop ends when the window asks to close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FrameDisplay.h"
#include "app/GameWindowLoop.h"
#include "runtime/Application.h"
#include "runtime/Input.h"
#include "runtime/Platform.h"

namespace {

// A window whose pause and close the test sets; it counts its pumps.
class ScriptedWindow final : public rt::Window {
public:
    int Width() const override { return 720; }
    int Height() const override { return 1280; }
    float Dpi() const override { return rt::kDefaultDpi; }
    void Resize(int, int, float) override {}
    void PumpEvents(rt::PointerInput&) override {
        ++pumps;
        // With pausedPumps at 6, the sixth pump clears the pause. At 0 the countdown is off, and
        // `paused` stays as the test set it.
        if (pausedPumps > 0 && --pausedPumps == 0) paused = false;
    }
    bool CloseRequested() const override { return closed; }
    bool Paused() const override { return paused; }

    int pumps = 0;
    int pausedPumps = 0;  // pumps until the pause ends
    bool paused = false;
    bool closed = false;
};

class CountingDisplay final : public FrameDisplay {
public:
    // Stores the clock's time for each drawn frame, so the list gives both the number of frames
    // and the gaps between them.
    void DrawFrame(rt::Application& app) override { drawnAt.push_back(app.Clock().Current().time); }
    void Screenshot(rt::Application&, const std::string&) override {}
    std::vector<double> drawnAt;
};

// Runs on a real clock at 30 frames a second, so a pause takes actual time.
struct LoopRig {
    LoopRig() {
        rt::Platform platform(rt::FrameClock(rt::FrameClock::Mode::Real, 30));
        auto owned = std::make_unique<ScriptedWindow>();
        // The raw pointer is taken before the move, which leaves `owned` empty. The application
        // then owns the window, so `window` is valid only as long as `app` lives.
        window = owned.get();
        platform.SetWindow(std::move(owned));
        app = std::make_unique<rt::Application>(std::move(platform));
    }
    ScriptedWindow* window = nullptr;
    std::unique_ptr<rt::Application> app;
    CountingDisplay display;
};

TEST(GameWindowLoopTest, APauseRunsNoFramesAndTheClockDoesNotJumpOverIt) {
    LoopRig rig;
    GameWindowLoop loop(*rig.app, rig.display);
    int firstFrames = 0;
    loop.SetOnFirstFrame([&firstFrames] { ++firstFrames; });
    ASSERT_TRUE(loop.RunFrame());
    ASSERT_TRUE(loop.RunFrame());

    rig.window->paused = true;
    rig.window->pausedPumps = 6;  // six polls of 50 ms: 0.3 s away
    // The sixth call ends the pause but still runs no frame, so the count stays at 2 until the
    // next call.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(loop.RunFrame());
    EXPECT_FALSE(rig.window->paused);
    EXPECT_EQ(loop.Frames(), 2) << "no frame runs while the window is paused";

    ASSERT_TRUE(loop.RunFrame());
    ASSERT_EQ(rig.display.drawnAt.size(), 3u);
    // Three frames at 30 a second, however long the pause lasted.
    EXPECT_LT(rig.display.drawnAt[2] - rig.display.drawnAt[1], 0.2);
    EXPECT_LT(rig.app->Clock().Current().deltaTime, 0.2f);
    EXPECT_EQ(firstFrames, 1);
    EXPECT_EQ(loop.Stats().Frames(), 3);
}

TEST(GameWindowLoopTest, EndsWhenTheWindowAsksToClose) {
    LoopRig rig;
    GameWindowLoop loop(*rig.app, rig.display);
    EXPECT_TRUE(loop.RunFrame());
    rig.window->closed = true;
    // The call that sees the close request returns false without running a frame, so the count
    // stays at 1.
    EXPECT_FALSE(loop.RunFrame());
    EXPECT_EQ(loop.Frames(), 1);
}

TEST(RunStatsTest, PercentilesAreNearestRankAndTheJsonHasEveryKey) {
    RunStats stats;
    // A fixed moment 40 ms after process start makes the startup time exact, whatever the test's
    // real speed.
    const auto at = RunStats::ProcessStart() + std::chrono::milliseconds(40);
    for (int ms : {5, 1, 4, 2, 3, 10, 6, 7, 8, 9}) stats.AddFrame(std::chrono::milliseconds(ms), at);
    EXPECT_NEAR(stats.StartupMs(), 40.0, 1e-6);
    // Nearest rank over ten sorted values: 0.5 × 10 gives rank 5, which is 5 ms, and 0.95 × 10 =
    // 9.5 rounds up to rank 10, which is 10 ms. The input is unsorted, so insertion order must not
    // matter.
    EXPECT_DOUBLE_EQ(stats.FramePercentileMs(0.5), 5.0);
    EXPECT_DOUBLE_EQ(stats.FramePercentileMs(0.95), 10.0);
    EXPECT_DOUBLE_EQ(stats.FrameMaxMs(), 10.0);
    const std::string json = stats.Json();
    for (const char* key : {"\"startup_ms\": 40.000", "\"frames\": 10", "\"p50\": 5.000", "\"p95\": 10.000",
                            "\"max\": 10.000", "\"peak_rss_kb\": "})
        EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
    EXPECT_GT(RunStats::PeakRssKb(), 0);
    // With no frames recorded there is no rank to pick, and the percentile is 0.
    EXPECT_DOUBLE_EQ(RunStats().FramePercentileMs(0.5), 0.0);
}

}  // namespace
