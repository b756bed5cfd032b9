#pragma once
// Start-up in the persistent scene: opens the loading scene "LOADING", whose LoadingController
// loads the data and the game scene "GAME" and lets the game scene replace it, and watches that
// loading so the executables can name a start-up that fails.
#include <memory>
#include <string>

#include "progress/LoadingController.h"
#include "runtime/Component.h"

namespace rt {
struct SceneLoadOperation;
}

class GameLoader : public rt::Component {
public:
    static constexpr int kFrameRate = LoadingController::kFrameRate;
    static inline const std::string kGameScene = LoadingController::kGameScene;
    static inline const std::string kLoadingScene = "LOADING";

    // Registers the loading scene (when the application has none) and opens it.
    void Start() override;

    bool DataLoaded() const { return dataLoaded_; }
    bool GameSceneActive() const;
    // The data load ended without calling back (a missing or broken packaged file), or the game
    // scene could not be built.
    bool Failed() const;
    std::string Error() const;

private:
    std::shared_ptr<rt::SceneLoadOperation> async_;
    bool dataLoaded_ = false;
};
