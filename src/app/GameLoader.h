#pragma once
// Start-up in the persistent scene: sets the frame rate, runs ApplicationModel::LoadOrInit and
// loads the scene "GAME" in the background, letting it replace the current scene only once
// the data has called back.
#include <memory>
#include <string>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace rt {
struct SceneLoadOperation;
}

class GameLoader : public rt::Component {
public:
    static constexpr int kFrameRate = 30;
    static inline const std::string kGameScene = "GAME";

    void Start() override;

    bool DataLoaded() const { return loadDataComplete_; }
    bool GameSceneActive() const;
    // The data load ended without calling back (a missing or broken packaged file), or the game
    // scene could not be built.
    bool Failed() const;
    std::string Error() const;

private:
    rt::Routine LoadGameScene();

    std::shared_ptr<rt::SceneLoadOperation> async_;
    bool loadDataComplete_ = false;
};
