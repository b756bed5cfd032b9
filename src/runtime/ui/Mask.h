#pragma once
// Masks clip what the UI subtree below them draws, and where its controls can be hit.
//
//   viewport->AddComponent<rt::RectMask>();         // a scroll list shows only its viewport
//   auto* outline = truck->AddComponent<rt::Image>();
//   outline->sprite = "UI/Common/TruckSilhouette";
//   truck->AddComponent<rt::SpriteMask>();          // the rising fill shows inside the truck
//
// RectMask clips to the node's rectangle. SpriteMask clips to the opaque pixels of the sprite
// of the Image on its node (the renderer tests them; hit testing uses the rectangle), and
// draws that image itself only with showMaskGraphic. Masks nest: the inner one clips within
// the outer. A nested canvas with its own sorting is not clipped by masks above it.
#include "runtime/ui/UIBehaviour.h"

namespace rt {

class RectMask : public UIBehaviour {
public:
    UiKind Kind() const override { return UiKind::RectMask; }
};

class SpriteMask : public UIBehaviour {
public:
    UiKind Kind() const override { return UiKind::SpriteMask; }
    bool showMaskGraphic = false;
};

}  // namespace rt
