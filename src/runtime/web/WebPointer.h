#pragma once
// The pointer of a browser canvas: touches and the mouse in CSS pixels of the canvas (origin
// top-left) become the one pointer of PointerInput in drawable pixels (origin bottom-left, y
// up), as the desktop window gives it. The first finger down drives the pointer until it lifts
// or is cancelled; other fingers are ignored; the mouse's left button counts only while no
// finger holds the pointer, and a finger only while the mouse does not.
//
//   pointer.SetSizes(390, 844, 780, 1688);        // the canvas in CSS and drawable pixels
//   pointer.TouchStart(7, 100, 200);               // finger 7 at CSS (100, 200)
//   pointer.Deliver(input);                        // a Down at (200, 1288)
#include <vector>

#include "runtime/Math.h"

namespace rt {

class PointerInput;

class WebPointer {
public:
    void SetSizes(double cssWidth, double cssHeight, int drawableWidth, int drawableHeight);

    void TouchStart(long finger, double x, double y);
    void TouchMove(long finger, double x, double y);
    void TouchEnd(long finger, double x, double y);
    // The browser took the touch away (a system gesture, an alert): the pointer lifts where it was.
    void TouchCancel(long finger);
    // Left button only.
    void MouseDown(double x, double y);
    void MouseMove(double x, double y);
    void MouseUp(double x, double y);
    // The page was hidden: whatever held the pointer lets go, and nothing is queued.
    void Release();

    // Hands the events since the last call to `input`.
    void Deliver(PointerInput& input);
    // Drawable pixels of a CSS point of the canvas.
    Vec2 ToDrawable(double x, double y) const;

private:
    enum class Owner { None, Mouse, Finger };
    enum class Kind { Down, Move, Up };
    struct Event {
        Kind kind;
        Vec2 position;
    };
    void Queue(Kind kind, double x, double y);

    double scaleX_ = 1.0, scaleY_ = 1.0;
    int drawableHeight_ = 1;
    Owner owner_ = Owner::None;
    long finger_ = 0;
    Vec2 last_{0.0f};
    std::vector<Event> events_;
};

}  // namespace rt
