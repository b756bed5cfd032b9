/*
 * Queues touches and mouse events in drawable pixels until Deliver replays them in order. A Down
 * takes owner_ if it is free; the matching Up, a cancel or Release frees it. Points are converted
 * when they are queued, so SetSizes must be current by then.
 */
#include "runtime/web/WebPointer.h"

#include "runtime/Input.h"

namespace rt {

void WebPointer::SetSizes(double cssWidth, double cssHeight, int drawableWidth, int drawableHeight) {
    // A collapsed canvas has no CSS size; a scale of 1 avoids dividing by zero.
    scaleX_ = cssWidth > 0.0 ? drawableWidth / cssWidth : 1.0;
    scaleY_ = cssHeight > 0.0 ? drawableHeight / cssHeight : 1.0;
    drawableHeight_ = drawableHeight;
}

Vec2 WebPointer::ToDrawable(double x, double y) const {
    return {static_cast<float>(x * scaleX_), static_cast<float>(drawableHeight_ - y * scaleY_)};
}

void WebPointer::Queue(Kind kind, double x, double y) {
    last_ = ToDrawable(x, y);
    events_.push_back({kind, last_});
}

void WebPointer::TouchStart(long finger, double x, double y) {
    if (owner_ != Owner::None) return;
    owner_ = Owner::Finger;
    finger_ = finger;
    Queue(Kind::Down, x, y);
}

void WebPointer::TouchMove(long finger, double x, double y) {
    if (owner_ == Owner::Finger && finger == finger_) Queue(Kind::Move, x, y);
}

void WebPointer::TouchEnd(long finger, double x, double y) {
    if (owner_ != Owner::Finger || finger != finger_) return;
    owner_ = Owner::None;
    Queue(Kind::Up, x, y);
}

void WebPointer::TouchCancel(long finger) {
    if (owner_ != Owner::Finger || finger != finger_) return;
    owner_ = Owner::None;
    // A cancel brings no position, so the Up repeats the last one queued.
    events_.push_back({Kind::Up, last_});
}

void WebPointer::MouseDown(double x, double y) {
    if (owner_ != Owner::None) return;
    owner_ = Owner::Mouse;
    Queue(Kind::Down, x, y);
}

void WebPointer::MouseMove(double x, double y) {
    // Moves with no button held pass too, as hovering.
    if (owner_ != Owner::Finger) Queue(Kind::Move, x, y);
}

void WebPointer::MouseUp(double x, double y) {
    if (owner_ != Owner::Mouse) return;
    owner_ = Owner::None;
    Queue(Kind::Up, x, y);
}

// No Up is queued for a press still held, so the caller must also reset its PointerInput, as
// WebWindow::PumpEvents does.
void WebPointer::Release() {
    owner_ = Owner::None;
    events_.clear();
}

void WebPointer::Deliver(PointerInput& input) {
    for (const Event& event : events_) {
        switch (event.kind) {
            case Kind::Down:
                input.FeedPointerDown(event.position);
                break;
            case Kind::Move:
                input.FeedPointerMove(event.position);
                break;
            case Kind::Up:
                input.FeedPointerUp(event.position);
                break;
        }
    }
    events_.clear();
}

}  // namespace rt
