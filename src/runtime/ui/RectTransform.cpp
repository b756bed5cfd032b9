/*
 * Keeps a node's local position equal to an anchor reference point in the parent's rectangle plus
 * the anchored position. The reference is cached: the anchor and pivot setters recompute it
 * through KeepAnchored, and Sync moves the node by its change when the parent's rectangle differs.
 * Sizes are worked out on demand from the parent's rectangle, and canvas and screen shapes are
 * mapped from the local one.
 */
#include "runtime/ui/RectTransform.h"

#include "runtime/Node.h"
#include "runtime/ui/Canvas.h"

namespace rt {

namespace ui {

// Both anchors are the same point, so `size` is stored as sizeDelta unchanged, whatever the
// parent's size.
Node* CreateRectNode(Node& parent, std::string name, Vec2 size, Vec2 position, Vec2 anchor) {
    Node* node = parent.CreateChild(std::move(name));
    auto* rect = node->AddComponent<RectTransform>();
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot(anchor);
    rect->SetSize(size);
    rect->SetAnchoredPosition(position);
    return node;
}

Rect NodeRect(const Node& node) {
    // The RectTransform is tested before the canvas, so a canvas node that has one still gives its
    // rectangle; a canvas without one ends the climb.
    for (const Node* n = &node; n; n = n->Parent()) {
        if (auto* rt = n->GetComponent<RectTransform>()) return rt->LocalRect();
        if (n->GetComponent<Canvas>()) break;
    }
    return {};
}

}  // namespace ui

ui::Rect RectTransform::ParentRect() const {
    const Node* parent = GetNode().Parent();
    return parent ? ui::NodeRect(*parent) : ui::Rect{};
}

// Per axis: a parent from -200 with size 400, anchors 0 and 1 and pivot 0.25 give -200 + 400 ×
// 0.25 = -100.
Vec2 RectTransform::AnchorReference(const ui::Rect& parentRect) const {
    return parentRect.min + parentRect.size * glm::mix(anchorMin_, anchorMax_, pivot_);
}

void RectTransform::Awake() {
    const Vec2 anchored(GetNode().LocalPosition());
    // The reference must be in place before SetAnchoredPosition adds it: a local x of 30 with
    // reference 50 ends at 80.
    reference_ = AnchorReference(ParentRect());
    referenceValid_ = true;
    SetAnchoredPosition(anchored);
}

// Deliberately not refreshed when the parent changes size: Sync needs the old value to know how
// far to shift the node.
const Vec2& RectTransform::Reference() const {
    if (!referenceValid_) {
        reference_ = AnchorReference(ParentRect());
        referenceValid_ = true;
    }
    return reference_;
}

template <class F>
void RectTransform::KeepAnchored(F&& change) {
    // Read before the change, while the old reference still matches the node's position;
    // afterwards the same position would give a different offset.
    const Vec2 anchored = AnchoredPosition();
    change();
    reference_ = AnchorReference(ParentRect());
    referenceValid_ = true;
    SetAnchoredPosition(anchored);
}

void RectTransform::SetAnchorMin(const Vec2& v) {
    KeepAnchored([&] { anchorMin_ = v; });
}

void RectTransform::SetAnchorMax(const Vec2& v) {
    KeepAnchored([&] { anchorMax_ = v; });
}

void RectTransform::SetAnchors(const Vec2& min, const Vec2& max) {
    KeepAnchored([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}

void RectTransform::SetPivot(const Vec2& v) {
    KeepAnchored([&] { pivot_ = v; });
}

Vec2 RectTransform::AnchoredPosition() const {
    return Vec2(GetNode().LocalPosition()) - Reference();
}

void RectTransform::SetAnchoredPosition(const Vec2& p) {
    const Vec2 local = Reference() + p;
    // Keeps z, which the 2D layout does not own.
    GetNode().SetLocalPosition(Vec3(local, GetNode().LocalPosition().z));
}

// A parent 400 wide with anchors 0 and 1 and a sizeDelta of -40 gives 360.
Vec2 RectTransform::SizeIn(const ui::Rect& parentRect) const {
    return parentRect.size * (anchorMax_ - anchorMin_) + sizeDelta_;
}

ui::Rect RectTransform::LocalRectIn(const ui::Rect& parentRect) const {
    const Vec2 size = SizeIn(parentRect);
    return {-pivot_ * size, size};
}

Vec2 RectTransform::Size() const {
    // Equal anchors make the parent's size irrelevant, which saves the climb to find it.
    if (anchorMin_ == anchorMax_) return sizeDelta_;
    return SizeIn(ParentRect());
}

// The inverse of SizeIn: 300 wide in a 400 wide parent with anchors 0 and 1 stores -100.
void RectTransform::SetSize(const Vec2& size) {
    const Vec2 stretch =
        anchorMin_ == anchorMax_ ? Vec2(0.0f) : ParentRect().size * (anchorMax_ - anchorMin_);
    sizeDelta_ = size - stretch;
}

void RectTransform::SetWidth(float width) {
    SetSize({width, Height()});
}

void RectTransform::SetHeight(float height) {
    SetSize({Width(), height});
}

ui::Rect RectTransform::LocalRect() const {
    const Vec2 size = Size();
    return {-pivot_ * size, size};
}

ui::Quad RectTransform::CanvasQuad() const {
    const Canvas* canvas = nullptr;
    const ui::Affine2 toCanvas = ui::NodeToCanvas(GetNode(), &canvas);
    if (!canvas) return {};
    return toCanvas.Map(LocalRect());
}

ui::Rect RectTransform::ScreenRect() const {
    const Canvas* canvas = GetCanvas();
    if (!canvas) return {};
    ui::Quad quad = CanvasQuad();
    // Corners are mapped one by one and bounded last, so a rotated node gives the upright box
    // around it.
    for (Vec2& corner : quad.corners) corner = canvas->CanvasToScreen(corner);
    return quad.Bounds();
}

Canvas* RectTransform::GetCanvas() const {
    for (const Node* n = &GetNode(); n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>()) return c;
    return nullptr;
}

void RectTransform::Sync(const ui::Rect& parentRect) {
    const Vec2 reference = AnchorReference(parentRect);
    // The first call just records the reference. Later ones add the difference instead of setting
    // a position, so movement by tweens is kept: if an anchor at the right edge goes from 200 to
    // 300, the node moves by 100.
    if (referenceValid_ && reference != reference_) {
        const Vec3 local = GetNode().LocalPosition();
        GetNode().SetLocalPosition(local + Vec3(reference - reference_, 0.0f));
    }
    reference_ = reference;
    referenceValid_ = true;
}

}  // namespace rt
