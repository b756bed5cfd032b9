#pragma once
// Moves chosen UI elements apart on screens taller than the design, once, when it is created:
// elements at the top come down, elements at the bottom go up, elements of the middle move away
// from the centre line, each by its moveDistance in canvas units; an element can also be made
// taller. Screens as tall as the design or wider (and 750 × 1334, just above the design's
// ratio) are left alone.
//
//   auto* fix = hud->AddComponent<UIAutoFix>();   // after the elements are placed
//   fix->UIAdaptList = {{AnchorPreSet::TOP, topBar}, {AnchorPreSet::BUTTOM, bottomBar}};
//   fix->Apply();                                 // Awake applies an already filled list
#include <vector>

#include "runtime/Component.h"

namespace rt {
class Node;
}

enum class AnchorPreSet : int { MIDDLE = 0, TOP = 1, BUTTOM = 2 };

struct UIAdapt {
    AnchorPreSet uiPosition = AnchorPreSet::MIDDLE;
    rt::Node* transform = nullptr;
    float moveDistance = 100.0f;
    bool enableAdaptHeight = false;
    float adaptHeight = 0.0f;
};

class UIAutoFix : public rt::Component {
public:
    std::vector<UIAdapt> UIAdaptList;
    float devHeigth = 1920.0f;
    float devWidgth = 1080.0f;

    void Awake() override { Apply(); }
    // Adapts the listed elements to the current screen; later calls do nothing.
    void Apply();
    // Whether the current screen is taller than the design and so gets the adaptation.
    bool ScreenNeedsFix() const;

private:
    static void Move(rt::Node& node, float dy);
    static float HeightAboveCentre(const rt::Node& node);
    bool applied_ = false;
};
