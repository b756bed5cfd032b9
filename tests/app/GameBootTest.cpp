/*
 * Boots the game inside the test process and checks what that leaves behind: the scene in charge,
 * the ad service and its screens, the runtime's global settings and the recording devices. Tests
 * that need scenes call Boot and then step the rt::Application themselves, so data loading and ad
 * fills advance only as frames run; tests about settings call Configure alone. Results are read
 * partly from process-wide state such as AdManager::Instance and rt::Audio::Device(). GameBoot is
 * declared before the Application throughout, so it is destroyed after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "ads/TestAdScreens.h"
#include "app/GameBoot.h"
#include "app/GameLoader.h"
#include "core/GameManager.h"
#include "progress/ApplicationModel.h"
#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Audio.h"
#include "runtime/Haptics.h"
#include "runtime/Input.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Node.h"
#include "runtime/Random.h"
#include "runtime/Scene.h"
#include "scene/GameAudioManager.h"

namespace {

class GameBootTest : public testing::Test {
protected:
    // The model is static and shared by the whole test binary. Resetting before as well as after
    // means a test neither inherits state from earlier tests nor leaves any for later ones.
    void SetUp() override { ApplicationModel::ResetForTests(); }
    void TearDown() override { ApplicationModel::ResetForTests(); }
};

TEST_F(GameBootTest, GameSceneWaitsForTheDataThenReplacesTheScene) {
    GameBoot boot(GameOptions{}, RunMode::Sim);
    rt::Application app;
    boot.Boot(app);
    EXPECT_NE(AdManager::Instance, nullptr);
    EXPECT_NE(StatisticsController::Instance, nullptr);
    EXPECT_NE(GameAudioManager::Instance, nullptr);

    int frames = 0;
    // The cap of 30 frames turns a load that never finishes into a failed assertion below instead
    // of a hang.
    while (!boot.Loader()->DataLoaded() && frames < 30) {
        app.Step();
        ++frames;
        // DataLoaded is read again after the step, because the frame that completes the load is
        // exempt from this check.
        if (!boot.Loader()->DataLoaded()) {
            EXPECT_FALSE(boot.Loader()->GameSceneActive()) << "frame " << frames;
        }
    }
    ASSERT_TRUE(boot.Loader()->DataLoaded());
    EXPECT_GE(frames, 3) << "the data load takes at least three frames";
    ASSERT_NE(app.ActiveScene(), nullptr);
    EXPECT_EQ(app.ActiveScene()->Name(), "LOADING") << "the game opens in the loading scene";
    EXPECT_TRUE(app.RunUntil([&boot] { return boot.Loader()->GameSceneActive(); }, 1.0));
    ASSERT_NE(app.ActiveScene(), nullptr);
    EXPECT_EQ(app.ActiveScene()->Name(), "GAME");
    EXPECT_EQ(app.Clock().TargetFrameRate(), 30);
}

// Without the data the game scene must never take over, however long the run goes on.
TEST_F(GameBootTest, BrokenDataKeepsTheGameSceneBack) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs out of each other's folder. A leftover folder must go
    // first, since fs::copy without an overwrite option fails on files that already exist.
    const fs::path assets =
        fs::temp_directory_path() / ("truckload_boot_broken_assets_" + std::to_string(::getpid()));
    fs::remove_all(assets);
    fs::copy(TRUCKLOAD_TEST_ASSETS, assets, fs::copy_options::recursive);
    // The text still parses as JSON, so the load has to fail on the shape of the data, not on
    // syntax. The temporary stream closes at the end of this statement, so the file is complete
    // before Boot.
    std::ofstream(assets / "GameData" / "Furniture.json") << "{\"not\": \"a list\"}";
    GameOptions options;
    options.assetsDir = assets.string();
    GameBoot boot(options, RunMode::Sim);
    rt::Application app;
    boot.Boot(app);
    app.Step(90);
    EXPECT_TRUE(boot.Loader()->Failed());
    EXPECT_NE(boot.Loader()->Error().find("GameData/Furniture"), std::string::npos) << boot.Loader()->Error();
    EXPECT_FALSE(boot.Loader()->GameSceneActive());
    ASSERT_NE(app.ActiveScene(), nullptr);
    EXPECT_EQ(app.ActiveScene()->Name(), "LOADING") << "the loading scene stays";
    fs::remove_all(assets);
}

// Test ads that fill after a delay only get there when the ad service is updated every frame.
TEST_F(GameBootTest, AdServiceAdvancesEveryFrame) {
    GameOptions options;
    options.ads = AdFill::Loading;
    GameBoot boot(options, RunMode::Sim);
    rt::Application app;
    boot.Boot(app);
    // The two readings bracket the fill delay: not ready after 2.0 s, ready by 3.5 s in total.
    app.RunFor(2.0);
    EXPECT_FALSE(AdManager::Instance->IsRewardReady("mute", "default"));
    app.RunFor(1.5);
    EXPECT_TRUE(AdManager::Instance->IsRewardReady("mute", "default"));

    // Its screens show what plays, in the persistent scene.
    ASSERT_NE(boot.AdScreens(), nullptr);
    EXPECT_EQ(boot.AdScreens()->GetScene(), &app.PersistentScene());
    AdManager::Instance->ShowReward(
        "extra_coin", [](bool) {}, "default");
    // No frame runs between ShowReward and this check, so the screen must be active by the time
    // the call returns.
    EXPECT_TRUE(boot.AdScreens()->rewardedScreen->ActiveSelf());
}

TEST_F(GameBootTest, OptionsReachTheRuntime) {
    GameOptions options;
    options.seed = 99;
    options.screenWidth = 1080;
    options.screenHeight = 2340;
    GameBoot boot(options, RunMode::Sim);
    rt::Application app;
    boot.Configure(app);
    EXPECT_EQ(rt::Random::CurrentSeed(), 99u);
    EXPECT_EQ(rt::Screen::Width(), 1080);
    EXPECT_EQ(rt::Screen::Height(), 2340);
    // Addresses are compared, not contents: the preferences, the boot object and the platform must
    // share one store.
    EXPECT_EQ(&rt::Prefs::Store(), &boot.Store());
    EXPECT_EQ(&boot.Store(), &app.GetPlatform().GetStore());
    EXPECT_TRUE(boot.StorePath().empty()) << "the runner starts from a fresh in-memory store";
    EXPECT_TRUE(rt::Assets::Exists("GameData/Level")) << "the shipped assets by default";
}

// The runner records what its devices play and feel, passing it on to them; the game does not.
TEST_F(GameBootTest, OnlyTheRunnerRecordsSoundsAndPulses) {
    struct CountingAudio : rt::AudioDevice {
        int* plays;
        explicit CountingAudio(int* plays) : plays(plays) {}
        void Play(const std::string&) override { ++*plays; }
        void Stop(const std::string&) override {}
    };
    int plays = 0;
    rt::Platform devices;
    devices.SetAudio(std::make_unique<CountingAudio>(&plays));
    {
        GameBoot boot(GameOptions{}, RunMode::Sim);
        // The move hands the counting device to the application, which is why the count lives in
        // `plays`, outside this block.
        rt::Application app(std::move(devices));
        boot.Configure(app);
        rt::Audio::Device().Play("flip");
        rt::Haptics::Device().Pulse(rt::HapticKind::Medium);
        EXPECT_EQ(boot.SoundLog().played, std::vector<std::string>{"flip"});
        EXPECT_EQ(boot.PulseLog().pulses.size(), 1u);
        EXPECT_EQ(plays, 1) << "the recorder passes the sound on to the device in use";
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("truckload_boot_game_" + std::to_string(::getpid()));
    GameOptions options;
    options.storePath = (folder / "progress.db").string();
    {
        GameBoot game(options, RunMode::Game);
        rt::Application app;
        game.Configure(app);
        // A dynamic_cast on a pointer yields null for another type, so null proves that no
        // recorder was installed.
        EXPECT_EQ(dynamic_cast<rt::AudioRecorder*>(&rt::Audio::Device()), nullptr);
        EXPECT_EQ(dynamic_cast<rt::HapticRecorder*>(&rt::Haptics::Device()), nullptr);
        EXPECT_THROW(game.SoundLog(), std::logic_error);
        EXPECT_EQ(game.StorePath(), options.storePath);
    }
    // The block above has ended, so the game and its application are gone before their folder is
    // deleted.
    fs::remove_all(folder);
}

}  // namespace
