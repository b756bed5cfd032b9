#pragma once
// A camera on a node. It looks along its node's local +z with local +y up and local +x to the
// right of the screen. Screen points are pixels with the origin at the bottom-left corner and
// y up, z = distance from the camera along its forward axis. The aspect comes from Screen.
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Scene.h"

namespace rt {

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Vec4 backgroundColor{0.53f, 0.78f, 0.92f, 1.0f};

    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
};

}  // namespace rt
