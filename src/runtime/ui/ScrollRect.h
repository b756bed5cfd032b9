#pragma once
// A scroll view: dragging inside it moves its content, which keeps moving after the release and
// slows down (inertia); past the ends it either stretches and springs back (Elastic), stops
// (Clamped) or goes on (Unrestricted). The content is usually a child of the viewport, which
// carries a RectMask.
//
//   auto* scroll = viewport->AddComponent<rt::ScrollRect>();
//   scroll->content = listContent->GetComponent<rt::RectTransform>();   // top-anchored, pivot at its top
//   listContent->GetComponent<rt::RectTransform>()->SetHeight(rows * rowHeight);
//
// Buttons inside still click on a tap; a press that moves past the drag threshold scrolls the
// view instead and the button gets no click. Distances are in the content's parent's units, so
// the content follows the finger on any screen. Moves run in the component's Update.
#include "runtime/Math.h"
#include "runtime/ui/Geometry.h"
#include "runtime/ui/Selectable.h"

namespace rt {

class RectTransform;

class ScrollRect : public Selectable {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // nullptr: this node's rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring-back takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second

    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(const Vec2& v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vec2(0.0f); }
    bool IsDragging() const { return dragging_; }
    // 1 shows the top of the content, 0 its bottom.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);

    bool HandlesPress() const override { return false; }
    bool HandlesDrag() const override { return true; }
    void Update(float deltaTime) override;
    void OnDisable() override;

protected:
    void OnInitializePotentialDrag(const ui::PointerEventData& e) override;
    void OnBeginDrag(const ui::PointerEventData& e) override;
    void OnDrag(const ui::PointerEventData& e) override;
    void OnEndDrag(const ui::PointerEventData& e) override;

private:
    // Both in the space of the content's parent.
    ui::Rect ViewBounds() const;
    ui::Rect ContentBounds() const;
    // How far the content, moved by `delta`, must move back to sit within the view.
    Vec2 Overshoot(const Vec2& delta) const;
    Vec2 PointerInContentParent(const Vec2& screen) const;
    Vec2 ContentPosition() const;
    void SetContentPosition(const Vec2& p);

    bool dragging_ = false;
    Vec2 velocity_{0.0f};
    Vec2 pointerStart_{0.0f};
    Vec2 contentStart_{0.0f};
    Vec2 previousPosition_{0.0f};
};

}  // namespace rt
