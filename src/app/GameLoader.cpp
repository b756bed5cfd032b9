#include "app/GameLoader.h"

#include "progress/ApplicationModel.h"
#include "runtime/Application.h"

void GameLoader::Start() {
    loadDataComplete_ = false;
    if (rt::Application* app = rt::Application::Current()) app->Clock().SetTargetFrameRate(kFrameRate);
    StartRoutine(ApplicationModel::LoadOrInit([this] { loadDataComplete_ = true; }));
    StartRoutine(LoadGameScene());
}

bool GameLoader::GameSceneActive() const {
    return async_ && async_->isDone && !async_->failed;
}

bool GameLoader::Failed() const {
    return (!loadDataComplete_ && !ApplicationModel::LoadError().empty()) || (async_ && async_->failed);
}

std::string GameLoader::Error() const {
    if (async_ && async_->failed) return "the scene \"" + kGameScene + "\" cannot be built: " + async_->error;
    return ApplicationModel::LoadError();
}

rt::Routine GameLoader::LoadGameScene() {
    co_await rt::NextFrame();
    rt::Application* app = rt::Application::Current();
    if (!app) co_return;
    async_ = app->LoadSceneAsync(kGameScene);
    async_->allowSceneActivation = false;
    co_await rt::WaitUntil{[this] { return loadDataComplete_; }};
    async_->allowSceneActivation = true;
}
