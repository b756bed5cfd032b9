#pragma once
// Fits a camera to the screen's aspect when created, and again whenever the screen's size
// changes (a window resized): the camera's own view and its background's own scale are put
// back first, so that fits never pile up.
#include <optional>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Camera;
class Node;
}  // namespace rt

class CameraAutoFix : public rt::Component {
public:
    void Awake() override;  // FixScreen()
    void Update(float deltaTime) override;
    void FixScreen();

    rt::Node* background = nullptr;
    float designOrthographicSize = 0.0f;
    float designHeight = 0.0f;
    float designWidth = 0.0f;
    float designAspect = 0.0f;
    rt::Camera* _camera = nullptr;

private:
    void Refit();

    // What the camera and the background were before any fit, and the screen of the last fit.
    std::optional<float> ownFieldOfView_;
    std::optional<float> ownOrthographicSize_;
    const rt::Node* scaledBackground_ = nullptr;
    rt::Vec3 backgroundOwnScale_{1.0f};
    int fittedWidth_ = 0;
    int fittedHeight_ = 0;
};
