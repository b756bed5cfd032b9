/*
 * Drives the test ad screens with simulated touches and counted frames, and checks who gets each
 * press and when each ad ends. Start builds a board scene and, in the persistent scene, the ad
 * service, its screens and the manager that the tests call. An ad requested through the manager
 * goes to the shared service, the screens show it, and taps then land on the screens, the HUD
 * button or the board. Time moves only through Step, at 30 frames a second, so the frame counts
 * are exact. Start has to run before any other helper, because it fills the pointers they use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "ads/TestAdScreens.h"
#include "ads/TestAdService.h"
#include "app/MemoryAnalyticsBackend.h"
#include "app/PersistentServices.h"
#include "runtime/Graphic.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"

namespace {

using rt::Vec2;

// Stands for the board: it takes a press only when the UI did not (as the puzzle's touch handling).
class BoardProbe : public rt::Component {
public:
    // Counts only the frame in which the button goes down, so a press held over several frames
    // adds one.
    void Update(float) override {
        if (rt::Input::GetMouseButtonDown(0) && !rt::ui::EventSystem::PointerTaken()) ++presses;
    }
    int presses = 0;
};

// The active scene holds an event system, the board and a HUD button over the whole screen; the
// persistent scene holds the ad service and its screens, as the executables build them.
class AdScreensTest : public scenetest::SceneTest {
protected:
    // With default options the service closes an interstitial by itself after 30 frames; tests
    // that need a person's choice pass RewardOutcome::Player.
    void Start(TestAdService::Options options = {}) {
        rt::Screen::Set(720, 1280);
        app->RegisterScene("Board", [this](rt::Scene& s) {
            s.CreateNode("EventSystem")->AddComponent<rt::ui::EventSystem>();
            board = s.CreateNode("Board")->AddComponent<BoardProbe>();
            rt::Node* canvas = s.CreateNode("Canvas");
            canvas->AddComponent<rt::Canvas>();
            // The tests need this button to take a tap at height 300 and to leave one at height
            // 100 to the board.
            rt::Node* hud = rt::ui::CreateRectNode(*canvas, "HudBtn", Vec2(1080.0f, 400.0f),
                                                   Vec2(0.0f, 300.0f), Vec2(0.5f, 0.0f));
            hud->AddComponent<rt::Image>();
            hud->AddComponent<rt::Button>()->onClick = [this] { ++hudClicks; };
        });
        app->LoadScene("Board");
        service = std::make_shared<TestAdService>(options);
        backend = std::make_shared<MemoryAnalyticsBackend>();
        // The services and the screens get the same service object. With separate ones, an ad
        // requested through the manager would not appear on the screens under test.
        services =
            app->PersistentScene().CreateNode("Services")->AddComponent<PersistentServices>(backend, service);
        screens = CreateTestAdScreens(app->PersistentScene(), service);
        ads = services->Ads();
        // This frame passes before a test asks for an ad, so it is not part of the frame counts in
        // the tests.
        app->Step();
    }

    // Press and release each get a frame of their own, so one tap moves time on by two frames.
    // Tests that count frames must include them.
    void Tap(Vec2 screenPoint) {
        rt::Input::FeedPointerDown(screenPoint);
        app->Step();
        rt::Input::FeedPointerUp(screenPoint);
        app->Step();
    }
    // The visible node of that name on the ad screens.
    rt::Node* Shown(const std::string& name, rt::Node* from = nullptr) const {
        // Searches depth first below the root and returns the first match; the root itself is not
        // compared.
        rt::Node& root = from ? *from : screens->GetNode();
        for (rt::Node* child : root.Children()) {
            // A hidden child is skipped with its whole subtree, so a button on a closed screen is
            // not found.
            if (!child->ActiveInHierarchy()) continue;
            if (child->Name() == name) return child;
            if (rt::Node* found = Shown(name, child)) return found;
        }
        return nullptr;
    }
    // A missing node fails the test here, and the point returned lies off the screen, so the test
    // can go on without using a null pointer.
    Vec2 Centre(const std::string& name) const {
        rt::Node* node = Shown(name);
        EXPECT_NE(node, nullptr) << name;
        return node ? node->GetComponent<rt::RectTransform>()->ScreenRect().Center() : Vec2(-1.0f);
    }
    // Taps the middle, the corners and the HUD button's place: none reaches the board or the HUD.
    void ExpectEveryPressSwallowed() {
        // Five taps of two frames each take 10 frames, which the countdown test adds to its sum.
        for (Vec2 p : {Vec2(360.0f, 640.0f), Vec2(2.0f, 2.0f), Vec2(718.0f, 1278.0f), Vec2(2.0f, 1278.0f),
                       Vec2(360.0f, 300.0f)})
            Tap(p);
        // The counters are totals since Start, so this check belongs before any tap that is meant
        // to get through.
        EXPECT_EQ(board->presses, 0);
        EXPECT_EQ(hudClicks, 0);
    }
    // The assertion leaves only this helper when no video is ready; the calling test goes on. Each
    // callback appends to results, so a video that reported twice would show as an extra entry.
    void ShowVideo() {
        ASSERT_TRUE(ads->IsRewardReady("mute", "default"));
        ads->ShowReward(
            "bonus_reward", [this](bool earned) { results.push_back(earned); }, "default");
    }
    std::string Countdown() const { return screens->countdownText->text; }

    std::shared_ptr<TestAdService> service;
    std::shared_ptr<MemoryAnalyticsBackend> backend;
    PersistentServices* services = nullptr;
    TestAdScreens* screens = nullptr;
    AdManager* ads = nullptr;
    BoardProbe* board = nullptr;
    int hudClicks = 0;
    std::vector<bool> results;
};

TEST_F(AdScreensTest, TheInterstitialWaitsForThePlayersCloseAndTakesEveryPressMeanwhile) {
    Start({.outcome = RewardOutcome::Player});
    EXPECT_EQ(Shown("InterstitialScreen"), nullptr);
    ads->ShowInter("game_start", "default");
    app->Step();
    ASSERT_NE(Shown("InterstitialScreen"), nullptr);
    ExpectEveryPressSwallowed();
    // Three more seconds, far beyond the one second after which an interstitial closes itself
    // under the default options.
    app->Step(90);
    EXPECT_TRUE(service->IsShowing(AdUnit::Inter));

    Tap(Centre("CloseBtn"));
    EXPECT_EQ(Shown("InterstitialScreen"), nullptr);
    EXPECT_FALSE(service->IsShowing(AdUnit::Inter));
    EXPECT_TRUE(service->IsLoaded(AdUnit::Inter));  // the next one loads at once with --ads ready
    // The same places that were swallowed before now reach the board and the HUD, which shows that
    // the screen was what held them back.
    Tap(Vec2(360.0f, 640.0f));
    EXPECT_EQ(board->presses, 1);
    Tap(Vec2(360.0f, 300.0f));
    EXPECT_EQ(hudClicks, 1);
}

TEST_F(AdScreensTest, ToolsFindTheButtonsOfTheScreenThatIsUpByName) {
    Start({.outcome = RewardOutcome::Player});
    EXPECT_TRUE(TestAdScreens::IsButtonName("SkipBtn"));
    EXPECT_FALSE(TestAdScreens::IsButtonName("unDOBtn"));
    EXPECT_EQ(screens->ShownButton("CloseBtn"), nullptr);
    ads->ShowInter("game_start", "default");
    // The video is requested while the interstitial is still up, so the lookups below have to
    // choose the buttons of the rewarded screen.
    ShowVideo();
    app->Step();
    ASSERT_NE(screens->ShownButton("CloseBtn"), nullptr);
    ASSERT_NE(screens->ShownButton("LearnMoreBtn"), nullptr);
    EXPECT_TRUE(screens->ShownButton("LearnMoreBtn")->GetNode().IsDescendantOf(screens->rewardedScreen));
    // Click acts without a pointer or a frame, so the result is already there on the next line.
    EXPECT_TRUE(screens->ShownButton("SkipBtn")->Click());
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_EQ(screens->ShownButton("SkipBtn"), nullptr);
}

TEST_F(AdScreensTest, InTestsTheInterstitialClosesByItselfWithItsScreenShownMeanwhile) {
    Start();
    ads->ShowInter("game_start", "default");
    app->Step(29);
    EXPECT_NE(Shown("InterstitialScreen"), nullptr);
    app->Step();
    EXPECT_EQ(Shown("InterstitialScreen"), nullptr);
}

TEST_F(AdScreensTest, ThePlayersVideoCountsDownAndEarnsAtTheEnd) {
    Start({.outcome = RewardOutcome::Player});
    ShowVideo();
    app->Step();
    ASSERT_NE(Shown("RewardedScreen"), nullptr);
    // One frame in, about 4.97 s remain and the text shows 5: the remaining time is rounded up.
    EXPECT_EQ(Countdown(), "5");
    ExpectEveryPressSwallowed();  // 10 frames
    app->Step(49);                // 60 frames: 2 s in
    EXPECT_EQ(Countdown(), "3");
    EXPECT_NEAR(screens->progressFill->FillAmount(), 2.0f / 5.0f, 1e-3f);
    EXPECT_TRUE(results.empty());
    // Frame 149 is at 4.97 s, just short of the end; the next frame completes 150, which is 5 s.
    app->Step(89);
    EXPECT_TRUE(results.empty());
    app->Step();  // 5 s
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(Shown("RewardedScreen"), nullptr);
}

TEST_F(AdScreensTest, SkipGivesSkippedOnceAndCloses) {
    Start({.outcome = RewardOutcome::Player});
    ShowVideo();
    app->Step(30);
    Tap(Centre("SkipBtn"));
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_EQ(Shown("RewardedScreen"), nullptr);
    // Runs well past the 5 s at which the video would have ended, so a countdown still alive after
    // the skip would add a second result.
    app->Step(200);
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_TRUE(ads->IsRewardReady("mute", "default"));
    EXPECT_EQ(board->presses, 0);  // the skip press stayed on the screen
}

// One runner setting and the value that the reward callback must then deliver.
struct RunnerCase {
    std::string name;
    RewardOutcome outcome;
    bool earned;
};

class AdScreensRunnerTest : public AdScreensTest, public ::testing::WithParamInterface<RunnerCase> {};

// The runner's videos end by themselves after a second, as --reward says, on a shown screen.
TEST_P(AdScreensRunnerTest, VideosEndByThemselvesAsTheFlagSays) {
    Start({.outcome = GetParam().outcome});
    ShowVideo();
    app->Step(29);
    EXPECT_NE(Shown("RewardedScreen"), nullptr);
    // At 29 of 30 frames about 0.03 s is left, which rounds up to 1. The text follows the
    // one-second length, not the player's five.
    EXPECT_EQ(Countdown(), "1");
    EXPECT_TRUE(results.empty());
    app->Step();
    EXPECT_EQ(results, (std::vector<bool>{GetParam().earned}));
    EXPECT_EQ(Shown("RewardedScreen"), nullptr);

    // A press on the skip button skips whatever the flag says.
    ShowVideo();
    app->Step();
    Tap(Centre("SkipBtn"));
    // The first result stays in the list, so the Earned case ends with true, then false.
    EXPECT_EQ(results, (std::vector<bool>{GetParam().earned, false}));
}

INSTANTIATE_TEST_SUITE_P(Flags, AdScreensRunnerTest,
                         ::testing::Values(RunnerCase{"Earned", RewardOutcome::Earned, true},
                                           RunnerCase{"Skipped", RewardOutcome::Skipped, false}),
                         scenetest::CaseName<::testing::TestParamInfo<RunnerCase>>);

// Checks the strip's place in screen pixels, where y grows upwards from the bottom edge, and then
// taps inside and above it.
TEST_F(AdScreensTest, TheBannerIsAStripAlongTheBottomThatTakesOnlyItsOwnPresses) {
    Start();
    EXPECT_EQ(Shown("BannerStrip"), nullptr);
    ads->ShowBanner();
    app->Step();
    rt::Node* strip = Shown("BannerStrip");
    ASSERT_NE(strip, nullptr);
    const rt::ui::Rect rect = strip->GetComponent<rt::RectTransform>()->ScreenRect();
    EXPECT_NEAR(rect.min.x, 0.0f, 1e-3f);
    EXPECT_NEAR(rect.min.y, 0.0f, 1e-3f);
    EXPECT_NEAR(rect.size.x, 720.0f, 1e-3f);
    // The height is given in canvas units for a width of 1080, so a screen 720 wide shows it at
    // two thirds.
    EXPECT_NEAR(rect.size.y, TestAdScreens::kBannerHeight * 720.0f / 1080.0f, 1e-3f);  // 53 of 1280 pixels
    // Height 20 lies within the strip of about 53 pixels, while 100 is above it and must reach the
    // board.
    Tap(Vec2(360.0f, 20.0f));
    EXPECT_EQ(board->presses, 0);
    Tap(Vec2(360.0f, 100.0f));
    EXPECT_EQ(board->presses, 1);
}

TEST_F(AdScreensTest, LearnMoreReportsAClickOnTheAdShowing) {
    Start({.outcome = RewardOutcome::Player});
    ShowVideo();
    app->Step();
    // Takes out the events recorded while the video was starting, so that the next call returns
    // just what the tap caused.
    services->Statistics()->TakeRecent();
    Tap(Centre("LearnMoreBtn"));
    const std::vector<AnalyticsEvent> events = services->Statistics()->TakeRecent();
    // Has to stop the test on a wrong count, because front() on an empty vector is undefined.
    ASSERT_EQ(events.size(), 1u);
    const AnalyticsEvent& click = events.front();
    EXPECT_EQ(click.name, "ad_usage");
    ASSERT_TRUE(click.attrs);
    // A missing key gives an empty string, which fails the comparisons below; a value that is not
    // a string makes std::get throw.
    auto attr = [&click](const std::string& key) {
        for (const auto& [name, value] : *click.attrs)
            if (name == key) return std::get<std::string>(value);
        return std::string();
    };
    EXPECT_EQ(attr("event_type"), "click");
    EXPECT_EQ(attr("ad_type"), "reward");
    // The position is the placement name that ShowVideo passed to the manager.
    EXPECT_EQ(attr("position"), "bonus_reward");
    EXPECT_TRUE(service->IsShowing(AdUnit::Reward));  // a click does not end the video
}

}  // namespace
