#include "runtime/ParticleEffect.h"

namespace rt {

void ParticleEffect::Play() {
    playing_ = true;
    ++plays_;
    age_ = 0.0f;
}

void ParticleEffect::Stop() {
    playing_ = false;
}

void ParticleEffect::Update(float deltaTime) {
    if (!playing_) return;
    age_ += deltaTime;
    if (age_ >= duration) playing_ = false;
}

}  // namespace rt
