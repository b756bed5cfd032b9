#pragma once
// An oriented collision box on a layer, in the local frame of its node (so it turns and scales
// with the node). Scene::Raycast tests against these.
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class BoxCollider : public Component {
public:
    BoxCollider() = default;
    BoxCollider(const Vec3& size, const Vec3& center, int layer) : size(size), center(center), layer(layer) {}

    Vec3 size{1.0f};
    Vec3 center{0.0f};
    int layer = 0;

    // Distance along the ray (world units for a normalised direction) to the box, 0 when the ray
    // starts inside it, or a negative value when it misses.
    float Intersect(const Vec3& origin, const Vec3& direction) const;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace rt
