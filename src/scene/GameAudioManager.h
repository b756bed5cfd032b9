#pragma once
// Every sound of the game; silent while the sound setting is off. Survives scene changes.
#include <vector>

#include "runtime/Component.h"

namespace rt {
class AudioSource;
class Scene;
}  // namespace rt

class GameAudioManager : public rt::Component {
public:
    static GameAudioManager* Instance;
    void Awake() override;  // becomes Instance when none is set; builds its sound sources
    void OnDestroy() override;
    ~GameAudioManager() override;

    void PlayGem();
    void PlayCollectCoinSound();
    void PlayButton();
    void PlayBrake();
    void PlayClose();
    void PlayCompleted();
    void PlayDepart();
    void PlayDrop();
    void PlayFlip();
    void PlayGift();
    void PlayGift02();
    void PlayNext();
    void PlayShake();
    void PlaWindow01();
    void PlayWindwo02();

    std::vector<rt::AudioSource*> gemList;
    rt::AudioSource* brake = nullptr;
    rt::AudioSource* button = nullptr;
    rt::AudioSource* close = nullptr;
    rt::AudioSource* completed = nullptr;
    rt::AudioSource* depart = nullptr;
    rt::AudioSource* drop = nullptr;
    rt::AudioSource* flip = nullptr;
    rt::AudioSource* gift = nullptr;
    rt::AudioSource* gift02 = nullptr;
    rt::AudioSource* next = nullptr;
    rt::AudioSource* shake = nullptr;
    rt::AudioSource* window01 = nullptr;
    rt::AudioSource* window02 = nullptr;
    int gemIdx = 0;

private:
    void BuildSources();
    void PlaySource(rt::AudioSource* source);
};

// Creates a sound manager in the scene that outlives scene changes (the application's
// persistent scene); the first one created becomes Instance.
GameAudioManager* CreateGameAudio(rt::Scene& persistentScene);
