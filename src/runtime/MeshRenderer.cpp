/*
 * Collects a scene's cameras, renders them in depth order and sums their statistics; the headless
 * renderer counts the meshes in view without drawing. RenderScene calls the virtual Render once
 * per camera, and Render leaves that camera's figures in stats_. Counting tests a bounding sphere
 * against the view volume, so a mesh near the edge may be counted though none of it shows.
 */
#include "runtime/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "runtime/Camera.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace rt {

namespace {

// Whether a sphere in camera space (x right, y up, z forward) touches the camera's view volume.
bool SphereInView(const Camera& camera, const Vec3& c, float radius) {
    if (c.z + radius < camera.nearClip || c.z - radius > camera.farClip) return false;
    const float aspect = camera.Aspect();
    if (camera.orthographic) {
        const float halfHeight = camera.orthographicSize;
        return std::abs(c.x) <= halfHeight * aspect + radius && std::abs(c.y) <= halfHeight + radius;
    }
    // The field of view is the full vertical angle, so the tangent of its half is the view's half
    // height at distance 1.
    const float tanY = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    const float tanX = tanY * aspect;
    // Distance of the centre outside each side plane through the eye.
    const float outsideX = (std::abs(c.x) - c.z * tanX) / std::sqrt(1.0f + tanX * tanX);
    // The division turns the gap measured along y into a perpendicular distance: with tanY 1, y 3
    // and z 1, the gap of 2 becomes about 1.41, so a radius of 1.5 still touches.
    const float outsideY = (std::abs(c.y) - c.z * tanY) / std::sqrt(1.0f + tanY * tanY);
    return outsideX <= radius && outsideY <= radius;
}

// An inactive node cuts off its whole subtree. Parents come before children, which sets the order
// of cameras with equal depth.
void CollectCamerasBelow(const Node& node, std::vector<Camera*>& out) {
    if (!node.ActiveSelf()) return;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
        if (auto* camera = dynamic_cast<Camera*>(node.GetComponentAt(i)); camera && camera->Enabled())
            out.push_back(camera);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectCamerasBelow(*node.Child(i), out);
}

}  // namespace

float MeshRenderer::EffectiveRadius() const {
    if (shape != MeshShape::RoundedBox) return 0.0f;
    const float smallest = std::min({std::abs(size.x), std::abs(size.y), std::abs(size.z)});
    // Sides 1, 2 and 0.5 give a default radius of 0.1; a requested 0.4 is cut to 0.25.
    const float wanted = radius > 0.0f ? radius : 0.2f * smallest;
    return std::min(wanted, 0.5f * smallest);
}

void Renderer::CollectCameras(Scene& scene, std::vector<Camera*>& out) {
    out.clear();
    CollectCamerasBelow(scene.Root(), out);
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void Renderer::RenderScene(Scene& scene) {
    CollectCameras(scene, cameras_);
    // Summed apart because each Render overwrites stats_.
    RenderStats total;
    for (Camera* camera : cameras_) {
        Render(scene, *camera);
        total.AddDraws(stats_);
    }
    total.cameras = static_cast<int>(cameras_.size());
    stats_ = total;
}

void HeadlessRenderer::Render(Scene& scene, const Camera& camera) {
    ++frames;
    const Node& eye = camera.GetNode();
    // For a unit quaternion the conjugate is the inverse, so this turns world directions into
    // camera space.
    const Quat toCamera = glm::conjugate(eye.Rotation());
    int drawn = 0;
    for (const MeshRenderer* mesh : scene.Root().GetComponentsInChildren<MeshRenderer>()) {
        if (!mesh->Enabled()) continue;
        const Node& node = mesh->GetNode();
        if (!camera.DrawsLayer(node.Layer())) continue;
        const Vec3 centre = toCamera * (node.TransformPoint(mesh->offset) - eye.Position());
        // Half the diagonal of the scaled box encloses it at any rotation: a 2 x 2 x 1 box gives
        // 1.5.
        const float radius = 0.5f * glm::length(mesh->size * glm::abs(node.LossyScale()));
        if (SphereInView(camera, centre, radius)) ++drawn;
    }
    lastDrawCount = drawn;
    stats_ = RenderStats{};
    stats_.cameras = 1;
    stats_.instances = drawn;
}

}  // namespace rt
