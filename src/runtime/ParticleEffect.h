#pragma once
// A particle burst on a node. Play starts a burst of `count` particles at the node's world
// position; each flies out at a speed within [speedMin, speedMax] in a direction within
// `spread` degrees of the node's up axis (180: any direction), falls by `gravity` (units/s²,
// positive pulls down), slows by `drag` (per second), lives within [lifetimeMin, lifetimeMax]
// seconds, and passes from its start to its end colour and size over its life. Stop ends the
// effect at once. The effect is playing for `duration` seconds after Play.
//
// The burst is a pure function of the play: Sample gives particle i at the effect's age, so
// headless runs, pictures and the window all see the same particles for the same plays.
#include <cstdint>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

struct Particle {
    Vec3 position{0.0f};
    Vec4 color{1.0f};
    float size = 0.0f;
};

class ParticleEffect : public Component {
public:
    Vec4 color{1.0f};  // start colour
    Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    int count = 20;
    float duration = 1.0f;
    float lifetimeMin = 0.5f;
    float lifetimeMax = 1.0f;
    float speedMin = 1.0f;
    float speedMax = 2.0f;
    float spread = 60.0f;
    float gravity = 2.0f;
    float drag = 1.0f;
    float startSize = 0.12f;
    float endSize = 0.04f;
    // Particles start within this radius of the node.
    float radius = 0.1f;
    // Plays each time its node becomes active in the hierarchy.
    bool playOnEnable = false;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    int PlayCount() const { return plays_; }
    float Age() const { return age_; }

    // Particle `index` (0 .. count-1) at the current age; false once it has died or while the
    // effect is not playing.
    bool Sample(int index, Particle& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update(float deltaTime) override;

private:
    bool playing_ = false;
    int plays_ = 0;
    float age_ = 0.0f;
    Vec3 origin_{0.0f};
    Quat orientation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t seed_ = 0;
};

}  // namespace rt
