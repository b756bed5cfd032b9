/*
 * Checks the three modes of the frame clock. Fixed adds one exact step of virtual time per tick,
 * Real measures wall time and waits to hold the rate down, and Hosted measures without waiting. In
 * each mode a tick returns the frame's number, counted from 1, with its time and delta.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "runtime/FrameClock.h"

namespace rt {
namespace {

TEST(ClockTest, FixedModeStepsExactlyOneFrameOfVirtualTime) {
    FrameClock clock;
    EXPECT_EQ(clock.GetMode(), FrameClock::Mode::Fixed);
    EXPECT_EQ(clock.TargetFrameRate(), 30);
    FrameTime t = clock.Tick();
    EXPECT_FLOAT_EQ(t.deltaTime, 1.0f / 30.0f);
    EXPECT_EQ(t.time, 0.0);
    EXPECT_EQ(t.frame, 1);
    // The first tick stands at time 0, so thirty more reach frame 31 and 30 * 1/30 = 1 second.
    for (int i = 0; i < 30; ++i) t = clock.Tick();
    EXPECT_EQ(t.frame, 31);
    EXPECT_NEAR(t.time, 1.0, 1e-6);
    EXPECT_EQ(clock.Current().frame, 31);

    clock.SetTargetFrameRate(60);
    EXPECT_FLOAT_EQ(clock.FixedStep(), 1.0f / 60.0f);
    t = clock.Tick();
    EXPECT_NEAR(t.time, 1.0 + 1.0 / 30.0, 1e-6);  // the frame that just ended was still 1/30
    EXPECT_FLOAT_EQ(t.deltaTime, 1.0f / 60.0f);
    // A rate of zero falls back to 30 instead of dividing by it.
    clock.SetTargetFrameRate(0);
    EXPECT_FLOAT_EQ(clock.FixedStep(), 1.0f / 30.0f);
}

TEST(ClockTest, RealModeMeasuresWallTimeAndCapsTheRate) {
    FrameClock clock(FrameClock::Mode::Real, 50);
    const auto start = std::chrono::steady_clock::now();
    clock.Tick();
    FrameTime t{};
    for (int i = 0; i < 5; ++i) t = clock.Tick();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Five waits of 0.02 s make 0.1 s, less a millisecond of slack for timer precision.
    EXPECT_GE(wall, 5 * 0.02 - 1e-3);  // never faster than 50 frames a second
    EXPECT_GE(t.deltaTime, 0.02f - 1e-3f);
    EXPECT_GT(t.time, 0.09);
    EXPECT_EQ(t.frame, 6);
}

// A host that calls the tick itself (a browser) paces the frames: the clock never waits.
TEST(ClockTest, HostedModeMeasuresWallTimeWithoutWaiting) {
    FrameClock clock(FrameClock::Mode::Hosted, 30);
    const auto start = std::chrono::steady_clock::now();
    FrameTime t = clock.Tick();
    // No earlier frame exists to measure, so the first delta is the nominal step.
    EXPECT_FLOAT_EQ(t.deltaTime, 1.0f / 30.0f);
    for (int i = 0; i < 5; ++i) t = clock.Tick();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(wall, 5.0 / 30.0) << "a capped Real clock would take at least 5/30 s";
    EXPECT_EQ(t.frame, 6);
    EXPECT_GE(t.time, 0.0);
}

}  // namespace
}  // namespace rt
