#pragma once
// Pointer input, latched once per frame. The platform (window or script) feeds raw events;
// BeginFrame turns them into this frame's state. Positions are screen pixels, origin at the
// bottom-left, y up. The primary pointer is the mouse's left button or the first finger.
#include <vector>

#include "runtime/Math.h"

namespace rt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Platform side.
    static void FeedPointerDown(const Vec2& position);
    static void FeedPointerMove(const Vec2& position);
    static void FeedPointerUp(const Vec2& position);
    static void BeginFrame();
    static void Reset();

    // Game side.
    static bool GetMouseButtonDown(int button);  // went down during this frame
    static bool GetMouseButtonUp(int button);    // went up during this frame
    static bool GetMouseButton(int button);      // held
    static Vec3 MousePosition();                 // z = 0
    static int TouchCount();
    static Touch GetTouch(int index);
};

class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    static void Set(int width, int height, float dpi = 326.0f);
    enum class Orientation { Portrait, Landscape };
    static Orientation GetOrientation();  // portrait when height >= width
};

}  // namespace rt
