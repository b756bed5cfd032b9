/*
 * Gives width and pointer in the units of the node's canvas, both falling back to screen pixels
 * without one, so the two can be compared.
 */
#include "pages/PageCanvas.h"

#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace {

constexpr int kPrimaryButton = 0;

const rt::Canvas* CanvasOf(const rt::Node& node) {
    const auto* rect = node.GetComponent<rt::RectTransform>();
    return rect ? rect->GetCanvas() : nullptr;
}

}  // namespace

namespace PageCanvas {

float Width(const rt::Node& node) {
    const rt::Canvas* canvas = CanvasOf(node);
    return canvas ? canvas->Size().x : static_cast<float>(rt::Screen::Width());
}

bool HeldPointer(const rt::Node& node, rt::Vec2& canvasPoint) {
    // Returns before writing canvasPoint, so the caller's old value stays and the result must be
    // checked first.
    if (!rt::Input::GetMouseButton(kPrimaryButton)) return false;
    const rt::Vec2 screen(rt::Input::MousePosition());
    const rt::Canvas* canvas = CanvasOf(node);
    canvasPoint = canvas ? canvas->ScreenToCanvas(screen) : screen;
    return true;
}

}  // namespace PageCanvas
