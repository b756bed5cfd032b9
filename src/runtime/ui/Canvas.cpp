/*
 * Sizes a root canvas to the screen and converts points between screen pixels and canvas units.
 * ScaleFactor and Size derive from the current screen size; FitToScreen writes that size into the
 * root's rectangle and places the world camera to match, so it has to run again after a screen
 * change before the camera path of Mapping agrees with the layout. Nested canvases defer to their
 * root for size and mapping.
 */
#include "runtime/ui/Canvas.h"

#include <algorithm>

#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

namespace {

// Clamped to one pixel so that ScaleFactor stays above zero: Size and the camera-less ToCanvas
// divide by it.
Vec2 ScreenSize() {
    return {static_cast<float>(std::max(Screen::Width(), 1)),
            static_cast<float>(std::max(Screen::Height(), 1))};
}

Canvas* CanvasAbove(const Node* node) {
    for (const Node* n = node ? node->Parent() : nullptr; n; n = n->Parent())
        if (auto* c = n->GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace

void Canvas::Awake() {
    rect_ = GetNode().GetComponent<RectTransform>();
    if (!rect_) rect_ = GetNode().AddComponent<RectTransform>();
    if (!IsRootCanvas()) return;
    // The root's rectangle starts at its node's origin; the node itself may sit anywhere.
    const Vec3 position = GetNode().LocalPosition();
    rect_->SetAnchors(Vec2(0.0f), Vec2(0.0f));
    rect_->SetPivot(Vec2(0.0f));
    GetNode().SetLocalPosition(position);
    FitToScreen();
}

bool Canvas::IsRootCanvas() const {
    return CanvasAbove(&GetNode()) == nullptr;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    while (Canvas* above = CanvasAbove(&root->GetNode())) root = above;
    return root;
}

const Canvas* Canvas::RootCanvas() const {
    return const_cast<Canvas*>(this)->RootCanvas();
}

float Canvas::ScaleFactor() const {
    const Vec2 screen = ScreenSize();
    // On a 720 × 1600 screen the ratios are 0.667 and 0.833; the smaller wins, and Size then gives
    // 1080 × 2400 units.
    return std::min(screen.x / kReferenceSize.x, screen.y / kReferenceSize.y);
}

Vec2 Canvas::Size() const {
    if (!IsRootCanvas()) return RootCanvas()->Size();
    return ScreenSize() / ScaleFactor();
}

ui::ScreenMapping Canvas::Mapping() const {
    const Canvas* root = RootCanvas();
    return {root->ScaleFactor(), root->worldCamera, &root->GetNode(), root->planeDistance};
}

Vec2 Canvas::ScreenToCanvas(const Vec2& screen) const {
    return Mapping().ToCanvas(screen);
}

Vec2 Canvas::CanvasToScreen(const Vec2& canvasPoint) const {
    return Mapping().ToScreen(canvasPoint);
}

void Canvas::FitToScreen() {
    if (!IsRootCanvas() || !rect_) return;
    const Vec2 size = Size();
    rect_->SetSizeDelta(size);
    if (!worldCamera) return;
    Node& node = GetNode();
    worldCamera->orthographic = true;
    // Half the canvas height in world units: 2400 units at a node scale of 0.01 give 12.
    worldCamera->orthographicSize = size.y * 0.5f * node.LossyScale().y;
    // The clip planes are only ever widened: with planeDistance 100, nearClip ends at 50 or less
    // and farClip at 200 or more, which keeps the canvas plane between them.
    worldCamera->nearClip = std::min(worldCamera->nearClip, planeDistance * 0.5f);
    worldCamera->farClip = std::max(worldCamera->farClip, planeDistance * 2.0f);
    Node& eye = worldCamera->GetNode();
    eye.SetPosition(node.TransformPoint(Vec3(size * 0.5f, -planeDistance)));
    eye.SetRotation(node.Rotation());
}

namespace ui {

Vec2 ScreenMapping::ToScreen(const Vec2& canvasPoint) const {
    if (!camera) return canvasPoint * scale;
    const Vec3 world = canvasNode->TransformPoint(Vec3(canvasPoint, 0.0f));
    return Vec2(camera->WorldToScreenPoint(world));
}

Vec2 ScreenMapping::ToCanvas(const Vec2& screen) const {
    if (!camera) return screen / scale;
    const Vec3 world = camera->ScreenToWorldPoint(Vec3(screen, planeDistance));
    return Vec2(canvasNode->InverseTransformPoint(world));
}

Affine2 NodeToCanvas(const Node& node, const Canvas** canvas) {
    // The root canvas is the top-most Canvas on the way up; its own transform is canvas space.
    const Node* rootNode = nullptr;
    for (const Node* n = &node; n; n = n->Parent())
        if (n->GetComponent<Canvas>()) rootNode = n;
    if (canvas) *canvas = rootNode ? rootNode->GetComponent<Canvas>() : nullptr;
    if (!rootNode) return {};
    Affine2 m;
    // Each ancestor's matrix goes on the left, so a point passes through the node's own transform
    // first; the root's is left out, and the root itself gets the identity.
    for (const Node* n = &node; n != rootNode; n = n->Parent())
        m = Affine2::FromMatrix(Compose(n->LocalPosition(), n->LocalRotation(), n->LocalScale())) * m;
    return m;
}

}  // namespace ui

}  // namespace rt
