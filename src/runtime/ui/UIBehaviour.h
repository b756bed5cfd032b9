#pragma once
// The base of the UI components: it tells the layout pass what a component is with one virtual
// call, so a frame's walk over the UI tests each component once.
#include "runtime/Component.h"

namespace rt {

enum class UiKind { Rect, Graphic, Selectable, Particles, Group, Canvas, RectMask, SpriteMask };

class UIBehaviour : public Component {
public:
    virtual UiKind Kind() const = 0;
};

}  // namespace rt
