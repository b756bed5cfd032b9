/*
 * Turns points between world space and pixels of a camera's target, and builds the view and
 * projection matrices. Sizes flow one way: the target's size gives the pixel rectangle, the
 * rectangle gives the aspect, and the aspect gives the half extents that the point conversions
 * share. No result is stored here, so each call works from the current settings.
 */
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

}  // namespace

Vec2 Camera::TargetSize() const {
    if (targetTexture)
        return {static_cast<float>(std::max(targetTexture->width, 1)),
                static_cast<float>(std::max(targetTexture->height, 1))};
    return {static_cast<float>(std::max(Screen::Width(), 1)),
            static_cast<float>(std::max(Screen::Height(), 1))};
}

Vec4 Camera::PixelRect() const {
    const Vec2 target = TargetSize();
    // The rectangle is clipped to the target, as a phone's screen clips a viewport.
    const float x0 = std::clamp(viewport.x, 0.0f, 1.0f) * target.x;
    const float y0 = std::clamp(viewport.y, 0.0f, 1.0f) * target.y;
    // Each edge is clamped on its own, so an overhang is cut off, not shifted: x = -0.25 and width
    // = 1 on 800 pixels give 0 to 600.
    const float x1 = std::clamp(viewport.x + viewport.width, 0.0f, 1.0f) * target.x;
    const float y1 = std::clamp(viewport.y + viewport.height, 0.0f, 1.0f) * target.y;
    // The floor of 1 pixel keeps Aspect from dividing by zero when the viewport lies outside the
    // target.
    return {x0, y0, std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)};
}

float Camera::Aspect() const {
    const Vec4 rect = PixelRect();
    return rect.z / rect.w;
}

Mat4 Camera::ViewMatrix() const {
    const Node& node = GetNode();
    // The inverse of the node's pose without its scale: move first, then undo the rotation, for
    // which the conjugate is enough while the quaternion has unit length.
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
        // A point behind the camera has a negative depth, which mirrors it on screen; the returned
        // z tells it apart.
        ndc /= depth;
    }
    const Vec4 rect = PixelRect();
    const Vec2 pixels = Vec2(rect) + (ndc + 1.0f) * 0.5f * Vec2(rect.z, rect.w);
    return {pixels.x, pixels.y, local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Vec4 rect = PixelRect();
    const Vec2 ndc = (Vec2(screen) - Vec2(rect)) / Vec2(rect.z, rect.w) * 2.0f - 1.0f;
    Vec2 xy = ndc * HalfExtents(*this);
    // Undoes the depth division of WorldToScreenPoint, so in perspective z = 0 gives the camera's
    // own position for any pixel.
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
