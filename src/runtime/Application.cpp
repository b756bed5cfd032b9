/*
 * Drives the game frame by frame and owns its scenes. Immediate loads and queued ones both end in
 * Activate, which retires the old scene and runs the registered builder on a new one. A flag marks
 * the part of the frame in which scenes update, so that a scene replaced there outlives its own
 * update. Live applications form a linked list whose head is the current one.
 */
#include "runtime/Application.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/Log.h"

namespace rt {
namespace {

// The newest live application; each links to the one before it.
Application* newest = nullptr;

// Nine frames take a load from 0 to 0.9, and the tenth activates it if that is allowed.
constexpr float kLoadProgressPerFrame = 0.1f;
constexpr float kLoadHeldProgress = 0.9f;

}  // namespace

struct Application::PendingLoad {
    std::string name;
    std::shared_ptr<SceneLoadOperation> operation;
};

Application::Application(Platform platform)
    : runtime_(std::move(platform)), previous_(newest), persistent_(std::make_unique<Scene>("Persistent")) {
    newest = this;
    Log::SetEnabled(true);
}

Application::~Application() {
    // The scenes go while this is still current: their OnDestroy may reach the runtime.
    active_.reset();
    retired_.clear();
    persistent_.reset();
    // Walks the links themselves, so applications may be destroyed in any order: with C before B
    // before A, removing B makes C point to A.
    for (Application** link = &newest; *link; link = &(*link)->previous_) {
        if (*link != this) continue;
        *link = previous_;
        break;
    }
}

Application* Application::Current() {
    return newest;
}

void Application::RegisterScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

bool Application::HasScene(const std::string& name) const {
    return builders_.count(name) != 0;
}

Scene& Application::LoadScene(const std::string& name) {
    // Checked before anything changes, so an unknown name leaves the active scene in place.
    if (!HasScene(name)) throw std::runtime_error("unknown scene '" + name + "'");
    return Activate(name);
}

std::shared_ptr<SceneLoadOperation> Application::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) throw std::runtime_error("unknown scene '" + name + "'");
    auto load = std::make_unique<PendingLoad>();
    load->name = name;
    load->operation = std::make_shared<SceneLoadOperation>();
    // Shared with the caller, who can still read the outcome after the load has left the queue.
    auto operation = load->operation;
    loads_.push_back(std::move(load));
    return operation;
}

Scene& Application::Activate(const std::string& name) {
    Retire(std::move(active_));
    // Set before the builder runs, so ActiveScene() already gives the new scene inside it.
    active_ = std::make_unique<Scene>(name);
    builders_.at(name)(*active_);
    return *active_;
}

void Application::Retire(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    // A scene cannot be freed while its own update is running (a routine may have asked for the
    // change); it is freed when the frame ends instead.
    if (stepping_)
        retired_.push_back(std::move(scene));
    else
        scene.reset();
}

void Application::Step(int frames) {
    for (int i = 0; i < frames; ++i) StepOnce();
}

void Application::StepOnce() {
    const FrameTime frame = runtime_.platform.Clock().Tick();
    stepping_ = true;
    runtime_.platform.GetWindow().PumpEvents(runtime_.input);
    runtime_.input.BeginFrame();
    runtime_.assets.UpdateAsync();
    persistent_->Update(frame.deltaTime);
    // Read only after the persistent scene's update: a scene activated there gets its first update
    // in this same frame.
    if (Scene* scene = active_.get()) scene->Update(frame.deltaTime);
    // Cleared before the loads advance, so a scene they replace is freed at once.
    stepping_ = false;
    retired_.clear();
    AdvanceLoads();
}

void Application::AdvanceLoads() {
    // Loads requested while activating another scene wait for the next frame.
    std::vector<std::unique_ptr<PendingLoad>> loads;
    loads.swap(loads_);
    for (auto& load : loads) {
        SceneLoadOperation& op = *load->operation;
        // The small tolerance absorbs rounding in the repeated float additions.
        const bool ready = op.progress >= kLoadHeldProgress - 1e-4f;
        if (!ready) {
            op.progress = std::min(kLoadHeldProgress, op.progress + kLoadProgressPerFrame);
            loads_.push_back(std::move(load));
            continue;
        }
        // A held load goes back in the queue with its progress unchanged and is looked at again
        // next frame.
        if (!op.allowSceneActivation) {
            loads_.push_back(std::move(load));
            continue;
        }
        try {
            Activate(load->name);
        } catch (const std::exception& e) {
            // A failed build still ends as done below, so code waiting on isDone does not wait
            // forever; it must check failed as well.
            op.failed = true;
            op.error = e.what();
            Log::Error("scene '" + load->name + "' failed to build: " + e.what());
        }
        op.progress = 1.0f;
        op.isDone = true;
    }
}

void Application::RunFor(double seconds) {
    double elapsed = 0.0;
    // The slack avoids an extra frame due to rounding: 100 frames of 0.01f sum to about
    // 0.99999998, which counts as 1.
    while (elapsed + 1e-6 < seconds) {
        Step();
        elapsed += static_cast<double>(Clock().Current().deltaTime);
    }
}

bool Application::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
    double elapsed = 0.0;
    // Tested before the first step and again after the last one, so a condition met on the final
    // frame still returns true.
    while (!pred()) {
        if (elapsed + 1e-6 >= maxSeconds) return false;
        Step();
        elapsed += static_cast<double>(Clock().Current().deltaTime);
    }
    return true;
}

}  // namespace rt
