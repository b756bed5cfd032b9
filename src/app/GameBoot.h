#pragma once
// Start-up shared by `truckload`, `truckload-sim` and the tests: applies the command-line
// options to the application, opens the store they name, creates the services that live for
// the whole run in the application's persistent scene, registers the scene "GAME" and starts
// loading it. The devices and the clock are main's choice, made with the application.
#include <memory>
#include <string>
#include <vector>

#include "app/GameOptions.h"

namespace rt {
class Application;
class AudioRecorder;
class HapticRecorder;
class KeyValueStore;
}  // namespace rt
class GameLoader;
class PersistentServices;
class TestAdScreens;

class GameBoot {
public:
    GameBoot(GameOptions options, RunMode mode);

    // All that must be in place before anything reads the store: the store the options name
    // goes into the application's platform (the player's save, the --store file, or for the
    // runner a fresh in-memory store), then the asset root, the seed and the screen size; the
    // runner's sound and haptic devices get recorders. Throws std::runtime_error when not even
    // a fresh store can be created.
    void Configure(rt::Application& app);
    // The persistent services, the scene "GAME" and the start-up load.
    void Start(rt::Application& app);
    // Configure, then Start.
    void Boot(rt::Application& app);

    const GameOptions& Options() const { return options_; }
    // Things the player should be told (analytics kept in memory when their file cannot open).
    const std::vector<std::string>& Notices() const { return notices_; }
    // The save file in use, or "" for an in-memory store.
    const std::string& StorePath() const { return storePath_; }

    // The store of the configured application.
    rt::KeyValueStore& Store() const;
    // What the runner's devices played and felt; throws std::logic_error in the game, which
    // records nothing.
    rt::AudioRecorder& SoundLog() const;
    rt::HapticRecorder& PulseLog() const;
    GameLoader* Loader() const { return loader_; }
    PersistentServices* Services() const { return services_; }
    // The test ads' screens (their buttons, for tools that press by name).
    TestAdScreens* AdScreens() const { return adScreens_; }

private:
    std::unique_ptr<rt::KeyValueStore> OpenStore();
    std::string AnalyticsPath() const;
    void CreateServices(rt::Application& app);
    rt::Application& App() const;

    GameOptions options_;
    RunMode mode_;
    std::vector<std::string> notices_;
    std::string storePath_;
    rt::Application* app_ = nullptr;
    rt::AudioRecorder* sounds_ = nullptr;
    rt::HapticRecorder* pulses_ = nullptr;
    GameLoader* loader_ = nullptr;
    PersistentServices* services_ = nullptr;
    TestAdScreens* adScreens_ = nullptr;
};
