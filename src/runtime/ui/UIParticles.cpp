/*
 * Simulates short-lived particles on the CPU: Emit appends them to particles_, and Update ages,
 * moves and drops them. Emit looks up the node's place once per burst, after which positions no
 * longer depend on the node. Randomness comes from Next01, whose state is kept in the component,
 * so the order of its calls decides how a burst looks.
 */
#include "runtime/ui/UIParticles.h"

#include <algorithm>
#include <cmath>

#include "runtime/Node.h"
#include "runtime/ui/Canvas.h"

namespace rt {

float UIParticles::Next01() {
    if (!seeded_) {
        state_ = seed * 0x9E3779B97F4A7C15ull + 1;
        seeded_ = true;
    }
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // 24 bits fit a float exactly, so the result stays in [0, 1) and cannot round up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void UIParticles::Emit(int count) {
    const Vec2 origin = ui::NodeToCanvas(GetNode()).Apply(Vec2(0.0f));
    ++plays_;
    for (int i = 0; i < count; ++i) {
        UIParticle p;
        const float angle = (direction + (Next01() - 0.5f) * spread) * kDeg2Rad;
        const float speed = speedMin + (speedMax - speedMin) * Next01();
        p.position = origin;
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
        // Lives vary from 0.75 to 1.25 times the base, so 0.6 gives 0.45 to 0.75 s. The floor
        // keeps Update from dividing by zero.
        p.lifetime = std::max(0.01f, lifetime * (0.75f + 0.5f * Next01()));
        p.rotation = Next01() * 360.0f;
        p.spin = (Next01() * 2.0f - 1.0f) * spinMax;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void UIParticles::OnEnable() {
    if (playOnEnable) Play();
}

void UIParticles::Update(float deltaTime) {
    for (UIParticle& p : particles_) {
        p.age += deltaTime;
        p.velocity.y += gravity * deltaTime;
        p.position += p.velocity * deltaTime;
        p.rotation += p.spin * deltaTime;
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.size = startSize + (endSize - startSize) * t;
        p.color = glm::mix(startColor, endColor, t);
    }
    std::erase_if(particles_, [](const UIParticle& p) { return p.age >= p.lifetime; });
}

}  // namespace rt
