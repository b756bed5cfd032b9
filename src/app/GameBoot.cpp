/*
 * Prepares an application for a run in two steps. Configure puts the store, assets, seed and
 * screen size in place, and Start then creates the long-lived services and the loader in the
 * persistent scene. Start relies on the store path that Configure leaves behind, so the order
 * matters. The accessors hand out plain pointers and references to things the application or its
 * platform holds, so they are of use only while it lives.
 */
#include "app/GameBoot.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "ads/AnalyticsStore.h"
#include "ads/TestAdScreens.h"
#include "ads/TestAdService.h"
#include "app/GameLoader.h"
#include "app/GameScene.h"
#include "app/MemoryAnalyticsBackend.h"
#include "app/PersistentServices.h"
#include "runtime/Application.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Node.h"
#include "runtime/Runtime.h"
#include "scene/GameAudioManager.h"
#include "util/FPSDesp.h"

#ifndef TRUCKLOAD_DEFAULT_ASSETS_DIR
#define TRUCKLOAD_DEFAULT_ASSETS_DIR "assets"
#endif

namespace {
// Shares the save file's folder, so saves in one folder also share their analytics.
const char* const kAnalyticsFile = "analytics.db";
}

GameBoot::GameBoot(GameOptions options, RunMode mode) : options_(std::move(options)), mode_(mode) {}

void GameBoot::Configure(rt::Application& app) {
    app_ = &app;
    rt::Runtime& runtime = app.GetRuntime();
    runtime.platform.SetStore(OpenStore());
    runtime.assets.SetRoot(options_.assetsDir.empty() ? std::string(TRUCKLOAD_DEFAULT_ASSETS_DIR)
                                                      : options_.assetsDir);
    runtime.random.Seed(options_.seed);
    runtime.platform.GetWindow().Resize(options_.screenWidth, options_.screenHeight, rt::kDefaultDpi);
    // Only the runner gets recorders; in the game both pointers stay null, which is what SoundLog
    // and PulseLog test before they throw.
    if (mode_ == RunMode::Sim) {
        sounds_ = &runtime.platform.RecordAudio();
        pulses_ = &runtime.platform.RecordHaptics();
    }
}

void GameBoot::Start(rt::Application& app) {
    // Services come before the loader because building the game scene throws std::logic_error when
    // the ad or analytics service does not exist yet.
    CreateServices(app);
    // A scene already registered under this name is kept, so a caller can put its own in place
    // before Start.
    if (!app.HasScene(GameLoader::kGameScene)) app.RegisterScene(GameLoader::kGameScene, BuildGameScene);
    loader_ = app.PersistentScene().CreateNode("GameLoader")->AddComponent<GameLoader>();
}

void GameBoot::Boot(rt::Application& app) {
    Configure(app);
    Start(app);
}

rt::Application& GameBoot::App() const {
    if (!app_) throw std::logic_error("GameBoot: Configure has not run");
    return *app_;
}

rt::KeyValueStore& GameBoot::Store() const {
    return App().GetPlatform().GetStore();
}

rt::AudioRecorder& GameBoot::SoundLog() const {
    if (!sounds_) throw std::logic_error("GameBoot: only the scenario runner records sounds");
    return *sounds_;
}

rt::HapticRecorder& GameBoot::PulseLog() const {
    if (!pulses_) throw std::logic_error("GameBoot: only the scenario runner records haptic pulses");
    return *pulses_;
}

// The game keeps the player's save; the runner starts from nothing unless given a file.
std::unique_ptr<rt::KeyValueStore> GameBoot::OpenStore() {
    // With --store the runner takes the SQLite path below like the game, though its analytics stay
    // in memory.
    if (mode_ == RunMode::Sim && !options_.storePath) {
        storePath_.clear();
        return std::make_unique<rt::MemoryStore>();
    }
    // Kept as a member because AnalyticsPath derives the analytics folder from it and StorePath
    // reports it.
    storePath_ = options_.storePath ? *options_.storePath : rt::Prefs::DefaultSavePath();
    const std::filesystem::path folder = std::filesystem::path(storePath_).parent_path();
    std::error_code ec;
    // A bare name such as "save.db" has no parent folder, so there is nothing to create. An error
    // from creating folders is not raised here; opening the store comes next either way.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // A file moved aside is reported by the store itself, on the log.
    return std::make_unique<rt::SqliteStore>(storePath_);
}

std::string GameBoot::AnalyticsPath() const {
    // "saves/a.db" gives "saves/analytics.db"; a bare "a.db" gives "analytics.db" in the working
    // directory.
    return (std::filesystem::path(storePath_).parent_path() / kAnalyticsFile).string();
}

void GameBoot::CreateServices(rt::Application& app) {
    std::shared_ptr<AnalyticsBackend> backend;
    if (mode_ == RunMode::Game) {
        try {
            backend = std::make_shared<AnalyticsStore>(AnalyticsPath());
        } catch (const std::exception& e) {
            // Analytics that cannot be opened do not stop the game: the reason is kept for
            // Notices, and the empty backend falls through to the in-memory one below.
            notices_.push_back(std::string(e.what()) + "; analytics are kept in memory for this run");
        }
    }
    if (!backend) backend = std::make_shared<MemoryAnalyticsBackend>();

    TestAdService::Options ads;
    ads.fill = options_.ads;
    ads.outcome = options_.reward;
    auto testAds = std::make_shared<TestAdService>(ads);
    rt::Node* node = app.PersistentScene().CreateNode("Services");
    services_ = node->AddComponent<PersistentServices>(std::move(backend), testAds);
    // The services got a copy of the shared pointer above, so the screens act on the same ad
    // service. This move must stay its last use.
    adScreens_ = CreateTestAdScreens(app.PersistentScene(), std::move(testAds));
    CreateGameAudio(app.PersistentScene());
    FPSDesp::Create(app.PersistentScene(), options_.showFps);
}
