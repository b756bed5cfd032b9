#include "runtime/ui/Button.h"

namespace rt {

bool Button::Click() {
    if (!IsInteractable()) return false;
    Invoke();
    return true;
}

void Button::OnPointerClick(const ui::PointerEventData&) {
    Invoke();
}

// A handler may replace onClick or destroy the button: it runs from a copy.
void Button::Invoke() {
    if (!onClick) return;
    const std::function<void()> handler = onClick;
    handler();
}

}  // namespace rt
