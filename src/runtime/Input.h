#pragma once
// Pointer and key input, latched once per frame. The platform (window or script) feeds raw
// events; BeginFrame turns them into this frame's state. Positions are screen pixels, origin at
// the bottom-left, y up. The primary pointer is the mouse's left button or the first finger.
// Keys are named by their lower-case character ('f'); only diagnostics use them.
//
// Each run has its own PointerInput (see Runtime); the static Input and Screen below reach the
// running application's.
#include <mutex>
#include <string>
#include <vector>

#include "runtime/Math.h"
#include "runtime/Window.h"

namespace rt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class PointerInput {
public:
    // Platform side; events may be fed from any thread.
    void FeedPointerDown(const Vec2& position);
    void FeedPointerMove(const Vec2& position);
    void FeedPointerUp(const Vec2& position);
    void FeedKeyDown(char key);
    void BeginFrame();
    // Drops queued events and any pointer held (a window that loses the focus, say).
    void Reset();

    // Game side.
    bool GetMouseButtonDown(int button) const;  // went down during this frame
    bool GetMouseButtonUp(int button) const;    // went up during this frame
    bool GetMouseButton(int button) const;      // held
    Vec3 MousePosition() const;                 // z = 0
    int TouchCount() const;
    Touch GetTouch(int index) const;
    bool GetKeyDown(char key) const;  // pressed during this frame

private:
    struct Event {
        enum class Kind { Down, Move, Up } kind;
        Vec2 position;
    };
    void Queue(Event::Kind kind, const Vec2& position);
    TouchPhase PhaseOfFrame(bool endedFromLastFrame) const;

    mutable std::mutex mutex_;
    std::vector<Event> queue_;
    std::string keyQueue_;
    // Latched by BeginFrame.
    std::string keysDown_;
    bool held_ = false;
    bool downThisFrame_ = false;
    bool upThisFrame_ = false;
    // A press and release inside one frame shows its touch as Began now and Ended next frame.
    bool endTouchNextFrame_ = false;
    bool touchPresent_ = false;
    TouchPhase touchPhase_ = TouchPhase::Ended;
    Vec2 position_{0.0f};
    Vec2 previousPosition_{0.0f};
};

class Input {
public:
    // Platform side.
    static void FeedPointerDown(const Vec2& position);
    static void FeedPointerMove(const Vec2& position);
    static void FeedPointerUp(const Vec2& position);
    static void FeedKeyDown(char key);
    static void BeginFrame();
    static void Reset();

    // Game side.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    static Vec3 MousePosition();
    static int TouchCount();
    static Touch GetTouch(int index);
    static bool GetKeyDown(char key);
};

// The size and pixel density of the running application's window.
class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    // Asks the window for this size; a side below 1 counts as 1, a density of 0 or less as 326.
    static void Set(int width, int height, float dpi = kDefaultDpi);
    enum class Orientation { Portrait, Landscape };
    static Orientation GetOrientation();  // portrait when height >= width
};

}  // namespace rt
