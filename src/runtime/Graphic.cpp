#include "runtime/Graphic.h"

#include <algorithm>

namespace rt {

void Image::SetFillAmount(float v) {
    fillAmount_ = std::clamp(v, 0.0f, 1.0f);
}

bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    if (onClick) onClick();
    return true;
}

}  // namespace rt
