/*
 * Plays sounds through child nodes that Awake creates under the manager, each with one audio
 * source named after its clip. The Play methods end in PlaySource, which checks the sound setting,
 * and gems rotate over four sources. Instance is released only by the manager that holds it.
 */
#include "scene/GameAudioManager.h"

#include <string>

#include "progress/ApplicationModel.h"
#include "runtime/Audio.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

GameAudioManager* GameAudioManager::Instance = nullptr;

namespace {

constexpr int kGemSourceCount = 4;

rt::AudioSource* AddSource(rt::Node& owner, const std::string& clip) {
    rt::Node* child = owner.CreateChild(clip);
    return child->AddComponent<rt::AudioSource>(clip);
}

}  // namespace

void GameAudioManager::Awake() {
    // A later manager still builds its sources and can play, but leaves Instance alone.
    if (!Instance) Instance = this;
    BuildSources();
}

void GameAudioManager::BuildSources() {
    rt::Node& node = GetNode();
    gemList.clear();
    for (int i = 0; i < kGemSourceCount; ++i) gemList.push_back(AddSource(node, "gem" + std::to_string(i)));
    brake = AddSource(node, "brake");
    button = AddSource(node, "button");
    close = AddSource(node, "close");
    completed = AddSource(node, "completed");
    depart = AddSource(node, "depart");
    drop = AddSource(node, "drop");
    flip = AddSource(node, "flip");
    gift = AddSource(node, "gift");
    gift02 = AddSource(node, "gift02");
    next = AddSource(node, "next");
    shake = AddSource(node, "shake");
    window01 = AddSource(node, "window01");
    window02 = AddSource(node, "window02");
}

void GameAudioManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Covers a manager deleted without OnDestroy; after OnDestroy the test fails and nothing happens.
GameAudioManager::~GameAudioManager() {
    if (Instance == this) Instance = nullptr;
}

// The setting is read at each call, so a change takes effect with the next sound; one that is
// already playing is not stopped here.
void GameAudioManager::PlaySource(rt::AudioSource* source) {
    if (!ApplicationModel::IsOpenSound() || !source) return;
    source->Play();
}

// Coins of one flight take turns on the gem sources so that close arrivals overlap.
void GameAudioManager::PlayGem() {
    // The empty check also keeps the modulo below from dividing by zero. With sound off the turn
    // does not advance.
    if (!ApplicationModel::IsOpenSound() || gemList.empty()) return;
    if (gemIdx < 0 || gemIdx >= static_cast<int>(gemList.size())) gemIdx = 0;
    PlaySource(gemList[static_cast<std::size_t>(gemIdx)]);
    // With four sources the turn runs 0, 1, 2, 3, 0, so a fifth coin reuses the first source.
    gemIdx = (gemIdx + 1) % static_cast<int>(gemList.size());
}

void GameAudioManager::PlayCollectCoinSound() {
    PlayGem();
}
void GameAudioManager::PlayButton() {
    PlaySource(button);
}
void GameAudioManager::PlayBrake() {
    PlaySource(brake);
}
void GameAudioManager::PlayClose() {
    PlaySource(close);
}
void GameAudioManager::PlayCompleted() {
    PlaySource(completed);
}
void GameAudioManager::PlayDepart() {
    PlaySource(depart);
}
void GameAudioManager::PlayDrop() {
    PlaySource(drop);
}
void GameAudioManager::PlayFlip() {
    PlaySource(flip);
}
void GameAudioManager::PlayGift() {
    PlaySource(gift);
}
void GameAudioManager::PlayGift02() {
    PlaySource(gift02);
}
void GameAudioManager::PlayNext() {
    PlaySource(next);
}
void GameAudioManager::PlayShake() {
    PlaySource(shake);
}
void GameAudioManager::PlaWindow01() {
    PlaySource(window01);
}
void GameAudioManager::PlayWindwo02() {
    PlaySource(window02);
}

GameAudioManager* CreateGameAudio(rt::Scene& persistentScene) {
    rt::Node* node = persistentScene.CreateNode("GameAudioManager");
    return node->AddComponent<GameAudioManager>();
}
