#pragma once
// Fits a camera to the screen's aspect once, when created.
#include "runtime/Component.h"

namespace rt {
class Camera;
class Node;
}  // namespace rt

class CameraAutoFix : public rt::Component {
public:
    void Awake() override;  // FixScreen()
    void FixScreen();

    rt::Node* background = nullptr;
    float designOrthographicSize = 0.0f;
    float designHeight = 0.0f;
    float designWidth = 0.0f;
    float designAspect = 0.0f;
    rt::Camera* _camera = nullptr;
};
