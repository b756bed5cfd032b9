/*
 * Measures the meshes under a node and places a perspective camera to show them. MeshBounds walks
 * the tree and grows one box, FrameBounds turns that box into a sphere and a viewing distance, and
 * FrameNode chains the two, leaving the camera untouched when no mesh is found.
 */
#include "runtime/Framing.h"

#include <algorithm>
#include <cmath>

#include "runtime/Camera.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"

namespace rt {

namespace {

void GrowBounds(const Node& node, Vec3& min, Vec3& max, bool& any) {
    // An inactive node hides its whole subtree, so its children are not visited either.
    if (!node.ActiveSelf()) return;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const auto* mesh = dynamic_cast<const MeshRenderer*>(node.GetComponentAt(i));
        if (!mesh) continue;
        for (int corner = 0; corner < 8; ++corner) {
            // The three low bits of corner pick the side on x, y and z: corner 5 (binary 101)
            // gives (0.5, -0.5, 0.5).
            const Vec3 sign(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
            const Vec3 p = node.TransformPoint(mesh->offset + sign * mesh->size);
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
        any = true;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) GrowBounds(*node.Child(i), min, max, any);
}

}  // namespace

bool MeshBounds(const Node& node, Vec3& min, Vec3& max) {
    // The box starts inside out, so the first corner replaces both ends. It stays that way when
    // the result is false.
    min = Vec3(1e30f);
    max = Vec3(-1e30f);
    bool any = false;
    GrowBounds(node, min, max, any);
    return any;
}

void FrameBounds(Camera& camera, const Vec3& min, const Vec3& max, const StageView& view) {
    const Vec3 centre = 0.5f * (min + max);
    const float radius = std::max(0.5f * glm::length(max - min), 0.01f);
    const Quat rotation = EulerToQuat({view.pitch, view.yaw, 0.0f});
    const Vec3 forward = rotation * Vec3(0.0f, 0.0f, 1.0f);
    camera.orthographic = false;
    camera.fieldOfView = view.fieldOfView;
    const float halfY = 0.5f * view.fieldOfView * kDeg2Rad;
    const float halfX = std::atan(std::tan(halfY) * camera.Aspect());
    // The sphere must fit the narrower half-angle, hence the sine. With the default view and an
    // aspect of 1 or more, that is 1.12 / sin 15°, about 4.33 radii.
    const float distance = radius * view.margin / std::sin(std::min(halfX, halfY));
    camera.nearClip = std::max(0.05f, distance - radius * 2.0f);
    camera.farClip = distance + radius * 4.0f + 10.0f;
    camera.GetNode().SetRotation(rotation);
    camera.GetNode().SetPosition(centre - forward * distance);
}

bool FrameNode(Camera& camera, const Node& node, const StageView& view) {
    Vec3 min, max;
    if (!MeshBounds(node, min, max)) return false;
    FrameBounds(camera, min, max, view);
    return true;
}

}  // namespace rt
