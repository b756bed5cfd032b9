#include "scene/CameraAutoFix.h"

#include <algorithm>
#include <cmath>

#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/Node.h"

namespace {

constexpr float kDesignWidth = 720.0f;
constexpr float kDesignHeight = 1280.0f;
constexpr float kDesignAspect = 0.5625f;
constexpr float kDesignOrthographicSize = 5.0f;
constexpr float kDesignFieldOfView = 60.0f;
// The widest view the linear fit below may give: it reaches it at 9:32 (360 x 1280), past every
// phone shape in use, and at 240 x 1280, where the linear fit would pass a half turn, 120 degrees
// is exactly the view that shows the design's width.
constexpr float kMaxLinearFieldOfView = 120.0f;

// The vertical field of view that shows the design's width on a screen of `aspect`: below a half
// turn however narrow the screen.
float DesignWidthFieldOfView(float aspect) {
    const float halfWidth = std::tan(kDesignFieldOfView * 0.5f * rt::kDeg2Rad) * kDesignAspect;
    return 2.0f * std::atan(halfWidth / aspect) / rt::kDeg2Rad;
}

// A screen narrower than the design widens the view in proportion; on very narrow screens that
// would reach a half turn and beyond, so the view stops at kMaxLinearFieldOfView, or at the view
// that still shows the design's width where that is wider.
float NarrowScreenFieldOfView(float aspect) {
    const float linear = (kDesignAspect / aspect) * kDesignFieldOfView;
    return std::min(linear, std::max(kMaxLinearFieldOfView, DesignWidthFieldOfView(aspect)));
}

}  // namespace

void CameraAutoFix::Awake() {
    FixScreen();
}

void CameraAutoFix::Update(float) {
    if (rt::Screen::Width() != fittedWidth_ || rt::Screen::Height() != fittedHeight_) Refit();
}

void CameraAutoFix::Refit() {
    if (_camera && ownFieldOfView_) _camera->fieldOfView = *ownFieldOfView_;
    if (_camera && ownOrthographicSize_) _camera->orthographicSize = *ownOrthographicSize_;
    if (background && background == scaledBackground_) background->SetLocalScale(backgroundOwnScale_);
    FixScreen();
}

void CameraAutoFix::FixScreen() {
    _camera = GetNode().GetComponent<rt::Camera>();
    designHeight = kDesignHeight;
    designWidth = kDesignWidth;
    designAspect = kDesignAspect;
    if (!_camera) {
        rt::Log::Error("CameraAutoFix on " + GetNode().Path() + ": no camera on the node");
        return;
    }
    if (rt::Screen::Width() <= 0 || rt::Screen::Height() <= 0) {
        rt::Log::Error("CameraAutoFix: the screen has no size yet; the camera keeps its view");
        return;
    }
    fittedWidth_ = rt::Screen::Width();
    fittedHeight_ = rt::Screen::Height();
    if (!ownFieldOfView_) ownFieldOfView_ = _camera->fieldOfView;
    if (!ownOrthographicSize_) ownOrthographicSize_ = _camera->orthographicSize;
    if (background && background != scaledBackground_) {
        scaledBackground_ = background;
        backgroundOwnScale_ = background->LocalScale();
    }
    const bool portrait = rt::Screen::GetOrientation() == rt::Screen::Orientation::Portrait;
    const float aspect = static_cast<float>(rt::Screen::Width()) / static_cast<float>(rt::Screen::Height());

    if (_camera->orthographic) {
        designOrthographicSize = kDesignOrthographicSize;
        if (!portrait) return;
        if (kDesignAspect > aspect)
            _camera->orthographicSize = kDesignAspect * kDesignOrthographicSize / aspect;
        else if (kDesignAspect < aspect)
            _camera->orthographicSize = kDesignOrthographicSize;
        return;
    }

    // A screen narrower than the design widens the view; a wider one keeps the camera's own.
    if (portrait && kDesignAspect > aspect) _camera->fieldOfView = NarrowScreenFieldOfView(aspect);
    if (background) {
        const rt::Vec3 s = background->LocalScale();
        const float k = s.x * (aspect / kDesignAspect);
        const float f = _camera->fieldOfView / kDesignFieldOfView;
        background->SetLocalScale(rt::Vec3(k * f, (k / aspect) * f, s.z));
    }
}
