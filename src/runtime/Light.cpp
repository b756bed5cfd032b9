/*
 * Derives a light's direction by turning +z with its node's rotation.
 */
#include "runtime/Light.h"

#include "runtime/Node.h"

namespace rt {

Vec3 Light::Direction() const {
    return glm::normalize(GetNode().Rotation() * Vec3(0.0f, 0.0f, 1.0f));
}

}  // namespace rt
