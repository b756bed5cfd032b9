/*
 * Renders models on a private stage into a texture that a raw image on the page displays. Create
 * adds the component and then calls Build, which makes the stage, light, turntable and camera and
 * joins camera and image through one shared texture. From then on the enable and disable callbacks
 * switch the stage, while Update matches the texture to the screen and advances the turntable.
 * Models come in through AddPrefab or ShowPrefab, and the last framed box is remembered so that a
 * resize can frame it again.
 */
#include "pages/PageView3D.h"

#include <algorithm>
#include <cmath>

#include "pages/UiKit.h"
#include "runtime/Assets.h"
#include "runtime/BoxCollider.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/Light.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace {

// NextStagePosition recognises stages by this prefix, so Build must name them with it.
constexpr const char* kStagePrefix = "PageStage:";

// The next free place for a stage: one further along for every stage the scene has.
rt::Vec3 NextStagePosition(const rt::Scene& scene) {
    int stages = 0;
    const rt::Node& root = scene.Root();
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        if (root.Child(i)->Name().rfind(kStagePrefix, 0) == 0) ++stages;
    // With two stages in the scene the next one stands at x = 5000 + 2 * 200 = 5400.
    return PageView3D::kStageOrigin +
           rt::Vec3(PageView3D::kStageSpacing * static_cast<float>(stages), 0.0f, 0.0f);
}

// Destroyed nodes stay among the children until the end of the frame, so they are passed over
// here; otherwise the loop in ClearModels would keep getting the same child and never finish.
rt::Node* FirstLiveChild(const rt::Node& node) {
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (!node.Child(i)->IsDestroyed()) return node.Child(i);
    return nullptr;
}

void DisableColliders(rt::Node& node) {
    for (rt::BoxCollider* collider : node.GetComponentsInChildren<rt::BoxCollider>(true))
        collider->SetEnabled(false);
}

}  // namespace

PageView3D* PageView3D::Create(rt::Node& parent, std::string name, rt::Vec2 size, const Options& options,
                               rt::Vec2 anchor, rt::Vec2 at) {
    rt::Node* node = UiKit::Rect(parent, std::move(name), size, anchor, at);
    auto* image = node->AddComponent<rt::RawImage>();
    image->raycastTarget = false;
    auto* view = node->AddComponent<PageView3D>();
    view->image_ = image;
    view->Build(options);
    return view;
}

PageView3D* PageView3D::Create(rt::Node& parent, std::string name, rt::Vec2 size) {
    return Create(parent, std::move(name), size, Options{});
}

void PageView3D::Build(const Options& options) {
    options_ = options;
    rt::Scene& scene = *GetScene();
    // Taken before the stage node exists, so that the new stage does not count itself.
    const rt::Vec3 place = NextStagePosition(scene);
    stage_ = scene.CreateNode(kStagePrefix + GetNode().Name());
    stage_->SetPosition(place);
    stage_->SetActive(false);

    rt::Node* lightNode = stage_->CreateChild("Light");
    lightNode->SetEulerAngles(options.lightEulerAngles);
    light_ = lightNode->AddComponent<rt::Light>();
    light_->intensity = options.lightIntensity;
    light_->shadows = options.shadows;

    modelRoot_ = stage_->CreateChild("ModelRoot");

    rt::Node* cameraNode = stage_->CreateChild("Camera");
    camera_ = cameraNode->AddComponent<rt::Camera>();
    camera_->cullingMask = kLayerMask;
    camera_->clearFlags = rt::CameraClearFlags::SolidColor;
    camera_->backgroundColor = options.background;
    camera_->depth = -10.0f;
    const glm::ivec2 pixels = WantedTextureSize();
    texture_ = std::make_shared<rt::RenderTexture>(pixels.x, pixels.y);
    // Camera and image hold the same texture object, which is why FollowScreenSize can change its
    // size in place without assigning it again.
    camera_->targetTexture = texture_;
    image_->renderTexture = texture_;
    stage_->SetLayerInHierarchy(kLayer);
    // A camera that looks at the empty turntable until something is framed.
    rt::FrameBounds(*camera_, stage_->Position() - rt::Vec3(0.5f), stage_->Position() + rt::Vec3(0.5f),
                    options_.view);
    // An OnEnable that runs before Build finds no stage and does nothing, so the starting state is
    // set here.
    ShowStage(GetNode().ActiveInHierarchy() && Enabled());
}

rt::Node& PageView3D::CameraNode() const {
    return camera_->GetNode();
}

glm::ivec2 PageView3D::WantedTextureSize() const {
    const auto* rect = GetNode().GetComponent<rt::RectTransform>();
    rt::Vec2 size = rect ? rect->Size() : rt::Vec2(256.0f);
    // Canvas units become screen pixels: 900 units at a scale of 0.5 ask for 450 pixels, while at
    // 3 the 2700 is cut to kMaxTexture.
    if (const rt::Canvas* canvas = rect ? rect->GetCanvas() : nullptr) size *= canvas->ScaleFactor();
    auto side = [](float v) {
        return std::clamp(static_cast<int>(std::lround(v)), kMinTexture, kMaxTexture);
    };
    return {side(size.x), side(size.y)};
}

void PageView3D::FollowScreenSize() {
    const glm::ivec2 wanted = WantedTextureSize();
    if (wanted.x == texture_->width && wanted.y == texture_->height) return;
    texture_->width = wanted.x;
    texture_->height = wanted.y;
    // Until Frame has succeeded there is no stored box, and the camera keeps the view of the empty
    // turntable that Build gave it.
    if (framed_) rt::FrameBounds(*camera_, frameMin_, frameMax_, options_.view);
}

void PageView3D::ShowStage(bool shown) {
    // The stage lives at the scene's root, apart from the page, so it can be gone before this
    // component is when a scene is torn down.
    if (stage_ && !stage_->IsDestroyed() && !stage_->IsTornDown()) stage_->SetActive(shown);
}

rt::Node* PageView3D::AddPrefab(const std::string& assetPath, rt::Node* parent) {
    const rt::Prefab& prefab = rt::Assets::LoadPrefab(assetPath);
    rt::Node* copy = prefab.Instantiate(parent ? *parent : *modelRoot_);
    // Layer and colliders are handled per copy, because what Build did to the stage covered only
    // the nodes it had then.
    copy->SetLayerInHierarchy(kLayer);
    DisableColliders(*copy);
    copy->SetActive(true);
    return copy;
}

rt::Node* PageView3D::ShowPrefab(const std::string& assetPath) {
    ClearModels();
    // The turntable goes back to zero before the copy is measured, so the offsets below are taken
    // along its unturned axes.
    ResetTurn();
    rt::Node* copy = AddPrefab(assetPath);
    rt::Vec3 min, max;
    if (rt::MeshBounds(*copy, min, max)) {
        // Its middle over the turntable's axis and its feet on the turntable, so it turns in place.
        const rt::Vec3 middle = modelRoot_->InverseTransformPoint(0.5f * (min + max));
        const rt::Vec3 bottom = modelRoot_->InverseTransformPoint(min);
        // A middle at x = 2 and a bottom at y = -0.5, in the turntable's space, move the copy by
        // -2 in x and +0.5 in y.
        copy->SetLocalPosition(copy->LocalPosition() - rt::Vec3(middle.x, bottom.y, middle.z));
    }
    // Framed after the move, since Frame measures the bounds afresh. The copy is measured rather
    // than the model root, which may still hold the destroyed models until the frame ends.
    Frame(*copy);
    return copy;
}

void PageView3D::ClearModels() {
    while (rt::Node* child = FirstLiveChild(*modelRoot_)) child->Destroy();
}

bool PageView3D::Frame(const rt::Node& node) {
    rt::Vec3 min, max;
    // A node without meshes leaves the camera and the stored box as they were.
    if (!rt::MeshBounds(node, min, max)) return false;
    framed_ = true;
    frameMin_ = min;
    frameMax_ = max;
    rt::FrameBounds(*camera_, min, max, options_.view);
    return true;
}

void PageView3D::ResetTurn() {
    turn_ = 0.0f;
    modelRoot_->SetLocalEulerAngles(rt::Vec3(0.0f));
}

void PageView3D::OnEnable() {
    ShowStage(true);
}

void PageView3D::OnDisable() {
    ShowStage(false);
}

void PageView3D::OnDestroy() {
    // The stage is no descendant of the page's node, so it has to be destroyed explicitly.
    if (stage_ && !stage_->IsDestroyed() && !stage_->IsTornDown()) stage_->Destroy();
    stage_ = nullptr;
}

void PageView3D::Update(float deltaTime) {
    if (!stage_) return;
    // Comes before the speed check so that a view standing still follows the screen size too.
    FollowScreenSize();
    if (options_.turnDegreesPerSecond == 0.0f) return;
    // The remainder keeps the angle from growing without limit: 350 plus 20 becomes 10. A negative
    // speed gives angles between -360 and 0.
    turn_ = std::fmod(turn_ + options_.turnDegreesPerSecond * deltaTime, 360.0f);
    modelRoot_->SetLocalEulerAngles(rt::Vec3(0.0f, turn_, 0.0f));
}
