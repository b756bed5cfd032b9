#pragma once
// Settings shared by a UI subtree: its alpha multiplies every graphic below it, and it can make
// the controls below it not interactable or let the pointer pass through them altogether.
//
//   auto* group = pageContent->AddComponent<rt::CanvasGroup>();
//   group->alpha = 0.0f;   // fade the whole page in with a tween on alpha
#include "runtime/ui/UIBehaviour.h"

namespace rt {

class CanvasGroup : public UIBehaviour {
public:
    UiKind Kind() const override { return UiKind::Group; }
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stop at this group: the groups above it no longer apply below it.
    bool ignoreParentGroups = false;
};

}  // namespace rt
