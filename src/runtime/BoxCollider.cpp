#include "runtime/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace rt {

float BoxCollider::Intersect(const Vec3& origin, const Vec3& direction) const {
    constexpr float kMiss = -1.0f;
    const Mat4& toWorld = GetNode().LocalToWorld();
    // A box flattened to nothing by a zero scale cannot be hit.
    if (std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) return kMiss;
    const Mat4 toLocal = glm::inverse(toWorld);
    // Not normalised in the local frame, so the parameter stays the world distance.
    const Vec3 o = Vec3(toLocal * Vec4(origin, 1.0f));
    const Vec3 d = Vec3(toLocal * Vec4(direction, 0.0f));
    const Vec3 half = glm::abs(size) * 0.5f;
    const Vec3 lo = center - half;
    const Vec3 hi = center + half;

    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return kMiss;
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return kMiss;
    }
    if (exit < 0.0f) return kMiss;
    // A ray that starts inside the box hits it where it starts.
    return std::max(enter, 0.0f);
}

void BoxCollider::Awake() {
    if (Scene* scene = GetScene()) scene->RegisterCollider(this);
}

void BoxCollider::OnDestroy() {
    if (Scene* scene = GetScene()) scene->UnregisterCollider(this);
}

}  // namespace rt
