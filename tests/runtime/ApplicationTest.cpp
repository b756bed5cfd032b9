/*
 * Checks which Application is current, how scenes are loaded and replaced, and what order things
 * happen in within a frame. A Probe in each registered scene writes the scene's name and the call
 * it got to one shared log, so the tests can compare the order as plain strings. Step runs one
 * frame, and a background load gets further only as frames are stepped; RunFor and RunUntil run
 * many.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/Application.h"
#include "runtime/Component.h"
#include "runtime/Input.h"
#include "runtime/Node.h"

namespace rt {
namespace {

struct Probe : Component {
    explicit Probe(std::vector<std::string>* log) : log(log) {}
    // Not owned; the vector has to live until the probe's OnDestroy has run.
    std::vector<std::string>* log;
    std::function<void()> onUpdate;
    void Awake() override { log->push_back(GetScene()->Name() + ":Awake"); }
    void Update(float) override {
        log->push_back(GetScene()->Name() + ":Update");
        // The log entry comes first, so whatever the hook sets off is logged after this update. An
        // empty hook is skipped.
        if (onUpdate) onUpdate();
    }
    void OnDestroy() override { log->push_back(GetScene()->Name() + ":OnDestroy"); }
};

class ApplicationTest : public ::testing::Test {
protected:
    // Only the builders are registered here. No scene is built until a test loads one, so the log
    // starts empty.
    ApplicationTest() {
        for (const char* name : {"LOADING", "GAME"})
            app.RegisterScene(name,
                              [this](Scene& s) { s.CreateNode("Controller")->AddComponent<Probe>(&log); });
    }
    std::vector<std::string> log;  // outlives the scenes that write to it
    // Members are destroyed in reverse order, so app goes first and its scenes can still log their
    // OnDestroy.
    Application app;
};

TEST_F(ApplicationTest, CurrentIsTheNewestLiveApplication) {
    EXPECT_EQ(Application::Current(), &app);
    {
        Application other;
        EXPECT_EQ(Application::Current(), &other);
    }
    EXPECT_EQ(Application::Current(), &app);
}

// Uses no fixture, since the fixture's own application would be left as the current one at the
// end, not null.
TEST(ApplicationLifetimeTest, ApplicationsMayEndInAnyOrder) {
    auto first = std::make_unique<Application>();
    auto second = std::make_unique<Application>();
    auto third = std::make_unique<Application>();
    // Removing the middle one leaves the newest in place. When third goes too, the current one
    // must be first and not the second that is already gone.
    second.reset();
    EXPECT_EQ(Application::Current(), third.get());
    third.reset();
    EXPECT_EQ(Application::Current(), first.get());
    first.reset();
    EXPECT_EQ(Application::Current(), nullptr);
}

TEST_F(ApplicationTest, BackgroundLoadHoldsActivationUntilAllowed) {
    app.LoadScene("LOADING");
    auto op = app.LoadSceneAsync("GAME");
    // With this off, progress climbs to 0.9 and waits there, however many frames pass.
    op->allowSceneActivation = false;
    EXPECT_EQ(op->progress, 0.0f);  // readable in the frame of the request, below 0.5

    std::vector<float> seen;
    for (int i = 0; i < 15; ++i) {
        app.Step();
        seen.push_back(op->progress);
    }
    EXPECT_NEAR(seen[0], 0.1f, 1e-5f);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_NEAR(seen.back(), 0.9f, 1e-5f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(app.ActiveScene()->Name(), "LOADING");
    EXPECT_EQ(std::count(log.begin(), log.end(), "GAME:Awake"), 0);  // nothing of it exists yet

    op->allowSceneActivation = true;
    // Cleared so that the log holds just the frame that makes the switch.
    log.clear();
    app.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(app.ActiveScene()->Name(), "GAME");
    // The old scene went before the new one was built.
    EXPECT_EQ(log, (std::vector<std::string>{"LOADING:Update", "LOADING:OnDestroy", "GAME:Awake"}));
    // The new scene was only awakened in the switching frame; its first Update comes in this one.
    app.Step();
    EXPECT_EQ(log.back(), "GAME:Update");
}

TEST_F(ApplicationTest, UnknownScenesAreRefusedByName) {
    try {
        app.LoadScene("NOPE");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("NOPE"), std::string::npos);
    }
    // An unknown name throws at the call itself, whereas a builder that fails is reported on the
    // operation.
    EXPECT_THROW(app.LoadSceneAsync("NOPE"), std::runtime_error);
    EXPECT_EQ(app.ActiveScene(), nullptr);
    app.Step();  // stepping with no scene is fine
}

TEST_F(ApplicationTest, BuilderFailureIsReportedOnTheOperation) {
    app.RegisterScene("BROKEN", [](Scene&) { throw std::runtime_error("missing prefab"); });
    auto op = app.LoadSceneAsync("BROKEN");
    // The 2.0 is a time limit in case the load never ends. A failed load also sets isDone, so code
    // that waits for it must look at failed as well.
    app.RunUntil([&op] { return op->isDone; }, 2.0);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_NE(op->error.find("missing prefab"), std::string::npos);
}

TEST_F(ApplicationTest, LoadingFromInsideTheActiveSceneIsSafe) {
    Scene& first = app.LoadScene("LOADING");
    auto* probe = first.Find("Controller")->GetComponent<Probe>();
    // The function that is running belongs to a probe in the scene being replaced, so that scene
    // must not be destroyed under it. By the end of the step it is gone, and destroyed just once.
    probe->onUpdate = [this] { app.LoadScene("GAME"); };
    app.Step();
    EXPECT_EQ(app.ActiveScene()->Name(), "GAME");
    EXPECT_EQ(std::count(log.begin(), log.end(), "LOADING:OnDestroy"), 1);
}

TEST_F(ApplicationTest, StepOrderAndTimeHelpers) {
    Scene& scene = app.LoadScene("GAME");
    app.PersistentScene().CreateNode("Audio")->AddComponent<Probe>(&log);
    bool pressedSeen = false;
    scene.Find("Controller")->GetComponent<Probe>()->onUpdate = [&pressedSeen] {
        pressedSeen = pressedSeen || Input::GetMouseButtonDown(0);
    };
    log.clear();
    Input::FeedPointerDown({1, 1});
    app.Step();
    EXPECT_TRUE(pressedSeen);  // input is latched before the scenes update
    // The persistent scene updates before the active one.
    EXPECT_EQ(log, (std::vector<std::string>{"Persistent:Update", "GAME:Update"}));

    const auto before = app.Clock().Current().frame;
    app.RunFor(1.0);
    // One second makes 30 frames, so each step is 1/30 s.
    EXPECT_EQ(app.Clock().Current().frame - before, 30);
    int frames = 0;
    // RunUntil tells whether the condition came true within the limit: five checks fit well into a
    // second, and a condition that stays false gives false.
    EXPECT_TRUE(app.RunUntil([&frames] { return ++frames == 5; }, 1.0));
    EXPECT_FALSE(app.RunUntil([] { return false; }, 0.5));
}

}  // namespace
}  // namespace rt
