/*
 * Counts the meshes a camera would see, without drawing anything. Render moves each enabled mesh's
 * bounding sphere into camera space, and SphereInView tests it against the view volume. Spheres
 * are larger than their boxes, so a mesh just outside may be counted.
 */
#include "runtime/Renderer.h"

#include <cmath>

#include "runtime/Camera.h"
#include "runtime/MeshRenderer.h"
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
    const float tanY = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    const float tanX = tanY * aspect;
    // Distance of the centre outside each side plane through the eye.
    const float outsideX = (std::abs(c.x) - c.z * tanX) / std::sqrt(1.0f + tanX * tanX);
    const float outsideY = (std::abs(c.y) - c.z * tanY) / std::sqrt(1.0f + tanY * tanY);
    return outsideX <= radius && outsideY <= radius;
}

}  // namespace

void HeadlessRenderer::Render(Scene& scene, const Camera& camera) {
    ++frames;
    const Node& eye = camera.GetNode();
    // For a unit quaternion the conjugate is the inverse, turning world directions into camera
    // ones.
    const Quat toCamera = glm::conjugate(eye.Rotation());
    int drawn = 0;
    for (const MeshRenderer* mesh : scene.Root().GetComponentsInChildren<MeshRenderer>()) {
        if (!mesh->Enabled()) continue;
        const Node& node = mesh->GetNode();
        const Vec3 centre = toCamera * (node.TransformPoint(mesh->offset) - eye.Position());
        // Half the scaled box's diagonal: size (2, 2, 1) at scale 1 gives 1.5. The absolute value
        // keeps mirrored nodes' extents positive.
        const float radius = 0.5f * glm::length(mesh->size * glm::abs(node.LossyScale()));
        if (SphereInView(camera, centre, radius)) ++drawn;
    }
    lastDrawCount = drawn;
}

}  // namespace rt
