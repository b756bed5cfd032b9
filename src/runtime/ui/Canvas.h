#pragma once
// A canvas: the root of a UI tree, laid out for one reference size and scaled to the screen.
//
//   rt::Node* hud = scene.CreateNode("HudCanvas");
//   auto* canvas = hud->AddComponent<rt::Canvas>();
//   canvas->sortOrder = 10;            // drawn over canvases with a lower order
//   canvas->worldCamera = uiCamera;    // optional: kept fitted to the canvas every layout
//   rt::Vec2 p = canvas->ScreenToCanvas(rt::Vec2(rt::Input::MousePosition()));
//
// Canvas units: the reference size is 1080 × 1920. The canvas is scaled uniformly by
// ScaleFactor() = min(screen width / 1080, screen height / 1920), so the whole reference area
// always fits on the screen, and then extended along the longer side until it covers the
// screen exactly: a taller phone (1080 × 2340) gets a canvas of 1080 × 2340 units, a wider
// tablet (1536 × 2048) one of 1440 × 1920. Canvas (0, 0) is the screen's bottom-left corner;
// elements anchored to an edge stay on that edge, centred ones stay centred.
//
// A Canvas below another canvas is a nested canvas: it shares its root's space; with
// overrideSorting it is drawn (and hit) as a group of its own at its own sortOrder, otherwise
// it is part of its parent's group. Groups are ordered by sortOrder, then by scene order.
#include "runtime/Math.h"
#include "runtime/ui/Geometry.h"
#include "runtime/ui/UIBehaviour.h"

namespace rt {

class Camera;
class Node;
class RectTransform;

namespace ui {
// How one root canvas maps onto the screen, looked up once and then applied cheaply.
struct ScreenMapping {
    float scale = 1.0f;  // screen pixels per canvas unit
    const Camera* camera = nullptr;
    const Node* canvasNode = nullptr;
    float planeDistance = 0.0f;
    Vec2 ToScreen(const Vec2& canvasPoint) const;
    Vec2 ToCanvas(const Vec2& screen) const;
};
}  // namespace ui

class Canvas : public UIBehaviour {
public:
    UiKind Kind() const override { return UiKind::Canvas; }
    static constexpr Vec2 kReferenceSize{1080.0f, 1920.0f};

    int sortOrder = 0;
    bool overrideSorting = false;  // nested canvases only
    // When set on a root canvas, the camera is placed, turned and sized each layout so that
    // its screen points map onto this canvas (orthographic, planeDistance in front of it).
    Camera* worldCamera = nullptr;
    float planeDistance = 100.0f;

    void Awake() override;

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    const Canvas* RootCanvas() const;
    // Screen pixels per canvas unit, and the canvas size in canvas units (root canvas rules).
    float ScaleFactor() const;
    Vec2 Size() const;
    RectTransform* Rect() const { return rect_; }

    ui::ScreenMapping Mapping() const;
    Vec2 ScreenToCanvas(const Vec2& screen) const;
    Vec2 CanvasToScreen(const Vec2& canvasPoint) const;

    // Layout plumbing: sizes the root rectangle for the current screen and fits the camera.
    void FitToScreen();

private:
    RectTransform* rect_ = nullptr;
};

namespace ui {
// The map from a node's local space to its root canvas's units; `canvas` receives the root
// canvas (nullptr, and the identity, when the node is on no canvas).
Affine2 NodeToCanvas(const Node& node, const Canvas** canvas = nullptr);
}  // namespace ui

}  // namespace rt
