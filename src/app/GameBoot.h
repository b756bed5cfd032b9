#pragma once
// Start-up shared by `truckload`, `truckload-sim` and the tests: applies the command-line
// options to the runtime, opens the store, creates the services that live for the whole run
// in the application's persistent scene, registers the scene "GAME" and starts loading it.
#include <memory>
#include <string>
#include <vector>

#include "app/GameOptions.h"

namespace rt {
class Application;
class HeadlessAudio;
class HeadlessHaptics;
class KeyValueStore;
}  // namespace rt
class GameLoader;
class PersistentServices;

class GameBoot {
public:
    GameBoot(GameOptions options, RunMode mode);
    // Lets go of the store while the program still runs, so that its last writes and its report
    // of what could not be saved happen before the process ends.
    ~GameBoot();
    GameBoot(const GameBoot&) = delete;
    GameBoot& operator=(const GameBoot&) = delete;

    // Assets root, seed, screen, the store and the headless sound and haptic devices: all that
    // must be in place before anything reads the store. Throws std::runtime_error when not even
    // a fresh store can be created.
    void Configure();
    // The persistent services, the scene "GAME" and the start-up load.
    void Start(rt::Application& app);
    // Configure, then Start.
    void Boot(rt::Application& app);

    const GameOptions& Options() const { return options_; }
    // Things the player should be told (analytics kept in memory when their file cannot open).
    const std::vector<std::string>& Notices() const { return notices_; }
    // The save file in use, or "" for an in-memory store.
    const std::string& StorePath() const { return storePath_; }

    rt::KeyValueStore& Store() const { return *store_; }
    rt::HeadlessAudio& Audio() const { return *audio_; }
    rt::HeadlessHaptics& Haptics() const { return *haptics_; }
    GameLoader* Loader() const { return loader_; }
    PersistentServices* Services() const { return services_; }

private:
    void OpenStore();
    std::string AnalyticsPath() const;
    void CreateServices(rt::Application& app);

    GameOptions options_;
    RunMode mode_;
    std::vector<std::string> notices_;
    std::string storePath_;
    std::shared_ptr<rt::KeyValueStore> store_;
    std::shared_ptr<rt::HeadlessAudio> audio_;
    std::shared_ptr<rt::HeadlessHaptics> haptics_;
    GameLoader* loader_ = nullptr;
    PersistentServices* services_ = nullptr;
};
