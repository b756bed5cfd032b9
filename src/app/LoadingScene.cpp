/*
 * Builds a camera that clears the screen to one flat colour, then a canvas with the backdrop,
 * title, truck, loading bar and text. The controller is created last and receives the bar and the
 * text, the two parts that change while loading runs.
 */
#include "app/LoadingScene.h"

#include "pages/UiKit.h"
#include "progress/LoadingController.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"

namespace {

using rt::Vec2;
using rt::Vec4;

const Vec4 kBackdrop{1.0f, 0.84f, 0.62f, 1.0f};
const Vec4 kBarTrack{0.36f, 0.23f, 0.12f, 0.25f};
const Vec2 kBarSize{720.0f, 56.0f};
constexpr float kTextSize = 64.0f;

// Clears the screen to the backdrop's colour: the loading scene has nothing in 3D.
void BuildCamera(rt::Scene& scene) {
    auto* camera = scene.CreateNode("LoadingCamera")->AddComponent<rt::Camera>();
    camera->clearFlags = rt::CameraClearFlags::SolidColor;
    camera->backgroundColor = kBackdrop;
    // With no layer in the mask the camera draws no objects and just clears.
    camera->cullingMask = 0;
    scene.SetMainCamera(camera);
}

}  // namespace

LoadingController& BuildLoadingScene(rt::Scene& scene) {
    BuildCamera(scene);
    rt::Node* canvas = scene.CreateNode("Canvas");
    canvas->AddComponent<rt::Canvas>();
    rt::Node* screen = UiKit::Fill(*canvas, "Screen");
    UiKit::Fill(*screen, "Backdrop")->AddComponent<rt::Image>()->color = kBackdrop;
    UiKit::Label(*screen, "Title", UiKit::Text("loading.title"), 150.0f, {1000.0f, 220.0f}, UiKit::kInk,
                 {0.5f, 0.5f}, {0.0f, 420.0f});
    UiKit::Image(*screen, "Truck", "UI/Common/TruckSilhouette", {480.0f, 320.0f}, UiKit::kOrange,
                 {0.5f, 0.5f}, {0.0f, 40.0f})
        ->preserveAspect = true;

    UiKit::Image(*screen, "BarTrack", UiKit::Sprite("Bar"), kBarSize, kBarTrack, {0.5f, 0.5f},
                 {0.0f, -300.0f});
    // Same size and position as the track, so the track shows where the bar is not yet filled.
    rt::Image* bar = UiKit::Image(*screen, "loadProcess", UiKit::Sprite("Bar"), kBarSize, UiKit::kOrange,
                                  {0.5f, 0.5f}, {0.0f, -300.0f});
    bar->SetFillAmount(0.0f);
    // As wide as the longest of the texts, aligned left, so the word stays put as the dots grow.
    const float width = rt::ui::FontLibrary::Measure(UiKit::kBoldFont, kTextSize, UiKit::Text("loading.3"));
    // The box is the measured width plus 4 units of slack. The measurement uses this label's font
    // size, so the two must change together.
    rt::Text* text = UiKit::Label(*screen, "loadText", UiKit::Text("loading.1"), kTextSize,
                                  {width + 4.0f, 100.0f}, UiKit::kInk, {0.5f, 0.5f}, {0.0f, -400.0f});
    text->alignment = rt::ui::TextAnchor::MiddleLeft;
    text->wrap = false;

    // Both pointers have to be set before the scene's first frame, because that is when the
    // controller starts.
    auto* controller = scene.CreateNode("LoadingController")->AddComponent<LoadingController>();
    controller->loadProcess = bar;
    controller->loadText = text;
    return *controller;
}
