#pragma once
// The controller of the loading scene "LOADING", the scene the game opens in: it sets the frame
// rate, loads the application data and, in the background, the game scene "GAME", fills its bar
// and cycles its "LOADING." text, and lets the game scene replace the loading scene once the
// data has called back and the bar is full.
//
// The bar, from the frame the game scene is requested: its load progress read in that frame
// (0 for a load requested in the same frame), then +0.02 a frame while the data is still
// loading, then +0.04 a frame up to full; the game scene is let in the frame after the bar is
// full. With the data in early, an empty bar fills in 25 frames (0.83 s at 30 fps). A data load
// that never calls back (a broken packaged file) leaves the bar full and the game scene out.
#include <functional>
#include <memory>
#include <string>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace rt {
class Image;
class Text;
struct SceneLoadOperation;
}  // namespace rt

class LoadingController : public rt::Component {
public:
    static constexpr int kFrameRate = 30;
    static inline const std::string kGameScene = "GAME";
    static constexpr float kTextSeconds = 0.2f;
    static constexpr float kDataStep = 0.02f;
    static constexpr float kFillStep = 0.04f;

    rt::Image* loadProcess = nullptr;
    std::shared_ptr<rt::SceneLoadOperation> async;
    bool loadDataComplete = false;
    rt::Text* loadText = nullptr;

    // Start-up watches the loading through these: told the game scene's load as soon as it is
    // requested, and when the data has called back.
    std::function<void(const std::shared_ptr<rt::SceneLoadOperation>&)> onGameSceneRequested;
    std::function<void()> onDataLoaded;

    void Start() override;

    // The texts "LOADING.", "LOADING..", "LOADING..." in turn, 0.2 s each, until the scene ends.
    rt::Routine TextCycle();
    rt::Routine LoadGameScene();
    // The bar's first value: the progress of `async` as it is read now.
    rt::Routine ScenePhase();
    rt::Routine DataPhase();
    rt::Routine FillPhase();

private:
    void AddFill(float amount);
};
