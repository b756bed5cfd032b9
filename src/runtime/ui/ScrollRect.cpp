/*
 * Scrolls by moving the content node's local position, with all measuring done in the space of the
 * content's parent. Drag events place the content from where the gesture began, while Update
 * measures the speed during a drag and afterwards glides or springs the content. Both rely on
 * Overshoot, which gives the correction that brings the content back within its limits.
 */
#include "runtime/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "runtime/Node.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

namespace {

// Below this speed (units per second) a glide has stopped.
constexpr float kRestSpeed = 1.0f;
// An overshoot smaller than this is snapped away.
constexpr float kRestOffset = 0.05f;

// The pull needed to stretch the content `overshoot` past its end grows ever harder: the
// shown stretch approaches the view's size but never reaches it.
float RubberBand(float overshoot, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // In a view of 100, an overshoot of 100 shows as about 35.5. The test above keeps the division
    // away from zero.
    const float stretched = viewSize * (1.0f - 1.0f / (std::fabs(overshoot) * 0.55f / viewSize + 1.0f));
    return std::copysign(stretched, overshoot);
}

// A critically damped spring from `current` toward `target` taking about `smoothTime` seconds.
float Spring(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x): a smoothTime of 0.1 and dt of 0.05 give x = 1 and 1 / 2.715, about
    // 0.368. It stays between 0 and 1 for any positive step, so a long frame does not make the
    // spring blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    return target + (change + temp) * decay;
}

ui::Rect MapBounds(const ui::Affine2& m, const ui::Rect& r) {
    return m.Map(r).Bounds();
}

}  // namespace

Vec2 ScrollRect::ContentPosition() const {
    return Vec2(content->GetNode().LocalPosition());
}

// An axis that is switched off keeps its current value, so callers can pass both; an unchanged
// position is not written to the node.
void ScrollRect::SetContentPosition(const Vec2& p) {
    Vec2 target = p;
    const Vec2 current = ContentPosition();
    if (!horizontal) target.x = current.x;
    if (!vertical) target.y = current.y;
    if (target == current) return;
    content->GetNode().SetLocalPosition(Vec3(target, content->GetNode().LocalPosition().z));
}

// The view's rectangle in the space of the content's parent, so that it compares directly with
// ContentBounds. When the view is that parent no mapping is needed; otherwise it goes up to the
// canvas and back down. Without a viewport the scroll node itself is the view.
ui::Rect ScrollRect::ViewBounds() const {
    const Node* parent = content->GetNode().Parent();
    const Node& view = viewport ? viewport->GetNode() : GetNode();
    if (parent == &view) return ui::NodeRect(view);
    const ui::Affine2 canvasToParent = parent ? ui::NodeToCanvas(*parent).Inverse() : ui::Affine2{};
    return MapBounds(canvasToParent * ui::NodeToCanvas(view), ui::NodeRect(view));
}

// Built from position and scale alone, so the content is taken as unrotated.
ui::Rect ScrollRect::ContentBounds() const {
    const Node& node = content->GetNode();
    const Vec3& p = node.LocalPosition();
    const Vec3& s = node.LocalScale();
    return MapBounds(ui::Affine2{s.x, 0.0f, 0.0f, s.y, p.x, p.y}, content->LocalRect());
}

// What to add to the content's position, after a move by `delta`, to be within limits; zero when
// it already is. With a view from 0 to 100 and a content 300 high whose bottom would be at 20, the
// y result is -20.
Vec2 ScrollRect::Overshoot(const Vec2& delta) const {
    ui::Rect c = ContentBounds();
    c.min += delta;
    const ui::Rect v = ViewBounds();
    Vec2 offset{0.0f};
    if (movementType == MovementType::Unrestricted) return offset;
    if (horizontal) {
        // A content narrower than the view keeps to its left edge.
        if (c.size.x <= v.size.x || c.min.x > v.min.x)
            offset.x = v.min.x - c.min.x;
        else if (c.Max().x < v.Max().x)
            offset.x = v.Max().x - c.Max().x;
    }
    if (vertical) {
        // A content shorter than the view keeps to its top edge.
        if (c.size.y <= v.size.y || c.Max().y < v.Max().y)
            offset.y = v.Max().y - c.Max().y;
        else if (c.min.y > v.min.y)
            offset.y = v.min.y - c.min.y;
    }
    return offset;
}

// Pointer movement is measured in the same space as the content's position, so the two can be
// added whatever the scale of the canvas or parent.
Vec2 ScrollRect::PointerInContentParent(const Vec2& screen) const {
    const Canvas* canvas = nullptr;
    const Node* parent = content->GetNode().Parent();
    const ui::Affine2 parentToCanvas = parent ? ui::NodeToCanvas(*parent, &canvas) : ui::Affine2{};
    const Vec2 point = canvas ? canvas->ScreenToCanvas(screen) : screen;
    return parentToCanvas.Inverse().Apply(point);
}

// 1 shows the top of the content and 0 the bottom. With a content of 300, a view of 100 and the
// content's bottom 50 below the view's, the result is 50 / 200 = 0.25.
float ScrollRect::VerticalNormalizedPosition() const {
    if (!content) return 0.0f;
    const ui::Rect c = ContentBounds();
    const ui::Rect v = ViewBounds();
    const float hidden = c.size.y - v.size.y;
    if (hidden <= 0.0f) return c.min.y > v.min.y ? 1.0f : 0.0f;
    return (v.min.y - c.min.y) / hidden;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    if (!content) return;
    const ui::Rect c = ContentBounds();
    const ui::Rect v = ViewBounds();
    const float hidden = std::max(0.0f, c.size.y - v.size.y);
    const float targetMin = v.min.y - std::clamp(value, 0.0f, 1.0f) * hidden;
    SetContentPosition(ContentPosition() + Vec2(0.0f, targetMin - c.min.y));
    // Otherwise a glide under way would carry the content off the position just set.
    velocity_.y = 0.0f;
}

// Pressing catches a gliding content at once, before it is known whether a drag follows.
void ScrollRect::OnInitializePotentialDrag(const ui::PointerEventData&) {
    velocity_ = Vec2(0.0f);
}

void ScrollRect::OnBeginDrag(const ui::PointerEventData& e) {
    if (!content) return;
    dragging_ = true;
    // From the press point, so the content stays under the finger from the first touch on.
    pointerStart_ = PointerInContentParent(e.pressPosition);
    contentStart_ = ContentPosition();
}

void ScrollRect::OnDrag(const ui::PointerEventData& e) {
    if (!content || !dragging_) return;
    // Worked out from the start of the gesture rather than from the last event, so limits and
    // rubber banding applied earlier do not add up.
    Vec2 position = contentStart_ + (PointerInContentParent(e.position) - pointerStart_);
    // Overshoot adds its argument to where the content is now, hence the difference.
    const Vec2 offset = Overshoot(position - ContentPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        const ui::Rect view = ViewBounds();
        // The offset has already put the content at its limit; this gives back a reduced part of
        // the pull. Dragged 100 too far in a view of 100, it rests about 35.5 past the edge.
        if (offset.x != 0.0f) position.x -= RubberBand(offset.x, view.size.x);
        if (offset.y != 0.0f) position.y -= RubberBand(offset.y, view.size.y);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const ui::PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    // A drag cut off by disabling may get no end event, and a leftover flag would keep Update from
    // gliding or springing.
    dragging_ = false;
    velocity_ = Vec2(0.0f);
    Selectable::OnDisable();
}

void ScrollRect::Update(float deltaTime) {
    // A zero step would divide by zero when the speed is measured below.
    if (!content || deltaTime <= 0.0f) return;
    const Vec2 offset = Overshoot(Vec2(0.0f));
    Vec2 position = ContentPosition();
    if (!dragging_ && (offset != Vec2(0.0f) || velocity_ != Vec2(0.0f))) {
        for (int axis = 0; axis < 2; ++axis) {
            if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) {
                velocity_[axis] = 0.0f;
                continue;
            }
            // Inertia is left out while the content is past its end; the spring takes over the
            // remaining speed, so the change is smooth.
            if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                if (std::fabs(offset[axis]) < kRestOffset && std::fabs(velocity_[axis]) < kRestSpeed) {
                    position[axis] += offset[axis];
                    velocity_[axis] = 0.0f;
                } else {
                    position[axis] = Spring(position[axis], position[axis] + offset[axis], velocity_[axis],
                                            elasticity, deltaTime);
                }
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second: at 0.135, a speed
                // of 1000 falls to 135 whatever the frame rate, until it drops below the rest
                // speed.
                velocity_[axis] *= std::pow(decelerationRate, deltaTime);
                if (std::fabs(velocity_[axis]) < kRestSpeed) velocity_[axis] = 0.0f;
                position[axis] += velocity_[axis] * deltaTime;
            } else {
                velocity_[axis] = 0.0f;
            }
        }
        // Checked after the move, so the content stops at the edge within the same frame, and the
        // speed into the edge is dropped.
        if (movementType == MovementType::Clamped) {
            const Vec2 back = Overshoot(position - ContentPosition());
            position += back;
            for (int axis = 0; axis < 2; ++axis)
                if (back[axis] != 0.0f) velocity_[axis] = 0.0f;
        }
        SetContentPosition(position);
    }
    if (dragging_ && inertia) {
        const Vec2 now = ContentPosition();
        const Vec2 measured = (now - previousPosition_) / deltaTime;
        // Blended over several frames so one uneven frame does not decide the glide: a step of
        // 0.02 takes in 20% of the new value. Holding still before release lets the speed fade
        // toward zero.
        velocity_ = glm::mix(velocity_, measured, std::min(1.0f, deltaTime * 10.0f));
    }
    // Recorded when not dragging too, so the first frame of a drag measures just the movement
    // since the last update.
    previousPosition_ = ContentPosition();
}

}  // namespace rt
