/*
 * Sets up a reward page's title, the glow behind a model and the off-board stage whose camera
 * feeds a picture on the page. Build places the stage and camera at the scene's root and the
 * picture under the page, joined by one render texture. It returns plain pointers to them, through
 * which SetActive later switches both halves. Models are added by the caller, who must put them on
 * the view's layer for the camera to draw them.
 */
#include "pages/RewardModelView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pages/UiKit.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIAnimation.h"
#include "runtime/ui/UIParticles.h"

namespace {

// Texture pixels per canvas unit: a 1080-unit wide canvas is 720 pixels on the reference screen;
// a little more keeps the models sharp on taller phones.
constexpr float kPixelsPerUnit = 0.8f;
constexpr float kHeadingFromTop = -270.0f;
constexpr float kCounterFromTop = -110.0f;
constexpr float kCounterHeight = 110.0f;
constexpr float kLightTurnSeconds = 16.0f;
constexpr float kLightAlpha = 0.35f;

}  // namespace

RewardWidgets::Counter RewardPageTitle(rt::Node& root, const std::string& heading) {
    RewardWidgets::Dim(root);
    RewardWidgets::Heading(root, "Heading", heading, {0.5f, 1.0f}, {0.0f, kHeadingFromTop});
    RewardWidgets::Counter counter =
        RewardWidgets::CoinCounter(root, "TitleMoney", {0.5f, 1.0f}, {0.0f, kCounterFromTop}, kCounterHeight);
    // Replaces the offset CoinCounter gave the amount: at a height of 110 it goes from -22 to
    // -27.5 units from the pill's right edge. Together with the centred alignment, a longer amount
    // grows to both sides rather than towards the coin alone.
    counter.text->GetNode().GetComponent<rt::RectTransform>()->SetAnchoredPosition(
        {-0.25f * kCounterHeight, 0.0f});
    counter.text->alignment = rt::ui::TextAnchor::MiddleCenter;
    return counter;
}

rt::Node* RewardLight(rt::Node& parent, std::string name, float diameter, rt::Vec2 at) {
    rt::Node* root = UiKit::Rect(parent, std::move(name), rt::Vec2(diameter), {0.5f, 0.5f}, at);
    rt::Image* star = UiKit::Image(*root, "Star", UiKit::Sprite("Burst"), rt::Vec2(diameter),
                                   rt::Vec4(UiKit::kGold.r, UiKit::kGold.g, UiKit::kGold.b, kLightAlpha));
    star->raycastTarget = false;
    rt::UIAnimationClip turn;
    turn.name = "turn";
    turn.length = kLightTurnSeconds;
    turn.loops = -1;
    // The last key is a full turn from the first, so the loop restarts without a visible jump. At
    // 16 seconds a turn this is 22.5 degrees per second.
    turn.tracks.push_back(
        {"",
         rt::UIAnimationProperty::Rotation,
         {{0.0f, rt::Vec4(0.0f)}, {kLightTurnSeconds, rt::Vec4(0.0f, 0.0f, -360.0f, 0.0f)}}});
    auto* animation = star->GetNode().AddComponent<rt::UIAnimation>();
    animation->AddClip(turn);
    animation->defaultClip = "turn";
    // The sparks belong to the root and not to the star's node, which the animation rotates.
    auto* sparks = root->AddComponent<rt::UIParticles>();
    sparks->sprite = "UI/Common/Spark";
    sparks->burstCount = 18;
    sparks->lifetime = 1.0f;
    sparks->speedMin = 260.0f;
    sparks->speedMax = 640.0f;
    sparks->gravity = -500.0f;
    sparks->startSize = 54.0f;
    sparks->startColor = UiKit::kGold;
    // The same gold with zero alpha, so that the sparks fade out without changing hue.
    sparks->endColor = rt::Vec4(UiKit::kGold.r, UiKit::kGold.g, UiKit::kGold.b, 0.0f);
    sparks->playOnEnable = true;
    return root;
}

RewardModelView RewardModelView::Build(rt::Node& page, const Setup& setup) {
    RewardModelView view;
    view.layer = setup.layer;
    rt::Scene& scene = *page.GetScene();
    view.stage = scene.CreateNode(setup.name + "Stage");
    view.stage->SetPosition(setup.stageAt);
    view.stage->SetLayer(setup.layer);

    rt::Node* eye = view.stage->CreateChild(setup.name + "Camera");
    const float pitch = glm::radians(setup.pitch);
    // The camera sits on a circle around lookAt, raised by the pitch and tilted down by the same
    // angle, so it faces that point. With a pitch of 20 and a distance of 4 it is about 1.37 up
    // and 3.76 back.
    eye->SetLocalPosition(
        setup.lookAt + rt::Vec3(0.0f, std::sin(pitch) * setup.distance, -std::cos(pitch) * setup.distance));
    eye->SetLocalEulerAngles(rt::Vec3(setup.pitch, 0.0f, 0.0f));
    view.camera = eye->AddComponent<rt::Camera>();
    view.camera->cullingMask = 1u << setup.layer;
    view.camera->clearFlags = rt::CameraClearFlags::SolidColor;
    view.camera->backgroundColor = rt::Vec4(0.0f);
    view.camera->fieldOfView = setup.fieldOfView;
    view.camera->nearClip = 0.1f;
    // Grows with the distance so that a camera set further back still reaches past the model: 4
    // gives 16.
    view.camera->farClip = setup.distance * 4.0f;
    // Zero or less keeps the perspective camera with the field of view set above.
    if (setup.orthographicSize > 0.0f) {
        view.camera->orthographic = true;
        view.camera->orthographicSize = setup.orthographicSize;
    }
    // A 600-unit picture gets 480 pixels. The lower bound of 1 keeps a tiny or empty size from
    // giving a texture without pixels.
    const int w = std::max(1, static_cast<int>(std::lround(setup.size.x * kPixelsPerUnit)));
    const int h = std::max(1, static_cast<int>(std::lround(setup.size.y * kPixelsPerUnit)));
    view.camera->targetTexture = std::make_shared<rt::RenderTexture>(w, h);

    rt::Node* picture = UiKit::Rect(page, setup.name, setup.size, setup.anchor, setup.at);
    view.picture = picture->AddComponent<rt::RawImage>();
    view.picture->renderTexture = view.camera->targetTexture;
    view.picture->raycastTarget = false;
    return view;
}

void RewardModelView::SetActive(bool active) {
    // Both pointers are tested, so a view that was never built can be switched without effect.
    if (stage) stage->SetActive(active);
    if (picture) picture->GetNode().SetActive(active);
}
