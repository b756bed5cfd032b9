#include "scene/GameEffectsModel.h"

#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"

namespace {

constexpr float kFlipEffectSeconds = 1.0f;
constexpr float kCoverLandingEffectSeconds = 2.0f;

// Activating a reused effect restarts its bursts.
void ShowEffect(rt::Node* effect) {
    effect->SetActive(true);
    for (rt::ParticleEffect* particles : effect->GetComponentsInChildren<rt::ParticleEffect>())
        particles->Play();
}

rt::Routine ShowFor(rt::Node* effect, float seconds) {
    ShowEffect(effect);
    co_await rt::WaitSeconds{seconds};
    effect->SetActive(false);
}

}  // namespace

void GameEffectsModel::PlayEffectFlip(const rt::Vec3& position, LEVELTYPE type) {
    if (type == LEVELTYPE::BONUS)
        PlayEffectFlipBonus(position);
    else
        PlayEffectFlipFurniture(position);
}

void GameEffectsModel::PlayEffectFlipFurniture(const rt::Vec3& position) {
    RestartFlipEffect(effectFlipFurniture, flipFurnitureRoutine_, position);
}

void GameEffectsModel::PlayEffectFlipBonus(const rt::Vec3& position) {
    RestartFlipEffect(effectFlipBonus, flipBonusRoutine_, position);
}

// A landing within a second of the previous one moves the running effect instead of adding one.
void GameEffectsModel::RestartFlipEffect(rt::Node* effect, rt::RoutineHandle& handle,
                                         const rt::Vec3& position) {
    if (!effect) return;
    if (handle.IsRunning()) {
        StopRoutine(handle);
        effect->SetActive(false);
    }
    effect->SetPosition(position);
    handle = StartRoutine(ShowFor(effect, kFlipEffectSeconds));
}

// Not stopped or queued: the covers of a level all move the second dust in turn.
void GameEffectsModel::PlayEffectFurnitureCoverLanding(const rt::Vec3& position, int idx) {
    rt::Node* effect = idx == 1 ? effectFurnitureCoverLandingOne : effectFurnitureCoverLandingTwo;
    if (!effect) return;
    effect->SetPosition(position);
    StartRoutine(ShowFor(effect, kCoverLandingEffectSeconds));
}
