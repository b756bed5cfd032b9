/*
 * Shifts listed elements by fixed distances when the screen is narrower in proportion than the
 * design. Apply does the work in one pass, from Awake or from a caller that fills the list later.
 * ScreenNeedsFix decides for the whole list, then each entry is moved by its position kind and
 * made taller if it asks for it.
 */
#include "util/UIAutoFix.h"

#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/ui/RectTransform.h"

namespace {

constexpr int kDesignLikeHeight = 1334;
constexpr int kDesignLikeWidth = 750;

}  // namespace

bool UIAutoFix::ScreenNeedsFix() const {
    const int width = rt::Screen::Width(), height = rt::Screen::Height();
    // A 1080 x 2340 screen has 2.17 against the design's 1.78 and goes on; 720 x 1280 has the same
    // ratio and stops here.
    if (static_cast<float>(height) / static_cast<float>(width) <= devHeigth / devWidgth) return false;
    return height != kDesignLikeHeight && width != kDesignLikeWidth;
}

// Every move is along the element's own y in canvas units, so that elements of one list move
// alike whatever their parents.
void UIAutoFix::Move(rt::Node& node, float dy) {
    if (auto* rect = node.GetComponent<rt::RectTransform>()) {
        rect->SetAnchoredPosition(rect->AnchoredPosition() + rt::Vec2(0.0f, dy));
        return;
    }
    node.SetLocalPosition(node.LocalPosition() + rt::Vec3(0.0f, dy, 0.0f));
}

// Above (positive) or below the centre line of its parent's rectangle.
float UIAutoFix::HeightAboveCentre(const rt::Node& node) {
    // A node without a parent is measured from 0.
    const float centre = node.Parent() ? rt::ui::NodeRect(*node.Parent()).Center().y : 0.0f;
    return node.LocalPosition().y - centre;
}

void UIAutoFix::Apply() {
    if (applied_ || UIAdaptList.empty()) return;
    // Set before the screen test, so a screen that needs nothing also uses up the one run. An
    // empty list does not, which lets Awake pass before the list is filled.
    applied_ = true;
    if (!ScreenNeedsFix()) return;
    for (const UIAdapt& adapt : UIAdaptList) {
        if (!adapt.transform) continue;
        rt::Node& node = *adapt.transform;
        switch (adapt.uiPosition) {
            case AnchorPreSet::MIDDLE: {
                // Read once before moving: with a distance of 100, 30 becomes 130 and -30 becomes
                // -130, while an element exactly on the line stays.
                const float y = HeightAboveCentre(node);
                if (y > 0.0f) Move(node, adapt.moveDistance);
                if (y < 0.0f) Move(node, -adapt.moveDistance);
                break;
            }
            case AnchorPreSet::TOP:
                Move(node, -adapt.moveDistance);
                break;
            case AnchorPreSet::BUTTOM:
                Move(node, adapt.moveDistance);
                break;
        }
        if (adapt.enableAdaptHeight)
            if (auto* rect = node.GetComponent<rt::RectTransform>())
                rect->SetHeight(rect->Height() + adapt.adaptHeight);
    }
}
