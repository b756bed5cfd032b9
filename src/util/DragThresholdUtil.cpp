/*
 * Multiplies the threshold of the event system on its own node, or else of the current one, by dpi
 * / 160.
 */
#include "util/DragThresholdUtil.h"

#include <algorithm>

#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/ui/EventSystem.h"

namespace {

constexpr float kBaseDpi = 160.0f;

}  // namespace

int DragThresholdUtil::ScaledThreshold(int threshold, float dpi) {
    // The fraction is dropped: 5 at 250 dpi gives 7.
    return std::max(threshold, static_cast<int>(dpi * static_cast<float>(threshold) / kBaseDpi));
}

void DragThresholdUtil::Start() {
    auto* events = GetNode().GetComponent<rt::ui::EventSystem>();
    if (!events) events = rt::ui::EventSystem::Current();
    if (!events) return;
    events->pixelDragThreshold = ScaledThreshold(events->pixelDragThreshold, rt::Screen::Dpi());
}
