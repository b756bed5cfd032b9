/*
 * Feeds hand-made SDL events to the window and checks what the game side then sees, along with the
 * arithmetic that fits a window to a display. A test pushes events onto SDL's queue, calls
 * PollEvents to take them in, and calls rt::Input::BeginFrame before it reads the pointer or keys;
 * the input checks rely on that order. Quit, pause and resize skip Input and come back in the
 * value PollEvents returns.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace rendertest {
namespace {

TEST(WindowFitTest, ScalesDownToTheDisplayKeepingTheAspect) {
    // The smaller of the two ratios scales both sides. In the first row 1080 / 1280 = 0.84375 and
    // 720 * 0.84375 = 607.5, which is cut to 607; in the third 360 / 720 = 0.5 gives 640.
    const struct {
        int w, h, maxW, maxH, wantW, wantH;
    } cases[] = {
        {720, 1280, 1920, 1080, 607, 1080},  // a landscape desktop: height decides
        {720, 1280, 800, 1400, 720, 1280},   // fits
        {720, 1280, 360, 2000, 360, 640},    // width decides
        {720, 1280, 0, 0, 720, 1280},        // no display known
        {0, -5, 100, 100, 1, 1},             // nonsense sizes become 1 x 1
    };
    for (const auto& c : cases) {
        // FitToDisplay changes its first two arguments in place, so it gets copies and the
        // messages can still show the sizes asked for.
        int w = c.w, h = c.h;
        rt::SdlWindow::FitToDisplay(w, h, c.maxW, c.maxH);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " on " << c.maxW << "x" << c.maxH;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " on " << c.maxW << "x" << c.maxH;
    }
}

class WindowTest : public RenderTest {
protected:
    // SDL copies the event into its queue, so the parameter may go away on return.
    static void Push(SDL_Event event) { SDL_PushEvent(&event); }
    static void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the position has to go into the member that belongs to the
        // type; a motion has no use for the button.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
        }
        Push(e);
    }
    // Touch positions are fractions of the window, 0 to 1 from the top-left, where Mouse takes
    // pixels.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    static void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
};

// The pointer tests below work out their expected positions from kWidth and kHeight, so they
// depend on this equality.
TEST_F(WindowTest, DrawableSizeIsTheScreen) {
    EXPECT_EQ(window->DrawableWidth(), kWidth);
    EXPECT_EQ(window->DrawableHeight(), kHeight);
    EXPECT_EQ(rt::Screen::Width(), kWidth);
    EXPECT_EQ(rt::Screen::Height(), kHeight);
    EXPECT_EQ(window->VideoDriver(), "offscreen");
}

// The left button is the finger, in pixels from the bottom-left; other buttons do nothing.
TEST_F(WindowTest, MouseDrivesThePointerWithYUp) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT);
    Mouse(SDL_MOUSEBUTTONDOWN, 30, 40);
    window->PollEvents();
    rt::Input::BeginFrame();
    EXPECT_TRUE(rt::Input::GetMouseButtonDown(0));
    // SDL counts y downward from the top, so 40 becomes kHeight - 40.
    EXPECT_EQ(rt::Input::MousePosition(), rt::Vec3(30.0f, kHeight - 40.0f, 0.0f));

    Mouse(SDL_MOUSEMOTION, 50, 60);
    Mouse(SDL_MOUSEBUTTONUP, 50, 60);
    window->PollEvents();
    rt::Input::BeginFrame();
    EXPECT_TRUE(rt::Input::GetMouseButtonUp(0));
    EXPECT_EQ(rt::Input::MousePosition(), rt::Vec3(50.0f, kHeight - 60.0f, 0.0f));
}

// The first finger down is the pointer until it lifts; a second finger is ignored, and the
// mouse does not steal a press a finger holds.
// Letter keys reach the input as their character, once per press (the frame readout's F).
TEST_F(WindowTest, LetterKeysReachTheInput) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_f;
    Push(key);
    // SDL marks the events of a held key this way; both events reach the same poll.
    key.key.repeat = 1;
    Push(key);
    window->PollEvents();
    rt::Input::BeginFrame();
    EXPECT_TRUE(rt::Input::GetKeyDown('f'));
    EXPECT_FALSE(rt::Input::GetKeyDown('g'));
    // Nothing was pushed since, not even a key-up, so the press has to end by itself after one
    // frame.
    window->PollEvents();
    rt::Input::BeginFrame();
    EXPECT_FALSE(rt::Input::GetKeyDown('f')) << "a held key does not press again";
}

TEST_F(WindowTest, FirstFingerDrivesThePointer) {
    Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
    window->PollEvents();
    rt::Input::BeginFrame();
    EXPECT_TRUE(rt::Input::GetMouseButtonDown(0));
    EXPECT_EQ(rt::Input::MousePosition(), rt::Vec3(0.25f * kWidth, 0.5f * kHeight, 0.0f));

    Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
    Finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    // Lifting the ignored finger must not release the pointer, which is why the button still
    // counts as held below.
    Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    window->PollEvents();
    rt::Input::BeginFrame();
    EXPECT_TRUE(rt::Input::GetMouseButton(0));
    // This y tells the direction: 0.25 from the top is 0.75 from the bottom, whereas the 0.5 used
    // earlier is the same both ways.
    EXPECT_EQ(rt::Input::MousePosition(), rt::Vec3(0.5f * kWidth, 0.75f * kHeight, 0.0f));

    Finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    window->PollEvents();
    rt::Input::BeginFrame();
    EXPECT_TRUE(rt::Input::GetMouseButtonUp(0));
}

TEST_F(WindowTest, ReportsQuitPauseAndResize) {
    EXPECT_FALSE(window->PollEvents().quit);

    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    rt::WindowEvents events = window->PollEvents();
    // The paused flag is a state that stays set from poll to poll; pauseChanged is true only in
    // the poll that saw the change.
    EXPECT_TRUE(events.paused);
    EXPECT_TRUE(events.pauseChanged);
    events = window->PollEvents();
    EXPECT_TRUE(events.paused);
    EXPECT_FALSE(events.pauseChanged);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    events = window->PollEvents();
    EXPECT_FALSE(events.paused);
    EXPECT_TRUE(events.pauseChanged);

    SDL_SetWindowSize(window->Handle(), 300, 400);
    // The pushed event has zeros for its size, so the 300 x 400 expected below cannot come from
    // it.
    WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    events = window->PollEvents();
    EXPECT_TRUE(events.resized);
    EXPECT_EQ(rt::Screen::Width(), 300);
    EXPECT_EQ(rt::Screen::Height(), 400);
    EXPECT_FALSE(window->PollEvents().resized) << "reported once";

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    Push(key);
    EXPECT_TRUE(window->PollEvents().quit);
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(window->PollEvents().quit);
}

}  // namespace
}  // namespace rendertest
