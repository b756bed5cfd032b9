#include "runtime/Math.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

// Degrees in [0, 360), with float noise next to a whole degree rounded away.
float NormaliseDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    const float whole = std::round(d);
    if (std::fabs(d - whole) < 1e-3f) d = whole;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

// How far an angle is from 0, either way round.
float DistanceFromZero(float degrees) {
    return std::min(degrees, 360.0f - degrees);
}

float Cost(const Vec3& e) {
    return DistanceFromZero(e.x) + DistanceFromZero(e.y) + DistanceFromZero(e.z);
}

}  // namespace

Quat EulerToQuat(const Vec3& degrees) {
    const Quat yaw = glm::angleAxis(degrees.y * kDeg2Rad, Vec3(0.0f, 1.0f, 0.0f));
    const Quat pitch = glm::angleAxis(degrees.x * kDeg2Rad, Vec3(1.0f, 0.0f, 0.0f));
    const Quat roll = glm::angleAxis(degrees.z * kDeg2Rad, Vec3(0.0f, 0.0f, 1.0f));
    return glm::normalize(yaw * pitch * roll);
}

// Of the two Euler triples that give every rotation, the one closer to zero is returned, so a
// turn about a single axis reads back as that axis alone.
Vec3 QuatToEuler(const Quat& q) {
    // Double precision keeps angles next to the +-90 degree pitch accurate.
    const glm::dquat dq = glm::normalize(glm::dquat(q.w, q.x, q.y, q.z));
    const glm::dmat3 m = glm::mat3_cast(dq);
    // glm is column-major: r(row, col) = m[col][row].
    auto r = [&m](int row, int col) { return m[col][row]; };
    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    const double sinX = -r(1, 2);
    const double cosX = std::hypot(r(1, 0), r(1, 1));
    // Within float noise of a +-90 degree pitch only yaw minus roll is defined: roll goes to 0.
    if (cosX < 1e-5) {
        const double x = sinX > 0.0 ? 90.0 : -90.0;
        const double y = std::atan2(-r(2, 0), r(0, 0)) * kToDegrees;
        return {NormaliseDegrees(static_cast<float>(x)), NormaliseDegrees(static_cast<float>(y)), 0.0f};
    }
    const double x = std::atan2(sinX, cosX) * kToDegrees;
    const double y = std::atan2(r(0, 2), r(2, 2)) * kToDegrees;
    const double z = std::atan2(r(1, 0), r(1, 1)) * kToDegrees;
    const Vec3 a{NormaliseDegrees(static_cast<float>(x)), NormaliseDegrees(static_cast<float>(y)),
                 NormaliseDegrees(static_cast<float>(z))};
    const Vec3 b{NormaliseDegrees(static_cast<float>(180.0 - x)),
                 NormaliseDegrees(static_cast<float>(y + 180.0)),
                 NormaliseDegrees(static_cast<float>(z + 180.0))};
    return Cost(b) < Cost(a) ? b : a;
}

Quat AngleAxis(float angleDegrees, const Vec3& axis) {
    const float length = glm::length(axis);
    if (length <= 1e-8f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(angleDegrees * kDeg2Rad, axis / length);
}

float AngleBetween(const Quat& a, const Quat& b) {
    const float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(d) * kRad2Deg;
}

float AngleBetween(const Vec3& a, const Vec3& b) {
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la <= 1e-12f || lb <= 1e-12f) return 0.0f;
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

Mat4 Compose(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

}  // namespace rt
