#pragma once
// The application loop: the run's platform and state (a Runtime: devices, clock, input, random
// generator, assets), the active scene, a persistent scene for services that survive scene
// changes, and scene loading by name (scenes are built by registered builders).
//
// One Step: the clock ticks, the window hands over its events and the input of the frame is
// latched, text loads due complete, the persistent scene updates, then the active scene, then
// pending scene loads advance. Step is the tick a host calls; it never loops by itself.
//
// LoadSceneAsync builds the scene in the background over a few frames; progress climbs towards
// 0.9 while it loads and stays at 0.9 while activation is held back; once allowed, the next Step
// makes it the active scene (the old one is destroyed) and isDone becomes true.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/FrameClock.h"
#include "runtime/Platform.h"
#include "runtime/Runtime.h"
#include "runtime/Scene.h"

namespace rt {

class Application;

struct SceneLoadOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    // Set when the scene's builder threw on activation; `error` says why.
    bool failed = false;
    std::string error;
};

class Application {
public:
    using SceneBuilder = std::function<void(Scene& scene)>;

    // Takes the devices and the clock of the run; starts with fresh runtime state and becomes
    // the current application.
    explicit Application(Platform platform = Platform());
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Runtime& GetRuntime() { return runtime_; }
    Platform& GetPlatform() { return runtime_.platform; }
    FrameClock& Clock() { return runtime_.platform.Clock(); }
    // The application made last of those alive; nullptr when none is.
    static Application* Current();

    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Builds and activates a scene at once, replacing the active one. Unknown name: throws
    // std::runtime_error naming it.
    Scene& LoadScene(const std::string& name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);

    Scene* ActiveScene() const { return active_.get(); }
    // Scene for objects that survive scene changes (audio, ads, analytics).
    Scene& PersistentScene() { return *persistent_; }

    void Step(int frames = 1);
    // Steps until `seconds` of clock time have passed.
    void RunFor(double seconds);
    // Steps until pred() is true or maxSeconds pass; returns pred().
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds);

private:
    struct PendingLoad;
    void AdvanceLoads();
    void StepOnce();
    // Replaces the active scene by a freshly built one; the old scene goes first so that scene
    // singletons of the new one find no live predecessor.
    Scene& Activate(const std::string& name);
    void Retire(std::unique_ptr<Scene> scene);

    Runtime runtime_;
    // The application that was current before this one.
    Application* previous_ = nullptr;
    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<PendingLoad>> loads_;
    // Scenes replaced while a frame was running them; freed when the frame ends.
    std::vector<std::unique_ptr<Scene>> retired_;
    bool stepping_ = false;
};

}  // namespace rt
