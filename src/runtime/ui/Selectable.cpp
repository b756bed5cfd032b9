/*
 * Filters pointer events before they reach a control's handlers and keeps the two flags behind its
 * pressed look. Press, click and drag events pass only when Accepts agrees; up, enter and exit
 * update their flag even while the control is not interactable and withhold just the handler.
 * Disabling or destroying the control clears both flags and then tells the event systems to forget
 * it.
 */
#include "runtime/ui/Selectable.h"

#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/EventSystem.h"

namespace rt {

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // The walk starts at the control's own node and goes up. A group that ignores its parents is
    // still tested itself before it ends the walk, and a disabled group neither forbids nor ends
    // it.
    for (const Node* n = &GetNode(); n; n = n->Parent()) {
        const auto* group = n->GetComponent<CanvasGroup>();
        if (group && group->IsActiveAndEnabled()) {
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) break;
        }
    }
    return true;
}

Graphic* Selectable::TargetGraphic() const {
    return targetGraphic ? targetGraphic : GetNode().GetComponent<Graphic>();
}

Vec4 Selectable::Tint() const {
    return TintWhen(IsInteractable());
}

Vec4 Selectable::TintWhen(bool interactableNow) const {
    if (!interactableNow) return disabledColor;
    return IsPressed() ? pressedColor : normalColor;
}

bool Selectable::IsVisible() const {
    if (!GetNode().ActiveInHierarchy()) return false;
    const Canvas* canvas = nullptr;
    const ui::Affine2 toCanvas = ui::NodeToCanvas(GetNode(), &canvas);
    return canvas && toCanvas.Invertible();
}

bool Selectable::Accepts(const ui::PointerEventData& e) const {
    return e.button == ui::PointerButton::Primary && IsInteractable();
}

void Selectable::SendPointerDown(const ui::PointerEventData& e) {
    if (!Accepts(e)) return;
    // Sets inside_ as well, because IsPressed needs both flags and the press may come without an
    // enter before it.
    pressed_ = inside_ = true;
    OnPointerDown(e);
}

void Selectable::SendPointerUp(const ui::PointerEventData& e) {
    // An up whose down was refused is dropped here. The flag falls before the interactable test,
    // so a control disabled during the press does not stay pressed.
    if (e.button != ui::PointerButton::Primary || !pressed_) return;
    pressed_ = false;
    if (IsInteractable()) OnPointerUp(e);
}

void Selectable::SendPointerEnter(const ui::PointerEventData& e) {
    if (e.button != ui::PointerButton::Primary) return;
    inside_ = true;
    if (IsInteractable()) OnPointerEnter(e);
}

void Selectable::SendPointerExit(const ui::PointerEventData& e) {
    if (e.button != ui::PointerButton::Primary) return;
    inside_ = false;
    if (IsInteractable()) OnPointerExit(e);
}

void Selectable::SendPointerClick(const ui::PointerEventData& e) {
    if (Accepts(e)) OnPointerClick(e);
}

void Selectable::SendInitializePotentialDrag(const ui::PointerEventData& e) {
    if (Accepts(e)) OnInitializePotentialDrag(e);
}

void Selectable::SendBeginDrag(const ui::PointerEventData& e) {
    if (Accepts(e)) OnBeginDrag(e);
}

void Selectable::SendDrag(const ui::PointerEventData& e) {
    if (Accepts(e)) OnDrag(e);
}

void Selectable::SendEndDrag(const ui::PointerEventData& e) {
    if (Accepts(e)) OnEndDrag(e);
}

void Selectable::Release() {
    ResetPointerState();
    for (ui::EventSystem* system : ui::EventSystem::All()) system->Forget(this);
}

void Selectable::OnDisable() {
    Release();
}

void Selectable::OnDestroy() {
    Release();
}

}  // namespace rt
