#pragma once
// The pointer and the width of a page's canvas, for pages that follow a finger in canvas units
// (so a drag covers the same part of the layout on any screen).
#include "runtime/Math.h"

namespace rt {
class Node;
}

namespace PageCanvas {

// The width of the canvas `node` lies on, in canvas units; the screen's width in pixels when it
// lies on none.
float Width(const rt::Node& node);
// The primary pointer on that canvas; false when the pointer is not held.
bool HeldPointer(const rt::Node& node, rt::Vec2& canvasPoint);

}  // namespace PageCanvas
