/*
 * Opens the loading scene and collects what its controller reports, the load operation and a
 * data-loaded flag, from which callers poll for success or failure.
 */
#include "app/GameLoader.h"

#include "app/LoadingScene.h"
#include "progress/ApplicationModel.h"
#include "runtime/Application.h"

void GameLoader::Start() {
    rt::Application* app = rt::Application::Current();
    if (!app) return;
    if (!app->HasScene(kLoadingScene))
        app->RegisterScene(kLoadingScene, [this](rt::Scene& scene) {
            // The callbacks write to this loader, so it must outlive the loading scene.
            LoadingController& loading = BuildLoadingScene(scene);
            loading.onGameSceneRequested = [this](const std::shared_ptr<rt::SceneLoadOperation>& op) {
                async_ = op;
            };
            loading.onDataLoaded = [this] { dataLoaded_ = true; };
        });
    app->LoadScene(kLoadingScene);
}

bool GameLoader::GameSceneActive() const {
    return async_ && async_->isDone && !async_->failed;
}

bool GameLoader::Failed() const {
    // An error text counts only until the data has loaded; after that only the scene operation can
    // fail.
    return (!dataLoaded_ && !ApplicationModel::LoadError().empty()) || (async_ && async_->failed);
}

std::string GameLoader::Error() const {
    if (async_ && async_->failed) return "the scene \"" + kGameScene + "\" cannot be built: " + async_->error;
    return ApplicationModel::LoadError();
}
