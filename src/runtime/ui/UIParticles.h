#pragma once
// Particle bursts on the UI: Play() throws `burstCount` particles out from the node's place on
// its canvas; they fly in canvas units (so they stay where they were thrown when the node moves
// on), fall with gravity, shrink and fade over their life, and are drawn with the node.
//
//   auto* sparks = finger->AddComponent<rt::UIParticles>();
//   sparks->sprite = "UI/Common/Spark";
//   sparks->Play();
//
// The spread is random but repeatable: each component has its own generator (seeded by
// `seed`), so bursts never disturb the game's random numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Math.h"
#include "runtime/ui/UIBehaviour.h"

namespace rt {

struct UIParticle {
    Vec2 position{0.0f};  // canvas units
    Vec2 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.0f;
    float rotation = 0.0f;  // degrees
    float spin = 0.0f;      // degrees per second
    Vec4 color{1.0f};
};

class UIParticles : public UIBehaviour {
public:
    UiKind Kind() const override { return UiKind::Particles; }
    std::string sprite;  // "" draws round dots
    int burstCount = 12;
    float lifetime = 0.6f;
    float speedMin = 300.0f;  // canvas units per second
    float speedMax = 700.0f;
    float direction = 90.0f;  // degrees from +x, the middle of the spread
    float spread = 360.0f;
    float gravity = -1500.0f;
    float startSize = 36.0f;
    float endSize = 0.0f;
    float spinMax = 360.0f;
    Vec4 startColor{1.0f};
    Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool playOnEnable = false;
    std::uint64_t seed = 1;

    void Play() { Emit(burstCount); }
    void Emit(int count);
    void Clear() { particles_.clear(); }
    bool IsAlive() const { return !particles_.empty(); }
    int PlayCount() const { return plays_; }
    const std::vector<UIParticle>& Particles() const { return particles_; }

    void OnEnable() override;
    void OnDisable() override { Clear(); }
    void Update(float deltaTime) override;

private:
    float Next01();

    std::vector<UIParticle> particles_;
    std::uint64_t state_ = 0;
    bool seeded_ = false;
    int plays_ = 0;
};

}  // namespace rt
