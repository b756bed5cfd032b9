/*
 * Checks the sound manager by the names of the clips it starts, and the haptics gate by the pulses
 * it lets through. The fixture makes a new manager for each test, so the gem turn starts at 0. The
 * play methods are called through one table, shared by the tests with sound on and off.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "runtime/Haptics.h"
#include "runtime/Node.h"
#include "scene/GameAudioManager.h"
#include "scene/GameHaptics.h"

namespace {

class GameAudioManagerTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A manager left by an earlier test would keep Instance, and the new one would not take
        // its place.
        ASSERT_EQ(GameAudioManager::Instance, nullptr);
        audioManager = CreateGameAudio(*scene);
    }

    GameAudioManager* audioManager = nullptr;
};

struct Sound {
    void (GameAudioManager::*play)();
    const char* clip;
};

// Order matters for the last two rows: both use the gem sources, which take turns, so the first
// call plays gem0 and the second gem1.
const Sound kSounds[] = {
    {&GameAudioManager::PlayButton, "button"},
    {&GameAudioManager::PlayBrake, "brake"},
    {&GameAudioManager::PlayClose, "close"},
    {&GameAudioManager::PlayCompleted, "completed"},
    {&GameAudioManager::PlayDepart, "depart"},
    {&GameAudioManager::PlayDrop, "drop"},
    {&GameAudioManager::PlayFlip, "flip"},
    {&GameAudioManager::PlayGift, "gift"},
    {&GameAudioManager::PlayGift02, "gift02"},
    {&GameAudioManager::PlayNext, "next"},
    {&GameAudioManager::PlayShake, "shake"},
    {&GameAudioManager::PlaWindow01, "window01"},
    {&GameAudioManager::PlayWindwo02, "window02"},
    {&GameAudioManager::PlayGem, "gem0"},
    {&GameAudioManager::PlayCollectCoinSound, "gem1"},
};

TEST_F(GameAudioManagerTest, EachOperationStartsItsOwnSource) {
    EXPECT_EQ(GameAudioManager::Instance, audioManager);
    for (const Sound& sound : kSounds) {
        audio->played.clear();
        std::invoke(sound.play, audioManager);
        EXPECT_EQ(Played(), std::vector<std::string>{sound.clip}) << sound.clip;
    }
}

// The muted calls include two gem sounds, yet gemIdx stays 0: silence does not use up a turn.
TEST_F(GameAudioManagerTest, SoundOffPlaysNothingUntilSwitchedOn) {
    ApplicationModel::isOpenSound = false;
    for (const Sound& sound : kSounds) std::invoke(sound.play, audioManager);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(audioManager->gemIdx, 0);

    ApplicationModel::isOpenSound = true;
    audioManager->PlayButton();
    EXPECT_EQ(Played(), std::vector<std::string>{"button"});
}

// Six coins on four sources wrap around once, and 6 mod 4 leaves the index at 2.
TEST_F(GameAudioManagerTest, CoinsTakeTurnsOnTheGemSources) {
    ASSERT_EQ(audioManager->gemList.size(), 4u);
    for (int coin = 0; coin < 6; ++coin) audioManager->PlayGem();
    EXPECT_EQ(Played(), (std::vector<std::string>{"gem0", "gem1", "gem2", "gem3", "gem0", "gem1"}));
    EXPECT_EQ(audioManager->gemIdx, 2);
}

// The second manager does not take over when the first is destroyed; Instance becomes null
// although the second is still there.
TEST_F(GameAudioManagerTest, TheFirstManagerStaysInstanceUntilDestroyed) {
    GameAudioManager* second = CreateGameAudio(*scene);
    EXPECT_NE(second, audioManager);
    EXPECT_EQ(GameAudioManager::Instance, audioManager);
    audioManager->GetNode().Destroy();
    Step();
    EXPECT_EQ(GameAudioManager::Instance, nullptr);
}

using HapticsTest = scenetest::SceneTest;

TEST_F(HapticsTest, VibrationGatesTheMediumPulse) {
    ApplicationModel::isOpenVibrations = false;
    GameHaptics::MediumImpact();
    EXPECT_EQ(Pulses(), 0u);
    ApplicationModel::isOpenVibrations = true;
    GameHaptics::MediumImpact();
    // Exactly one pulse: the call made while vibrations were off was dropped, not kept for later.
    EXPECT_EQ(haptics->pulses, std::vector<rt::HapticKind>{rt::HapticKind::Medium});
}

}  // namespace
