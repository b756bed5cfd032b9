/*
 * Checks how pointer events that arrive between frames become a steady state for one frame. Events
 * go in through the Feed calls, BeginFrame latches them, and the mouse and touch getters then
 * report that frame until the next one begins. Latch and Expect wrap this cycle, so each call of
 * Latch in a test stands for one frame.
 */
#include <gtest/gtest.h>

#include "runtime/Application.h"
#include "runtime/Input.h"

namespace rt {
namespace {

// Each test's input and screen belong to an application of its own.
class InputTest : public ::testing::Test {
protected:
    Application app;
};

struct FrameState {
    bool down, up, held;
    int touches;
    TouchPhase phase;
};

FrameState Latch() {
    Input::BeginFrame();
    // Touch 0 is read only if a touch exists; Canceled merely fills the field otherwise, and
    // Expect then ignores it.
    return {Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), Input::GetMouseButton(0),
            Input::TouchCount(), Input::TouchCount() ? Input::GetTouch(0).phase : TouchPhase::Canceled};
}

void Expect(const FrameState& s, bool down, bool up, bool held, int touches, TouchPhase phase) {
    EXPECT_EQ(s.down, down);
    EXPECT_EQ(s.up, up);
    EXPECT_EQ(s.held, held);
    EXPECT_EQ(s.touches, touches);
    if (touches) {
        EXPECT_EQ(s.phase, phase);
    }
}

TEST_F(InputTest, PressMoveReleaseLatchPerFrame) {
    Expect(Latch(), false, false, false, 0, TouchPhase::Canceled);
    Input::FeedPointerDown({10, 20});
    Expect(Latch(), true, false, true, 1, TouchPhase::Began);
    EXPECT_EQ(Input::MousePosition(), Vec3(10, 20, 0));
    Expect(Latch(), false, false, true, 1, TouchPhase::Stationary);
    Input::FeedPointerMove({15, 20});
    // Two moves in one frame leave a single Moved phase at the last position.
    Input::FeedPointerMove({40, 25});
    Expect(Latch(), false, false, true, 1, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(40, 25));
    Input::FeedPointerUp({41, 25});
    // The touch is still counted in the frame that reports its end, although the button is no
    // longer held.
    Expect(Latch(), false, true, false, 1, TouchPhase::Ended);
    Expect(Latch(), false, false, false, 0, TouchPhase::Canceled);
    EXPECT_EQ(Input::MousePosition(), Vec3(41, 25, 0));  // stays where it was released
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
}

TEST_F(InputTest, DownAndUpInOneFrameBothReport) {
    Input::FeedPointerDown({5, 5});
    Input::FeedPointerUp({5, 5});
    // The button reports both edges at once, but a touch has one phase per frame, so its end has
    // to wait.
    Expect(Latch(), true, true, false, 1, TouchPhase::Began);
    // The touch still ends, one frame later, so a phase-driven reader sees a whole tap.
    Expect(Latch(), false, false, false, 1, TouchPhase::Ended);
    Expect(Latch(), false, false, false, 0, TouchPhase::Canceled);
}

TEST_F(InputTest, ScreenDefaultsAndOrientation) {
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1280);
    EXPECT_EQ(Screen::GetOrientation(), Screen::Orientation::Portrait);
    Screen::Set(1920, 1080, 96.0f);
    EXPECT_EQ(Screen::GetOrientation(), Screen::Orientation::Landscape);
    EXPECT_FLOAT_EQ(Screen::Dpi(), 96.0f);
    // Sizes below 1 are raised to 1, which keeps a ratio of width to height defined.
    Screen::Set(0, -5);
    EXPECT_EQ(Screen::Width(), 1);
    EXPECT_EQ(Screen::Height(), 1);
}

}  // namespace
}  // namespace rt
