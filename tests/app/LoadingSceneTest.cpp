// The loading scene: the bar's steps frame by frame, the text cycle, the hand-over to the game
// scene, and a scene load that already reports half or more when it is first read.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/LoadingScene.h"
#include "progress/ApplicationModel.h"
#include "progress/LoadingController.h"
#include "runtime/Application.h"
#include "runtime/Graphic.h"
#include "runtime/Scene.h"

namespace {

struct Frame {
    std::string scene;
    float fill = 0.0f;
    std::string text;
    bool requested = false;
    bool dataLoaded = false;
};

class LoadingSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplicationModel::ResetForTests();
        app = std::make_unique<rt::Application>();
        app->RegisterScene("GAME", [](rt::Scene& scene) { scene.CreateNode("Board"); });
        app->RegisterScene("LOADING", [this](rt::Scene& scene) { controller = &BuildLoadingScene(scene); });
        app->LoadScene("LOADING");
    }
    void TearDown() override {
        app.reset();
        ApplicationModel::ResetForTests();
    }

    // Steps until the game scene is in (at most `limit` frames), noting the state after each
    // frame; frames[0] is the first frame.
    std::vector<Frame> RunToTheGame(int limit = 120) {
        std::vector<Frame> frames;
        for (int i = 0; i < limit; ++i) {
            app->Step();
            Frame f;
            const bool loading = app->ActiveScene()->Name() == "LOADING";
            if (loading) {
                f.fill = controller->loadProcess->FillAmount();
                f.text = controller->loadText->text;
                f.requested = controller->async != nullptr;
                f.dataLoaded = controller->loadDataComplete;
            }
            f.scene = app->ActiveScene()->Name();
            frames.push_back(f);
            if (!loading) break;
        }
        return frames;
    }

    std::unique_ptr<rt::Application> app;
    LoadingController* controller = nullptr;
};

TEST_F(LoadingSceneTest, TheBarCreepsWhileTheDataLoadsThenFillsAndTheGameSceneTakesOver) {
    const std::vector<Frame> frames = RunToTheGame();
    ASSERT_EQ(frames.back().scene, "GAME");
    EXPECT_EQ(app->Clock().TargetFrameRate(), LoadingController::kFrameRate);

    // Frame by frame after the game scene's request: its progress (0, read in the frame of the
    // request), +0.02 while the data is loading, then +0.04 up to full.
    std::size_t request = 0;
    while (!frames[request].requested) ++request;
    EXPECT_EQ(request, 1u) << "requested in the scene's second frame";
    EXPECT_FLOAT_EQ(frames[request].fill, 0.0f);
    std::size_t i = request + 1;
    int creeping = 0;
    for (; !frames[i].dataLoaded; ++i, ++creeping)
        EXPECT_NEAR(frames[i].fill - frames[i - 1].fill, LoadingController::kDataStep, 1e-5f)
            << "frame " << i;
    EXPECT_GE(creeping, 1) << "the data takes frames of its own";
    int filling = 0;
    for (; frames[i].scene == "LOADING" && frames[i].fill < 1.0f; ++i, ++filling)
        EXPECT_NEAR(frames[i].fill - frames[i - 1].fill, LoadingController::kFillStep, 1e-4f)
            << "frame " << i;
    const float first = frames[request].fill + creeping * LoadingController::kDataStep;
    EXPECT_EQ(filling + 1,
              static_cast<int>(std::ceil((1.0f - first) / LoadingController::kFillStep - 1e-3f)));
    // The bar is full for one frame, then the game scene has replaced the loading scene.
    EXPECT_FLOAT_EQ(frames[i].fill, 1.0f);
    EXPECT_EQ(frames[i + 1].scene, "GAME");
    EXPECT_EQ(i + 2, frames.size());
}

TEST_F(LoadingSceneTest, TheTextCyclesEveryFifthOfASecond) {
    const std::vector<Frame> frames = RunToTheGame();
    const std::vector<std::string> cycle{"LOADING.", "LOADING..", "LOADING..."};
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(frames[i].text, cycle[(i / 6) % 3]) << "frame " << i;
}

// With the data in early, an empty bar fills in 25 frames of 0.04.
TEST_F(LoadingSceneTest, AnEmptyBarFillsIn25Frames) {
    app->Step();  // the controller has started; its own routines are stopped
    controller->StopAllRoutines();
    controller->loadProcess->SetFillAmount(0.0f);
    controller->loadDataComplete = true;
    controller->StartRoutine(controller->DataPhase());
    EXPECT_EQ(controller->RunningRoutineCount(), 0u) << "the data phase takes no frame";
    controller->StartRoutine(controller->FillPhase());
    int frames = 0;
    while (controller->RunningRoutineCount() > 0 && frames < 100) {
        app->Step();
        ++frames;
    }
    EXPECT_EQ(frames, 25);
    EXPECT_FLOAT_EQ(controller->loadProcess->FillAmount(), 1.0f);
}

// A load that reports half or more at its first reading would have the scene phase wait for it
// to be done, which a load held back from activation never is: the progress is taken as it is.
TEST_F(LoadingSceneTest, AFirstProgressOfHalfOrMoreIsTakenAndTheBarGoesOn) {
    app->Step();
    controller->StopAllRoutines();
    controller->async = std::make_shared<rt::SceneLoadOperation>();
    controller->async->progress = 0.6f;
    controller->async->allowSceneActivation = false;
    controller->StartRoutine(controller->ScenePhase());
    EXPECT_FLOAT_EQ(controller->loadProcess->FillAmount(), 0.6f);
    app->Step();
    EXPECT_EQ(controller->RunningRoutineCount(), 0u);
}

}  // namespace
