#include "progress/LoadingController.h"

#include "progress/ApplicationModel.h"
#include "runtime/Application.h"
#include "runtime/Graphic.h"
#include "runtime/ui/Strings.h"

namespace {

// A bar that has had its last step is full, whatever float error the steps gathered.
constexpr float kFullEnough = 1.0f - 1e-4f;
const char* const kTextKeys[] = {"loading.1", "loading.2", "loading.3"};

}  // namespace

void LoadingController::Start() {
    loadDataComplete = false;
    if (rt::Application* app = rt::Application::Current()) app->Clock().SetTargetFrameRate(kFrameRate);
    StartRoutine(ApplicationModel::LoadOrInit([this] {
        loadDataComplete = true;
        if (onDataLoaded) onDataLoaded();
    }));
    StartRoutine(TextCycle());
    StartRoutine(LoadGameScene());
}

rt::Routine LoadingController::TextCycle() {
    for (;;) {
        for (const char* key : kTextKeys) {
            if (loadText) loadText->text = rt::ui::Strings::Get(key);
            co_await rt::WaitSeconds{kTextSeconds};
        }
    }
}

void LoadingController::AddFill(float amount) {
    if (loadProcess) loadProcess->SetFillAmount(loadProcess->FillAmount() + amount);
}

rt::Routine LoadingController::LoadGameScene() {
    co_await rt::NextFrame();
    rt::Application* app = rt::Application::Current();
    if (!app) co_return;
    async = app->LoadSceneAsync(kGameScene);
    async->allowSceneActivation = false;
    if (onGameSceneRequested) onGameSceneRequested(async);
    co_await ScenePhase();
    co_await DataPhase();
    co_await FillPhase();
    async->allowSceneActivation = true;
}

// The progress is taken as the bar's first value whatever it is: a load that already reports
// half or more would otherwise be waited on until it is done, which a load held back from
// activation never is.
rt::Routine LoadingController::ScenePhase() {
    if (!async || async->isDone) co_return;
    if (loadProcess) loadProcess->SetFillAmount(async->progress);
    co_await rt::NextFrame();
}

rt::Routine LoadingController::DataPhase() {
    while (!loadDataComplete) {
        AddFill(kDataStep);
        co_await rt::NextFrame();
    }
}

rt::Routine LoadingController::FillPhase() {
    while (loadProcess && loadProcess->FillAmount() < kFullEnough) {
        AddFill(kFillStep);
        co_await rt::NextFrame();
    }
}
