#include "app/GameBoot.h"

#include <filesystem>
#include <system_error>

#include "ads/AnalyticsStore.h"
#include "ads/TestAdService.h"
#include "app/GameLoader.h"
#include "app/GameScene.h"
#include "app/MemoryAnalyticsBackend.h"
#include "app/PersistentServices.h"
#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Audio.h"
#include "runtime/Haptics.h"
#include "runtime/Input.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Node.h"
#include "runtime/Random.h"
#include "scene/GameAudioManager.h"

#ifndef TRUCKLOAD_DEFAULT_ASSETS_DIR
#define TRUCKLOAD_DEFAULT_ASSETS_DIR "assets"
#endif

namespace {
const char* const kAnalyticsFile = "analytics.db";
}

GameBoot::GameBoot(GameOptions options, RunMode mode) : options_(std::move(options)), mode_(mode) {}

GameBoot::~GameBoot() {
    if (store_ && &rt::Prefs::Store() == store_.get()) rt::Prefs::Use(nullptr);
}

void GameBoot::Configure() {
    rt::Assets::SetRoot(options_.assetsDir.empty() ? std::string(TRUCKLOAD_DEFAULT_ASSETS_DIR)
                                                   : options_.assetsDir);
    rt::Random::Seed(options_.seed);
    rt::Screen::Set(options_.screenWidth, options_.screenHeight);
    audio_ = std::make_shared<rt::HeadlessAudio>();
    haptics_ = std::make_shared<rt::HeadlessHaptics>();
    rt::Audio::Use(audio_);
    rt::Haptics::Use(haptics_);
    OpenStore();
}

void GameBoot::Start(rt::Application& app) {
    CreateServices(app);
    if (!app.HasScene(GameLoader::kGameScene)) app.RegisterScene(GameLoader::kGameScene, BuildGameScene);
    loader_ = app.PersistentScene().CreateNode("GameLoader")->AddComponent<GameLoader>();
}

void GameBoot::Boot(rt::Application& app) {
    Configure();
    Start(app);
}

// The game keeps the player's save; the runner starts from nothing unless given a file.
void GameBoot::OpenStore() {
    if (mode_ == RunMode::Sim && !options_.storePath) {
        storePath_.clear();
        store_ = std::make_shared<rt::MemoryStore>();
    } else {
        storePath_ = options_.storePath ? *options_.storePath : rt::Prefs::DefaultSavePath();
        const std::filesystem::path folder = std::filesystem::path(storePath_).parent_path();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        // A file moved aside is reported by the store itself, on the log.
        store_ = std::make_shared<rt::SqliteStore>(storePath_);
    }
    rt::Prefs::Use(store_);
}

std::string GameBoot::AnalyticsPath() const {
    return (std::filesystem::path(storePath_).parent_path() / kAnalyticsFile).string();
}

void GameBoot::CreateServices(rt::Application& app) {
    std::shared_ptr<AnalyticsBackend> backend;
    if (mode_ == RunMode::Game) {
        try {
            backend = std::make_shared<AnalyticsStore>(AnalyticsPath());
        } catch (const std::exception& e) {
            notices_.push_back(std::string(e.what()) + "; analytics are kept in memory for this run");
        }
    }
    if (!backend) backend = std::make_shared<MemoryAnalyticsBackend>();

    TestAdService::Options ads;
    ads.fill = options_.ads;
    ads.outcome = options_.reward;
    rt::Node* node = app.PersistentScene().CreateNode("Services");
    services_ =
        node->AddComponent<PersistentServices>(std::move(backend), std::make_shared<TestAdService>(ads));
    CreateGameAudio(app.PersistentScene());
}
