#pragma once
// The base of every control that the pointer can press or drag (buttons, touch relays, scroll
// views). The event system (ui/EventSystem.h) calls the Send* entry points; they keep the
// pressed state and pass the event on to the virtual handlers only for the primary button
// (a touch, or the left mouse button) and only while the control is interactable.
//
//   class Knob : public rt::Selectable {
//       bool HandlesDrag() const override { return true; }
//       void OnDrag(const rt::ui::PointerEventData& e) override { Turn(e.canvasDelta.x); }
//   };
//
// A control is hit where its node's rectangle is (through the node's scale and rotation: at
// scale 0 it has no area and is never hit). Presses go to the nearest control at or above the
// front-most element under the pointer that HandlesPress(); drags past the threshold to the
// nearest one that HandlesDrag() (a button inside a scroll view: the view scrolls, the button
// loses its press). A control that is not interactable still stops the press from reaching
// anything behind it (the press belongs to the UI), it just does not react.
//
// Overriding OnDisable or OnDestroy: call the Selectable's, which drops a press in progress.
#include "runtime/Math.h"
#include "runtime/ui/PointerEventData.h"
#include "runtime/ui/UIBehaviour.h"

namespace rt {

class Graphic;

class Selectable : public UIBehaviour {
public:
    UiKind Kind() const override { return UiKind::Selectable; }
    bool interactable = true;
    // Tinted with the colours below while drawn; nullptr: the graphic on the control's node.
    Graphic* targetGraphic = nullptr;
    Vec4 normalColor{1.0f};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // The flag, an active and enabled component, and no CanvasGroup above that forbids it.
    bool IsInteractable() const;
    // Held down by the pointer, which is still over it.
    bool IsPressed() const { return pressed_ && inside_; }
    Graphic* TargetGraphic() const;
    Vec4 Tint() const;
    // The tint once it is known whether the control is interactable (the draw list knows).
    Vec4 TintWhen(bool interactableNow) const;
    // Active, with area (no zero scale on the way up) and on a canvas.
    bool IsVisible() const;

    virtual bool HandlesPress() const { return true; }
    virtual bool HandlesDrag() const { return false; }

    // Event system entry points.
    void SendPointerDown(const ui::PointerEventData& e);
    void SendPointerUp(const ui::PointerEventData& e);
    void SendPointerEnter(const ui::PointerEventData& e);
    void SendPointerExit(const ui::PointerEventData& e);
    void SendPointerClick(const ui::PointerEventData& e);
    // Sent at the press to the control that would take the drag (a scroll view stops there).
    void SendInitializePotentialDrag(const ui::PointerEventData& e);
    void SendBeginDrag(const ui::PointerEventData& e);
    void SendDrag(const ui::PointerEventData& e);
    void SendEndDrag(const ui::PointerEventData& e);
    // Forgets a press without telling the control (the event system went away).
    void ResetPointerState() { pressed_ = inside_ = false; }

    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual void OnPointerDown(const ui::PointerEventData&) {}
    virtual void OnPointerUp(const ui::PointerEventData&) {}
    virtual void OnPointerEnter(const ui::PointerEventData&) {}
    virtual void OnPointerExit(const ui::PointerEventData&) {}
    virtual void OnPointerClick(const ui::PointerEventData&) {}
    virtual void OnInitializePotentialDrag(const ui::PointerEventData&) {}
    virtual void OnBeginDrag(const ui::PointerEventData&) {}
    virtual void OnDrag(const ui::PointerEventData&) {}
    virtual void OnEndDrag(const ui::PointerEventData&) {}

private:
    bool Accepts(const ui::PointerEventData& e) const;
    void Release();

    bool pressed_ = false;
    bool inside_ = false;
};

}  // namespace rt
