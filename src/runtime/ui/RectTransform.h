#pragma once
// The rectangle of a UI node inside its parent's rectangle.
//
//   auto* rt = node->AddComponent<rt::RectTransform>();
//   rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});   // hangs from the top centre of the parent
//   rt->SetPivot({0.5f, 1.0f});
//   rt->SetSize({300.0f, 120.0f});
//   rt->SetAnchoredPosition({0.0f, -40.0f});       // 40 units below the parent's top edge
//
// The node's local position is the pivot's place in the parent's space; the anchored position
// is that place measured from the anchor reference point (the anchors spread over the parent's
// rectangle, blended by the pivot). Moving, scaling or rotating the node as a node (tweens do)
// acts about the pivot. When the parent's rectangle changes (another screen, a new size), the
// next layout pass shifts the node so that its anchored position stays.
//
// Size: with both anchors equal the size is sizeDelta; stretched anchors add the parent's size
// times (anchorMax - anchorMin). SetWidth/SetHeight/SetSize set the size whatever the anchors.
// A node under a canvas without a RectTransform takes its parent's rectangle as its own.
// A new RectTransform has anchors and pivot in the middle and a size of 100 × 100.
#include <string>

#include "runtime/Math.h"
#include "runtime/ui/Geometry.h"
#include "runtime/ui/UIBehaviour.h"

namespace rt {

class Canvas;

class RectTransform : public UIBehaviour {
public:
    UiKind Kind() const override { return UiKind::Rect; }
    // The node's local position so far becomes its anchored position.
    void Awake() override;

    const Vec2& AnchorMin() const { return anchorMin_; }
    const Vec2& AnchorMax() const { return anchorMax_; }
    const Vec2& Pivot() const { return pivot_; }
    const Vec2& SizeDelta() const { return sizeDelta_; }
    // Each keeps the anchored position (and sizeDelta).
    void SetAnchorMin(const Vec2& v);
    void SetAnchorMax(const Vec2& v);
    void SetAnchors(const Vec2& min, const Vec2& max);
    void SetPivot(const Vec2& v);
    void SetSizeDelta(const Vec2& v) { sizeDelta_ = v; }

    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(const Vec2& p);

    Vec2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    void SetSize(const Vec2& size);
    void SetWidth(float width);
    void SetHeight(float height);

    // The rectangle in the node's own space: min = -pivot × size.
    ui::Rect LocalRect() const;
    // The rectangle's corners and their bounds in canvas units and in screen pixels (through
    // the node's scale and rotation and those of its parents); empty outside a canvas.
    ui::Quad CanvasQuad() const;
    ui::Rect CanvasRect() const { return CanvasQuad().Bounds(); }
    ui::Rect ScreenRect() const;
    // The canvas this node is drawn on (nearest Canvas at or above the node), or nullptr.
    Canvas* GetCanvas() const;

    // Layout plumbing: brings the local position in line with the parent's current rectangle.
    void Sync(const ui::Rect& parentRect);
    // Size and local rectangle given the parent's rectangle, as the layout pass sees them.
    Vec2 SizeIn(const ui::Rect& parentRect) const;
    ui::Rect LocalRectIn(const ui::Rect& parentRect) const;

private:
    ui::Rect ParentRect() const;
    Vec2 AnchorReference(const ui::Rect& parentRect) const;
    const Vec2& Reference() const;
    // Sets the anchoring fields through `change`, keeping the anchored position.
    template <class F>
    void KeepAnchored(F&& change);

    Vec2 anchorMin_{0.5f};
    Vec2 anchorMax_{0.5f};
    Vec2 pivot_{0.5f};
    Vec2 sizeDelta_{100.0f};
    mutable Vec2 reference_{0.0f};
    mutable bool referenceValid_ = false;
};

namespace ui {
// A new child of `parent` with a RectTransform whose anchors and pivot are both at `anchor`
// (0..1 across the parent), of `size`, placed `position` from that anchor.
Node* CreateRectNode(Node& parent, std::string name, Vec2 size, Vec2 position = Vec2(0.0f),
                     Vec2 anchor = Vec2(0.5f));
// The local rectangle of any node under a canvas: its RectTransform's, or, for a plain node,
// its parent's (up to the canvas); an empty rectangle outside any.
Rect NodeRect(const Node& node);
}  // namespace ui

}  // namespace rt
