#pragma once
// What the event system tells a control about the pointer. Screen fields are pixels (origin
// bottom-left, y up, as rt::Input reports them); canvas fields are the same points in units of
// the control's canvas, so a drag measured with them covers the same part of the layout on any
// screen.
#include <cstdint>

#include "runtime/Math.h"

namespace rt {
class Node;
}

namespace rt::ui {

enum class PointerButton { Primary = 0, Secondary = 1, Middle = 2 };

struct PointerEventData {
    PointerButton button = PointerButton::Primary;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};  // since the previous event of this gesture
    Vec2 pressPosition{0.0f};
    Vec2 canvasPosition{0.0f};
    Vec2 canvasDelta{0.0f};
    Vec2 canvasPressPosition{0.0f};
    bool dragging = false;
    // Still a click when released over the pressed control (a drag of another control ends it).
    bool eligibleForClick = false;
    Node* pressedNode = nullptr;  // the control the gesture was pressed on
    Node* hitNode = nullptr;      // the front-most UI element under the pointer now
    std::int64_t frame = 0;
};

}  // namespace rt::ui
