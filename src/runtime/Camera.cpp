#include "runtime/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "runtime/Input.h"
#include "runtime/Node.h"

namespace rt {

namespace {

// Half the view's width and height at depth 1 (perspective) or in world units (orthographic).
Vec2 HalfExtents(const Camera& camera) {
    const float halfHeight =
        camera.orthographic ? camera.orthographicSize : std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    return {halfHeight * camera.Aspect(), halfHeight};
}

Vec2 ScreenSize() {
    return {static_cast<float>(std::max(Screen::Width(), 1)),
            static_cast<float>(std::max(Screen::Height(), 1))};
}

}  // namespace

float Camera::Aspect() const {
    const int width = Screen::Width();
    const int height = Screen::Height();
    if (width <= 0 || height <= 0) return 1.0f;
    return static_cast<float>(width) / static_cast<float>(height);
}

Mat4 Camera::ViewMatrix() const {
    const Node& node = GetNode();
    return glm::mat4_cast(glm::conjugate(node.Rotation())) * glm::translate(Mat4(1.0f), -node.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        const Vec2 half = HalfExtents(*this);
        return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, Aspect(), nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Node& node = GetNode();
    const Vec3 local = glm::conjugate(node.Rotation()) * (world - node.Position());
    const Vec2 half = HalfExtents(*this);
    Vec2 ndc{local.x / half.x, local.y / half.y};
    if (!orthographic) {
        // A point in the camera's own plane has no projection; keep it finite.
        const float depth = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
        ndc /= depth;
    }
    const Vec2 pixels = (ndc + 1.0f) * 0.5f * ScreenSize();
    return {pixels.x, pixels.y, local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Vec2 ndc = Vec2(screen) / ScreenSize() * 2.0f - 1.0f;
    Vec2 xy = ndc * HalfExtents(*this);
    if (!orthographic) xy *= screen.z;
    const Node& node = GetNode();
    return node.Position() + node.Rotation() * Vec3(xy, screen.z);
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    Ray ray;
    ray.origin = ScreenToWorldPoint(Vec3(screen, nearClip));
    const Node& node = GetNode();
    const Vec3 forward = node.Rotation() * Vec3(0.0f, 0.0f, 1.0f);
    ray.direction =
        orthographic ? forward : glm::normalize(ScreenToWorldPoint(Vec3(screen, 1.0f)) - node.Position());
    return ray;
}

}  // namespace rt
