#pragma once
// Vector and rotation helpers shared by the whole runtime.
//
// World frame: x to the right, y up, z forward (away from the viewer). Rotations use the
// ordinary right-hand matrices, so a positive angle about z turns +x toward +y and a positive
// angle about x turns +y toward +z. Euler angles are in degrees and compose as
// yaw(y) * pitch(x) * roll(z): roll is applied first, then pitch, then yaw.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// Quaternion from Euler angles in degrees (y * x * z order, see above).
Quat EulerToQuat(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), of a rotation; the inverse of EulerToQuat.
Vec3 QuatToEuler(const Quat& q);
// Rotation of `angleDegrees` about `axis` (need not be normalised).
Quat AngleAxis(float angleDegrees, const Vec3& axis);
// Smallest angle in degrees between two rotations.
float AngleBetween(const Quat& a, const Quat& b);
// Unsigned angle in degrees (0..180) between two vectors; 0 when either is zero.
float AngleBetween(const Vec3& a, const Vec3& b);
// Translation * rotation * scale.
Mat4 Compose(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace rt
