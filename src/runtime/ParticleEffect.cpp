#include "runtime/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "runtime/Node.h"

namespace rt {

namespace {

std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A repeatable number in [0, 1) for one channel of one particle of one burst.
float Random01(std::uint32_t seed, int index, int channel) {
    const std::uint32_t h =
        Hash(seed ^ Hash(static_cast<std::uint32_t>(index) * 8u + static_cast<std::uint32_t>(channel)));
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Distance travelled after t seconds from speed v0 with drag k: v0 (1 - e^-kt) / k.
float DragDistance(float t, float k) {
    if (k < 1e-4f) return t;
    return (1.0f - std::exp(-k * t)) / k;
}

// Fall after t seconds under gravity g with drag k (the limit of ½ g t² without drag).
float DragFall(float t, float g, float k) {
    if (k < 1e-4f) return 0.5f * g * t * t;
    return g * (t - DragDistance(t, k)) / k;
}

}  // namespace

void ParticleEffect::Play() {
    playing_ = true;
    ++plays_;
    age_ = 0.0f;
    origin_ = GetNode().Position();
    orientation_ = GetNode().Rotation();
    seed_ = Hash(static_cast<std::uint32_t>(std::hash<std::string>{}(GetNode().Name())) ^
                 Hash(static_cast<std::uint32_t>(plays_)));
}

void ParticleEffect::Stop() {
    playing_ = false;
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleEffect::OnDisable() {
    Stop();
}

void ParticleEffect::Update(float deltaTime) {
    if (!playing_) return;
    age_ += deltaTime;
    if (age_ >= duration) playing_ = false;
}

bool ParticleEffect::Sample(int index, Particle& out) const {
    if (!playing_ || index < 0 || index >= count) return false;
    const float life = lifetimeMin + (lifetimeMax - lifetimeMin) * Random01(seed_, index, 0);
    if (life <= 0.0f || age_ >= life) return false;
    const float u = age_ / life;

    // A direction within the cone of `spread` degrees about the node's up axis.
    const float cosSpread = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
    const float cosTheta = 1.0f - (1.0f - cosSpread) * Random01(seed_, index, 1);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = 2.0f * kPi * Random01(seed_, index, 2);
    const Vec3 direction = orientation_ * Vec3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));

    const float speed = speedMin + (speedMax - speedMin) * Random01(seed_, index, 3);
    const Vec3 start = origin_ + direction * (radius * Random01(seed_, index, 4));
    out.position = start + direction * (speed * DragDistance(age_, drag)) -
                   Vec3(0.0f, DragFall(age_, gravity, drag), 0.0f);
    out.color = glm::mix(color, endColor, u);
    out.size = std::max(0.0f, startSize + (endSize - startSize) * u);
    return true;
}

}  // namespace rt
