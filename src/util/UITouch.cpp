#include "util/UITouch.h"

#include "runtime/Profiler.h"

namespace {

constexpr const char* kSlideMarker = "UITouch.OnSlider";

}  // namespace

void UITouch::TouchEvent::Invoke() {
    // A listener may add listeners; those hear the next raise.
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) {
        const std::function<void()> listener = listeners_[i];
        listener();
    }
}

void UITouch::Relay(TouchEvent& event, const char* marker, const rt::ui::PointerEventData& e) {
    // The control filters the same way before it calls its handlers; a relay says so itself.
    if (e.button != rt::ui::PointerButton::Primary || !IsInteractable()) return;
    rt::Profiler::Mark(marker);
    event.eventData = e;
    event.Invoke();
}

void UITouch::OnPointerDown(const rt::ui::PointerEventData& e) {
    Relay(m_OnTouchDown, "UITouch.OnTouchDown", e);
}

void UITouch::OnPointerUp(const rt::ui::PointerEventData& e) {
    Relay(m_OnTouchUp, "UITouch.OnTouchUp", e);
}

void UITouch::OnPointerExit(const rt::ui::PointerEventData& e) {
    Relay(m_OnTouchExit, "UITouch.OnTouchExit", e);
}

void UITouch::OnBeginDrag(const rt::ui::PointerEventData& e) {
    Relay(m_OnBeginSlide, kSlideMarker, e);
}

void UITouch::OnDrag(const rt::ui::PointerEventData& e) {
    Relay(m_OnSlide, kSlideMarker, e);
}

void UITouch::OnEndDrag(const rt::ui::PointerEventData& e) {
    Relay(m_OnEndSlide, kSlideMarker, e);
}
