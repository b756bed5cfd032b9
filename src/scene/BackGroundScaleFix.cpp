/*
 * Sets a node's x and y scale from its x scale, the screen's aspect over 0.5625 and the main
 * camera's field of view over 10. Fit multiplies whatever scale it finds, so it saves the node's
 * own scale on its first success, and Update puts that back before each later fit.
 */
#include "scene/BackGroundScaleFix.h"

#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace {

constexpr float kDesignAspect = 0.5625f;
constexpr float kFieldOfViewDivisor = 10.0f;

const rt::Camera* MainCameraOf(const rt::Component& component) {
    const rt::Scene* scene = component.GetScene();
    return scene ? scene->MainCamera() : nullptr;
}

}  // namespace

void BackGroundScaleFix::Awake() {
    Fit();
}

void BackGroundScaleFix::Update(float) {
    if (!fitted_) return;
    const rt::Camera* camera = MainCameraOf(*this);
    if (rt::Screen::Width() == fittedWidth_ && rt::Screen::Height() == fittedHeight_ &&
        (!camera || camera->fieldOfView == fittedFieldOfView_))
        return;
    GetNode().SetLocalScale(ownScale_);
    Fit();
}

void BackGroundScaleFix::Fit() {
    const rt::Camera* camera = MainCameraOf(*this);
    if (!camera) {
        rt::Log::Error("BackGroundScaleFix on " + GetNode().Path() + ": the scene has no main camera yet");
        return;
    }
    if (rt::Screen::Width() <= 0 || rt::Screen::Height() <= 0) {
        rt::Log::Error("BackGroundScaleFix: the screen has no size yet; the background keeps its scale");
        return;
    }
    if (!fitted_) ownScale_ = GetNode().LocalScale();
    fitted_ = true;
    fittedWidth_ = rt::Screen::Width();
    fittedHeight_ = rt::Screen::Height();
    fittedFieldOfView_ = camera->fieldOfView;
    const float aspect = static_cast<float>(rt::Screen::Width()) / static_cast<float>(rt::Screen::Height());
    const rt::Vec3 s = GetNode().LocalScale();
    // Only the x scale feeds the result, and the node's own y is replaced. With x = 1, a 900 x
    // 1600 screen and a field of view of 60, k is 1 and f is 6, which gives x = 6 and y = 1 /
    // 0.5625 * 6, about 10.67.
    const float k = s.x * (aspect / kDesignAspect);
    const float f = camera->fieldOfView / kFieldOfViewDivisor;
    GetNode().SetLocalScale(rt::Vec3(k * f, (k / aspect) * f, s.z));
}
