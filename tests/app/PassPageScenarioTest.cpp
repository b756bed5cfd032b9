// The level-complete page as a player goes through it: the skin bar climbing, the coins of a
// normal or bonus level flying to the counter and credited when they land, a full bar's skin won
// by a video or given up, and videos that are skipped or never load. Buttons are pressed through
// the scenario runner, as a finger would.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/TestAdService.h"
#include "app/ScenarioRunner.h"
#include "pages/FurniturePage.h"
#include "pages/GamePassPage.h"
#include "pages/GamePassPageCarGroup.h"
#include "pages/GamePassPageCarTable.h"
#include "pages/PageManager.h"
#include "pages/RewardVideo.h"
#include "progress/ApplicationModel.h"
#include "runtime/Application.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "runtime/ui/Button.h"

namespace {

using Json = nlohmann::json;

// Drives the level-complete page through script lines and checks the stored values, events, sounds
// and widgets that result. A test calls Begin to build the runner, PassFirstLevel to reach the
// page, then alternates Until, which steps frames without dumping, with Run, which acts and
// returns a dump. Since a dump takes the events and sounds gathered since the previous one, where
// a test places its Run calls decides which step an event is counted against. Page() looks
// directly at the live page, so widget state can be checked between dumps without draining
// anything.
class PassPageScenarioTest : public ::testing::Test {
protected:
    // Has to come before the other helpers, because they use the runner it creates. The defaults
    // give a player for whom a video is ready and is watched to its end; tests about skipped or
    // absent videos pass other values. The seed is fixed so that a run can be repeated.
    void Begin(AdFill ads = AdFill::Ready, RewardOutcome reward = RewardOutcome::Earned) {
        GameOptions options;
        options.seed = 5;
        options.ads = ads;
        options.reward = reward;
        runner = std::make_unique<ScenarioRunner>(options);
    }

    // Runs script lines, then dumps; the dump carries the events and sounds since the last one.
    Json Run(const std::string& lines) {
        // The dump is appended after the caller's lines, so text passed in needs no newline at its
        // end. A final newline merely yields one blank line, which is handed to the runner like
        // the others.
        std::istringstream in(lines + "\ndump\n");
        std::ostringstream out;
        for (std::string line; std::getline(in, line);) runner->ExecuteLine(line, out, ++lineNumber_);
        // Just the last line of output is parsed. If the caller's own lines held a dump, its
        // events would be drained and lost here, so a test that needs events from two moments must
        // call Run twice.
        std::string last;
        std::istringstream dumps(out.str());
        for (std::string line; std::getline(dumps, line);) last = line;
        return Json::parse(last);
    }

    // Plays the first level after the `set` lines and steps until the level-complete page is open.
    void PassFirstLevel(const std::string& sets = "", const std::string& afterStart = "") {
        // Both arguments are pasted directly in front of the next command, so a non-empty one must
        // end in a newline. The stored values go in before start, so that the level begins with
        // them already in place.
        Run(sets + "start\n" + afterStart + "solve\ndoor\ndoor\ndoor");
        ASSERT_TRUE(Until([this] { return Page().IsOpen(); }, 6.0f))
            << "the level-complete page did not open";
        Run("frames 1");  // drains what came before the page
    }

    // Steps a frame at a time until `done`, at most `seconds`.
    bool Until(const std::function<bool()>& done, float seconds) {
        // Seconds become frames at 30 a second, so 3.0 allows 90 steps. The condition is tested
        // before each step and once more after the last, which means it may hold at once without
        // any frame passing. No dump is made, so events raised while waiting turn up in the next
        // Run.
        for (int frame = 0; frame < static_cast<int>(seconds * 30.0f); ++frame) {
            if (done()) return true;
            std::ostringstream ignored;
            runner->ExecuteLine("frames 1", ignored, ++lineNumber_);
        }
        return done();
    }

    GamePassPage& Page() { return *PageManager::Instance->gamePassPage; }
    static rt::Button& ButtonOf(rt::Node* node) { return *GamePassPage::ButtonOf(node); }
    // Both halves matter: a button may be on screen but not yet take presses, or be locked after a
    // choice. The node must carry a button, since ButtonOf dereferences what it finds.
    bool Pressable(rt::Node* node) { return ButtonOf(node).IsVisible() && ButtonOf(node).IsInteractable(); }
    bool MarkerShown(rt::Node* videoButton) { return RewardVideo::LoadMarker(*videoButton)->ActiveSelf(); }

    // Returns the attributes alone, in the order the events were raised, with repeats kept. A size
    // of 1 therefore proves that something happened exactly once within that dump.
    static std::vector<Json> Events(const Json& dump, const std::string& name) {
        std::vector<Json> found;
        for (const Json& e : dump["events"])
            if (e["name"] == name) found.push_back(e["attrs"]);
        return found;
    }
    static int Money(const Json& dump) { return dump["store"].value("userMoneyCount", 0); }
    // A key that was never written comes back as a null Json, unlike Money, which reads a missing
    // balance as 0. Comparing with Json() thus checks that nothing has been stored under the key,
    // not that it holds zero.
    static Json Store(const Json& dump, const std::string& key) {
        return dump["store"].contains(key) ? dump["store"][key] : Json();
    }

    std::unique_ptr<ScenarioRunner> runner;

private:
    // Counts across Run and Until alike, so a script line's number keeps rising through the whole
    // test.
    int lineNumber_ = 0;
};

TEST_F(PassPageScenarioTest, ANormalLevelsCoinsAreCreditedOnlyWhenTheirFlightHasLanded) {
    Begin();
    PassFirstLevel();
    // Kept to compare with the page's widget after the second level: the pointer must be the same,
    // not merely a widget that looks alike.
    const GamePassPageCarGroup* widget = Page().carGroup;
    ASSERT_TRUE(Until([this] { return Pressable(Page().passGroupCollectBtn); }, 3.0f));
    const Json offered = Run("frames 1");
    const std::string reward = offered["ui"][0]["texts"]["passGroupRewardMoneyText"];
    // The text carries a sign, so \"+34\" is cut to \"34\" before it is parsed. The amount is read
    // from the page rather than fixed here, and the later checks on balance, event and title all
    // use it.
    const int amount = std::stoi(reward.substr(1));
    EXPECT_EQ(reward[0], '+');
    EXPECT_GE(amount, 30);
    EXPECT_LE(amount, 39);
    EXPECT_FALSE(Page().passGroupGetFurnitureBtn->ActiveSelf()) << "150 coins are not there yet";

    // The frame between the two presses lets the first take effect, so the second meets a locked
    // button. A second accepted press would show as another button sound.
    const Json pressed = Run("press passGroupCollectBtn\nframes 1\npress passGroupCollectBtn");
    EXPECT_FALSE(ButtonOf(Page().passGroupCollectBtn).IsInteractable());
    EXPECT_EQ(Money(pressed), 0) << "nothing is credited while the coins fly";
    EXPECT_TRUE(Events(pressed, "obtain_coin").empty());
    EXPECT_EQ(pressed["sounds"], Json::array({"button"})) << "the second press goes nowhere";

    const Json flying = Run("wait 1.5");
    EXPECT_EQ(Money(flying), 0);
    EXPECT_TRUE(Page().IsOpen());

    // Together with the 1.5 s before it, this brackets the landing: still unpaid at about 1.5 s
    // after the press, paid and closed by about 2 s. A change to the flight's length has to stay
    // within that window or move both waits.
    const Json landed = Run("wait 0.5");
    EXPECT_EQ(Money(landed), amount);
    EXPECT_FALSE(Page().IsOpen());
    ASSERT_EQ(Events(landed, "obtain_coin").size(), 1u);
    EXPECT_EQ(Events(landed, "obtain_coin")[0], (Json{{"coin_num", amount}, {"product_type", "game"}}));
    const std::vector<Json> starts = Events(landed, "game_start");
    ASSERT_EQ(starts.size(), 1u) << "the next level starts once, as the page closes";
    EXPECT_EQ(starts[0]["stage"], "2");
    EXPECT_EQ(Page().titleMoney->text, std::to_string(amount));

    Run("solve\ndoor\ndoor\ndoor");
    ASSERT_TRUE(Until([this] { return Page().IsOpen(); }, 6.0f));
    EXPECT_EQ(Page().carGroup, widget) << "the same skin's widget is kept";
    EXPECT_EQ(Page().titleMoney->text, std::to_string(amount));
}

// One climb of the skin bar: where it starts, which step it takes, and what the player reads on
// the way. In the cases below step index 0 adds 25 and index 3 adds 7.
struct BarCase {
    std::string name;
    int stored;
    int stepIndex;
    std::vector<std::string> shown;  // what the percentage reads, from opening on, each change once
    int storedAfter;
    bool complete;  // the skin-complete group follows, else the coins
};

class SkinBarTest : public PassPageScenarioTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(SkinBarTest, TheBarClimbsInTicksAndLandsOnTheStoredValue) {
    const BarCase& c = GetParam();
    Begin();
    PassFirstLevel("set userCurrentCarSkinSchedule " + std::to_string(c.stored) +
                   "\nset userCarSkinScheduleIncreaseIdx " + std::to_string(c.stepIndex) + "\n");
    std::vector<std::string> shown;
    // Adds a reading only when it differs from the last one, so a percentage held for several
    // frames is listed once. A value skipped by the bar, or shown twice with another between,
    // still changes the list and fails the comparison.
    auto note = [&] {
        const std::string now = Page().carGroup->progressText->text;
        if (shown.empty() || shown.back() != now) shown.push_back(now);
    };
    note();
    EXPECT_TRUE(Until(
        [&] {
            // Noted before the groups are checked, so that a final value appearing in the same
            // frame as the next group is not missed.
            note();
            return Page().passGroup->ActiveSelf() || Page().scheduleCompleteGroup->ActiveSelf();
        },
        3.0f));
    EXPECT_EQ(shown, c.shown);
    const Json after = Run("frames 1");
    EXPECT_EQ(Store(after, "userCurrentCarSkinSchedule"), c.storedAfter);
    EXPECT_EQ(Page().scheduleCompleteGroup->ActiveSelf(), c.complete);
    EXPECT_EQ(Page().passGroupCollectBtn->ActiveInHierarchy(), !c.complete);
    // The water's height is checked apart from the text: it must rest exactly where WaterPosition
    // puts the stored value, with no leftover from the climb.
    const rt::Vec3 water = Page().carGroup->carWater->GetNode().LocalPosition();
    EXPECT_EQ(water, Page().carGroup->WaterPosition(c.storedAfter));
    if (c.storedAfter == 100) EXPECT_EQ(water, rt::Vec3(0.0f)) << "a full bar sits at the origin";
}

// From 70 with a step of 25, ten ticks of 2 reach 90 and the remaining 5 arrive in one jump to 95.
// From 93 with a step of 7, seven ticks of 1 reach 100 exactly. The name of a case becomes part of
// the test's name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Bars, SkinBarTest,
                         ::testing::Values(BarCase{"TwentyFiveFromSeventyInTenTicksThenTheRemainder",
                                                   70,
                                                   0,
                                                   {"70%", "72%", "74%", "76%", "78%", "80%", "82%", "84%",
                                                    "86%", "88%", "90%", "95%"},
                                                   95,
                                                   false},
                                           BarCase{"SevenInTicksOfOneFillsTheBar",
                                                   93,
                                                   3,
                                                   {"93%", "94%", "95%", "96%", "97%", "98%", "99%", "100%"},
                                                   100,
                                                   true},
                                           BarCase{"AFullBarDoesNotClimb", 100, 2, {"100%"}, 100, true},
                                           BarCase{"TheFirstLevelOfANewBar",
                                                   0,
                                                   0,
                                                   {"0%", "2%", "4%", "6%", "8%", "10%", "12%", "14%", "16%",
                                                    "18%", "20%", "25%"},
                                                   25,
                                                   false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PassPageScenarioTest, ASkinWonByVideoIsOwnedAndDrivenAndTheNextBarFillsAnother) {
    Begin();
    // The step index is left at its start, which adds 25, so 75 becomes exactly 100 and the
    // skin-complete group opens. The other skin tests reach a full bar the same way.
    PassFirstLevel("set userCurrentCarSkinSchedule 75\n");
    ASSERT_TRUE(Until([this] { return Pressable(Page().scheduleCompleteVideoBtn); }, 3.0f));
    EXPECT_FALSE(Pressable(Page().scheduleCompleteLoseItBtn)) << "lose it comes in 3.3 s after the group";
    EXPECT_FALSE(Page().titleGroup->ActiveSelf());
    ASSERT_NE(Page().carTable->ShownCar(), nullptr) << "the truck stands on the turntable";
    EXPECT_EQ(Page().carTable->ShownCar()->Name(), "Peterbilt");
    EXPECT_EQ(Page().carTable->ShownCar()->Layer(), GamePassPage::kCarViewLayer);
    EXPECT_FALSE(MarkerShown(Page().scheduleCompleteVideoBtn));
    ASSERT_TRUE(Until([this] { return Pressable(Page().scheduleCompleteLoseItBtn); }, 4.0f));

    // No time is run after the press, so this dump shows the moment the video starts: the click is
    // reported and both buttons are locked, but the skin is not yet granted.
    const Json pressed = Run("press scheduleCompleteVideoBtn");
    EXPECT_FALSE(ButtonOf(Page().scheduleCompleteVideoBtn).IsInteractable());
    EXPECT_FALSE(ButtonOf(Page().scheduleCompleteLoseItBtn).IsInteractable())
        << "neither choice can be taken while the video plays";
    EXPECT_EQ(Events(pressed, "game_video_button_click"), (std::vector<Json>{{{"name", "car_reward"}}}));
    EXPECT_EQ(Store(pressed, "userCurrentWillUnlockCarSkinIdx"), Json())
        << "nothing is drawn before the video ends";

    const Json won = Run("wait 1.2");
    // The list is stored as text holding a JSON array, which is why it is compared with a string,
    // while the index and the bar are compared with numbers.
    EXPECT_EQ(Store(won, "userUnlockCarSkinList"), "[0,1]");
    EXPECT_EQ(Store(won, "userCurrentCarSkinIdx"), 1);
    EXPECT_EQ(Store(won, "userCurrentCarSkinSchedule"), 0);
    // Skins 0 and 1 are owned by now, which leaves 2 to 5, and 5 is held back while others remain.
    // The draw is checked as a range, so the test does not hang on one particular random result.
    const int next = Store(won, "userCurrentWillUnlockCarSkinIdx").get<int>();
    EXPECT_TRUE(next >= 2 && next <= 4)
        << "never the skin just won, nor the last while others are left: " << next;
    EXPECT_FALSE(Page().scheduleCompleteVideoBtn->ActiveSelf());
    EXPECT_FALSE(Page().scheduleCompleteLoseItBtn->ActiveSelf());
    ASSERT_TRUE(Until([this] { return Pressable(Page().scheduleCompleteClaimBtn); }, 1.0f));
    EXPECT_TRUE(Page().IsOpen());

    const Json claimed = Run("press scheduleCompleteClaimBtn");
    EXPECT_FALSE(Page().IsOpen());
    EXPECT_EQ(Events(claimed, "game_start").size(), 1u);
    EXPECT_TRUE(Events(claimed, "obtain_coin").empty()) << "a skin's level pays no coins";
    EXPECT_EQ(ApplicationModel::GetCurrentCar(), "Peterbilt");
    EXPECT_EQ(Page().carTable->ShownCar(), nullptr) << "the turntable is cleared as the page closes";
}

TEST_F(PassPageScenarioTest, WinningTheLastSkinLeavesNoBarAndTheCoinsComeAtOnce) {
    Begin();
    // Only skin 1 is missing from the list, so winning it completes the set. It is appended at the
    // end, giving [0,2,3,4,5,1]: the list keeps the order of winning, and -1 as the next target
    // means there is none left.
    PassFirstLevel("set userUnlockCarSkinList [0,2,3,4,5]\nset userCurrentCarSkinSchedule 75\n");
    ASSERT_TRUE(Until([this] { return Pressable(Page().scheduleCompleteVideoBtn); }, 3.0f));
    const Json won = Run("press scheduleCompleteVideoBtn\nwait 1.2");
    EXPECT_EQ(Store(won, "userUnlockCarSkinList"), "[0,2,3,4,5,1]");
    EXPECT_EQ(Store(won, "userCurrentWillUnlockCarSkinIdx"), -1);
    Run("press scheduleCompleteClaimBtn\nsolve\ndoor\ndoor\ndoor");
    ASSERT_TRUE(Until([this] { return Page().IsOpen(); }, 6.0f));
    EXPECT_EQ(Page().carGroup, nullptr) << "no widget once every skin is owned";
    EXPECT_FALSE(Page().carGroupRoot->ActiveSelf());
    EXPECT_FALSE(Page().carTable->GetNode().ActiveSelf());
    EXPECT_TRUE(Page().passGroup->ActiveSelf()) << "the coins are offered without the 0.8 s wait";
    // The first wait lets the collect button come in, as a press before it is ready would go
    // nowhere; the second covers the coins' flight.
    const Json second = Run("wait 1\npress passGroupCollectBtn\nwait 2");
    EXPECT_EQ(Events(second, "obtain_coin").size(), 1u);
    EXPECT_EQ(Store(second, "userCurrentCarSkinSchedule"), 0) << "no bar to fill";
}

// Two ways to lose a full bar's skin, by refusing it or by skipping the video. They must end in
// the same stored state and differ only in whether a video click is reported.
struct LostSkinCase {
    std::string name;
    RewardOutcome reward;
    std::string press;
    bool videoClick;
};

class LostSkinTest : public PassPageScenarioTest, public ::testing::WithParamInterface<LostSkinCase> {};

TEST_P(LostSkinTest, AGivenUpOrSkippedSkinIsLostAndTheNextBarStarts) {
    const LostSkinCase& c = GetParam();
    Begin(AdFill::Ready, c.reward);
    PassFirstLevel("set userCurrentCarSkinSchedule 75\n");
    // Waits for the later of the two buttons in both cases, so the video case also presses with
    // the whole choice on screen.
    ASSERT_TRUE(Until([this] { return Pressable(Page().scheduleCompleteLoseItBtn); }, 7.0f));
    const Json lost = Run("press " + c.press + "\nwait 1.2");
    EXPECT_FALSE(Page().IsOpen());
    EXPECT_EQ(Store(lost, "userUnlockCarSkinList"), Json()) << "nothing is granted";
    EXPECT_EQ(Store(lost, "userCurrentCarSkinSchedule"), 0);
    EXPECT_EQ(Store(lost, "userCarSkinScheduleIncreaseIdx"), 1);
    // Skin 1 was not won, so it stays in the draw and the range begins at 1, where the won-skin
    // test begins at 2.
    const int next = Store(lost, "userCurrentWillUnlockCarSkinIdx").get<int>();
    EXPECT_TRUE(next >= 1 && next <= 4) << next;
    EXPECT_EQ(Events(lost, "game_video_button_click").size(), c.videoClick ? 1u : 0u);
    EXPECT_EQ(Events(lost, "game_start").size(), 1u);
    EXPECT_TRUE(Events(lost, "obtain_coin").empty());

    Run("solve\ndoor\ndoor\ndoor");
    ASSERT_TRUE(Until([this] { return Page().IsOpen(); }, 6.0f));
    EXPECT_EQ(Page().carGroup->carName, ApplicationModel::CarSkinNameList[static_cast<std::size_t>(next)])
        << "the next bar shows the skin drawn";
    // Read as soon as the page opens, before the bar has begun to climb, so it shows the emptied
    // bar and not the new level's step.
    EXPECT_EQ(Page().carGroup->progressText->text, "0%");
}

INSTANTIATE_TEST_SUITE_P(
    Skins, LostSkinTest,
    ::testing::Values(LostSkinCase{"LoseIt", RewardOutcome::Earned, "scheduleCompleteLoseItBtn", false},
                      LostSkinCase{"SkippedVideo", RewardOutcome::Skipped, "scheduleCompleteVideoBtn", true}),
    [](const auto& info) { return info.param.name; });

// One way out of a bonus level and what it must pay. The press names the button, while the reward
// outcome decides how a video ends if that button starts one.
struct BonusCase {
    std::string name;
    RewardOutcome reward;
    std::string press;
    int coins;
    std::string productType;
    std::vector<std::string> events;  // the page's own, in order, from the press on
};

class BonusTest : public PassPageScenarioTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(BonusTest, ABonusLevelPaysItsCoinsWhenTheyLand) {
    const BonusCase& c = GetParam();
    Begin(AdFill::Ready, c.reward);
    // A stored count of 6 makes the level about to be played a bonus level, so one level is enough
    // to reach the bonus group.
    PassFirstLevel("set userNormalPassLevel 6\n");
    EXPECT_TRUE(Page().bonusGroup->ActiveSelf());
    EXPECT_FALSE(Page().carGroupRoot->ActiveSelf());
    ASSERT_TRUE(Until([this] { return Pressable(Page().passGroupBounsNoThanksBtn); }, 5.0f));
    EXPECT_EQ(Page().passGroupRewardMoneyText->text, "+108");
    EXPECT_FALSE(Page().passGroupCollectBtn->ActiveSelf());
    EXPECT_FALSE(MarkerShown(Page().passGroupBounsVideoCollectBtn));

    const Json pressed = Run("press " + c.press);
    EXPECT_FALSE(ButtonOf(Page().passGroupBounsVideoCollectBtn).IsInteractable());
    EXPECT_FALSE(ButtonOf(Page().passGroupBounsNoThanksBtn).IsInteractable());
    const Json flying = Run("wait 1.5");
    EXPECT_TRUE(Events(pressed, "obtain_coin").empty() && Events(flying, "obtain_coin").empty());
    EXPECT_EQ(Money(flying), 0);
    // The waits add up to 3 s so that one script fits all cases: with a video the coins set off
    // only after it ends, and without one they land well before this dump.
    const Json landed = Run("wait 1.5");
    EXPECT_EQ(Money(landed), c.coins);
    EXPECT_EQ(Events(landed, "obtain_coin"),
              (std::vector<Json>{{{"coin_num", c.coins}, {"product_type", c.productType}}}));
    EXPECT_FALSE(Page().IsOpen());
    // A dump drains its events, so the sequence is rebuilt from all three in the order they were
    // taken. Other events, such as the next level's start, are left out.
    std::vector<std::string> order;
    for (const Json* dump : {&pressed, &flying, &landed})
        for (const Json& e : (*dump)["events"])
            if (e["name"] == "game_video_button_click" || e["name"] == "obtain_coin")
                order.push_back(e["name"]);
    EXPECT_EQ(order, c.events);
}

// A watched video pays five times the base, 5 x 108 = 540. A skipped one pays the plain 108 under
// the same product type as declining, and differs from it only by the click reported first.
INSTANTIATE_TEST_SUITE_P(Bonus, BonusTest,
                         ::testing::Values(BonusCase{"VideoWatched",
                                                     RewardOutcome::Earned,
                                                     "passGroupBounsVideoCollectBtn",
                                                     540,
                                                     "bonus_reward",
                                                     {"game_video_button_click", "obtain_coin"}},
                                           BonusCase{"VideoSkipped",
                                                     RewardOutcome::Skipped,
                                                     "passGroupBounsVideoCollectBtn",
                                                     108,
                                                     "bonus_nothanks",
                                                     {"game_video_button_click", "obtain_coin"}},
                                           BonusCase{"NoThanks",
                                                     RewardOutcome::Earned,
                                                     "passGroupBounsNoThanksBtn",
                                                     108,
                                                     "bonus_nothanks",
                                                     {"obtain_coin"}}),
                         [](const auto& info) { return info.param.name; });

// Here the script itself ends the video, unlike the tests where the outcome is settled in Begin.
// The payment of 108 rather than 540 shows that the press really counted as a skip.
TEST_F(PassPageScenarioTest, TheRunnerPressesTheVideosSkipButton) {
    Begin(AdFill::Ready, RewardOutcome::Player);
    // From the third level on an interstitial comes first, and the player closes it.
    PassFirstLevel("set userNormalPassLevel 6\n", "wait 1\npress CloseBtn\nwait 0.5\n");
    ASSERT_TRUE(Until([this] { return Pressable(Page().passGroupBounsVideoCollectBtn); }, 5.0f));
    const Json noVideo = Run("press SkipBtn");
    EXPECT_TRUE(noVideo["sounds"].empty()) << "no video is up: the name is known, nothing is pressed";
    EXPECT_TRUE(Page().IsOpen());
    // The half second lets the video come up, so that SkipBtn now has something to press; the same
    // command had no effect just before.
    Run("press passGroupBounsVideoCollectBtn\nwait 0.5");
    const Json skipped = Run("press SkipBtn\nwait 2.5");
    EXPECT_EQ(Money(skipped), 108);
    EXPECT_EQ(Events(skipped, "obtain_coin"),
              (std::vector<Json>{{{"coin_num", 108}, {"product_type", "bonus_nothanks"}}}));
}

// The buttons are given as pointers to members because the cases are built before any page exists.
// They are resolved against the live page once the level has been passed.
struct NoVideoCase {
    std::string name;
    std::string sets;
    rt::Node* GamePassPage::*video;
    rt::Node* GamePassPage::*other;
};

class NoVideoTest : public PassPageScenarioTest, public ::testing::WithParamInterface<NoVideoCase> {};

TEST_P(NoVideoTest, WithoutAdsTheVideoButtonKeepsItsMarkerAndTheOtherWayLeadsOn) {
    const NoVideoCase& c = GetParam();
    Begin(AdFill::None);
    PassFirstLevel(c.sets);
    rt::Node* video = Page().*c.video;
    rt::Node* other = Page().*c.other;
    ASSERT_TRUE(Until([&] { return Pressable(other); }, 7.0f));
    EXPECT_TRUE(MarkerShown(video));
    const std::string press = "press " + video->Name();
    // Two seconds span several polls at 0.5 s, so the marker is seen to survive repeated checks
    // and not just the press itself.
    const Json refused = Run(press + "\nwait 2");
    EXPECT_EQ(refused["sounds"], Json::array({"button"})) << "the button sound, and nothing else";
    EXPECT_TRUE(Events(refused, "game_video_button_click").empty());
    EXPECT_TRUE(MarkerShown(video)) << "the poll finds no video";
    EXPECT_TRUE(Pressable(other));
    // The wait is sized for the bonus case, where coins must land before the page closes. The skin
    // case pays none and simply has time to spare.
    const Json on = Run("press " + other->Name() + "\nwait 2.5");
    EXPECT_FALSE(Page().IsOpen());
    EXPECT_EQ(Events(on, "game_start").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(NoAds, NoVideoTest,
                         ::testing::Values(NoVideoCase{"Bonus", "set userNormalPassLevel 6\n",
                                                       &GamePassPage::passGroupBounsVideoCollectBtn,
                                                       &GamePassPage::passGroupBounsNoThanksBtn},
                                           NoVideoCase{"Skin", "set userCurrentCarSkinSchedule 75\n",
                                                       &GamePassPage::scheduleCompleteVideoBtn,
                                                       &GamePassPage::scheduleCompleteLoseItBtn}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PassPageScenarioTest, AVideoThatLoadsWhileThePageIsUpLosesItsMarkerAtTheNextPoll) {
    Begin(AdFill::None);
    PassFirstLevel("set userNormalPassLevel 6\n");
    ASSERT_TRUE(Until([this] { return Pressable(Page().passGroupBounsNoThanksBtn); }, 5.0f));
    ASSERT_TRUE(MarkerShown(Page().passGroupBounsVideoCollectBtn));
    auto* service = dynamic_cast<TestAdService*>(AdManager::Instance->Mediation());
    ASSERT_NE(service, nullptr);
    // Starts from the options in use and changes just the fill, so the other settings stay as the
    // runner made them. The new options must be set before Load, so that the request is made under
    // them.
    TestAdService::Options ready = service->GetOptions();
    ready.fill = AdFill::Ready;
    service->SetOptions(ready);
    service->Load(AdUnit::Reward);
    // 0.6 s is 18 frames and the poll comes every 15, so at least one poll falls inside the wait
    // wherever in its cycle the page happens to be.
    EXPECT_TRUE(Until([this] { return !MarkerShown(Page().passGroupBounsVideoCollectBtn); }, 0.6f))
        << "the poll asks every 0.5 s";
    EXPECT_TRUE(Page().bouseLevelRewardReady);
    const Json paid = Run("press passGroupBounsVideoCollectBtn\nwait 3");
    EXPECT_EQ(Money(paid), 540);
}

TEST_F(PassPageScenarioTest, TheBookShortcutLeavesTheCollectButtonWholeAndTheCoinsStillCome) {
    Begin();
    // Exactly the price of the next piece: the book is offered.
    PassFirstLevel("set userMoneyCount 150\n");
    ASSERT_TRUE(Until([this] { return Pressable(Page().passGroupGetFurnitureBtn); }, 3.0f));
    // A scale under 1.2 proves the test caught the button before its entrance was over. Without
    // this check the test could pass with no entrance left to interrupt.
    const float midway = Page().passGroupCollectBtn->LocalScale().x;
    ASSERT_LT(midway, 1.2f) << "the collect button is still coming in";
    const Json book = Run("press passGroupGetFurnitureBtn");
    EXPECT_TRUE(PageManager::Instance->furniturePage->IsOpen());
    EXPECT_EQ(book["ui"][0]["page"], "FurniturePage") << "the book opens over the page";
    EXPECT_FALSE(Page().passGroupGetFurnitureBtn->ActiveSelf());
    EXPECT_EQ(Page().passGroupCollectBtn->LocalScale(), rt::Vec3(1.0f));
    // Checking again after a second is what shows the entrance was stopped: a tween still running
    // would have moved the scale away from 1 by then.
    Run("wait 1");
    EXPECT_EQ(Page().passGroupCollectBtn->LocalScale(), rt::Vec3(1.0f)) << "its entrance was stopped";
    EXPECT_TRUE(Pressable(Page().passGroupCollectBtn));
    PageManager::Instance->furniturePage->Close();
    const Json collected = Run("press passGroupCollectBtn\nwait 2");
    EXPECT_EQ(Events(collected, "obtain_coin").size(), 1u);
    EXPECT_GT(Money(collected), 150);
}

TEST_F(PassPageScenarioTest, OpeningTwiceChangesNothingAndClosingEndsEveryTweenButStartsOneLevel) {
    Begin();
    PassFirstLevel();
    ASSERT_TRUE(Until([this] { return Pressable(Page().passGroupCollectBtn); }, 3.0f));
    const std::string reward = Page().passGroupRewardMoneyText->text;
    // Opens the page as the other kind of level while it is already up. The bonus group staying
    // hidden and the reward text staying as it was show that the second call was ignored.
    Page().Open(LEVELTYPE::BONUS);
    EXPECT_FALSE(Page().bonusGroup->ActiveSelf());
    EXPECT_EQ(Run("wait 1")["ui"][0]["texts"]["passGroupRewardMoneyText"], reward);
    rt::TweenManager& tweens = runner->App().ActiveScene()->Tweens();
    EXPECT_TRUE(tweens.IsTweening(*Page().passGroupCollectBtn)) << "the collect button pulses";

    Page().Close();
    EXPECT_FALSE(tweens.IsTweening(*Page().passGroupCollectBtn));
    Page().Close();
    // Both Close calls fall into this one dump, so a single game_start means the second close
    // added nothing. The frames give anything left running a chance to show itself.
    const Json closed = Run("frames 2");
    EXPECT_EQ(Events(closed, "game_start").size(), 1u) << "a closed page starts no level";
    EXPECT_TRUE(Events(closed, "obtain_coin").empty()) << "coins not collected are not credited";
}

// A player who passes level after level and leaves the level-complete page each time by a way
// picked at random among those it offers (videos included, each watched to its end): the coins
// held are exactly those reported, every won skin is owned once, and the bar never leaves 0..100.
TEST_F(PassPageScenarioTest, ABotThroughTheLevelCompletePageKeepsCoinsAndSkinsConsistentWithTheEvents) {
    constexpr int kLevels = 100;
    Begin();
    // The bot has its own generator, apart from the game's seed. The distribution's results may
    // differ between standard libraries, so the checks below are rules that hold for any sequence
    // of picks, not recorded values.
    std::mt19937 random(7);
    int reported = 0, skinsWon = 0;
    // Keeps a running net of coins paid out less coins spent. Each dump in the loop must pass
    // through here once, since its events are not repeated in a later one.
    auto count = [&](const Json& dump) {
        for (const Json& e : dump["events"]) {
            if (e["name"] == "obtain_coin") reported += e["attrs"]["coin_num"].get<int>();
            if (e["name"] == "consume_coin") reported -= e["attrs"]["coin_num"].get<int>();
        }
    };
    count(Run("start"));
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        count(Run("solve\ndoor\ndoor\ndoor"));
        PageManager& pages = *PageManager::Instance;
        // Another reward page may be on top instead, in which case the wait runs out and the
        // second half accepts whatever page is shown. The loop after it closes such pages until
        // this one is on top.
        ASSERT_TRUE(Until([&] { return pages.ShownPassPage() == &Page(); }, 8.0f) || pages.ShownPassPage());
        // The other reward pages are left as the runner's `next` leaves them.
        while (pages.ShownPassPage() && pages.ShownPassPage() != &Page()) pages.ShownPassPage()->Close();
        ASSERT_TRUE(Page().IsOpen());
        rt::Node* const ways[] = {Page().passGroupCollectBtn, Page().passGroupBounsVideoCollectBtn,
                                  Page().passGroupBounsNoThanksBtn, Page().scheduleCompleteVideoBtn,
                                  Page().scheduleCompleteLoseItBtn};
        GamePassPage& page = Page();
        // A pair counts only when both its buttons take presses. The refusing button comes in
        // later, so stopping at the first pressable one would leave the bot with nothing but the
        // video to pick.
        auto choice = [&] {
            return Pressable(page.passGroupCollectBtn) ||
                   (Pressable(page.passGroupBounsVideoCollectBtn) &&
                    Pressable(page.passGroupBounsNoThanksBtn)) ||
                   (Pressable(page.scheduleCompleteVideoBtn) && Pressable(page.scheduleCompleteLoseItBtn));
        };
        ASSERT_TRUE(Until(choice, 8.0f));
        std::vector<rt::Node*> offered;
        for (rt::Node* way : ways)
            if (Pressable(way)) offered.push_back(way);
        rt::Node* pick = offered[std::uniform_int_distribution<std::size_t>(0, offered.size() - 1)(random)];
        // Counted at the pick, because videos here are watched to the end and so this press is
        // sure to win the skin.
        if (pick == Page().scheduleCompleteVideoBtn) ++skinsWon;
        count(Run("press " + pick->Name()));
        // Most ways end with the page closing by itself, but a won skin keeps it open until it is
        // claimed, so either state ends the wait.
        ASSERT_TRUE(
            Until([&] { return !Page().IsOpen() || Pressable(Page().scheduleCompleteClaimBtn); }, 4.0f));
        if (Page().IsOpen()) count(Run("press scheduleCompleteClaimBtn"));
        const Json after = Run("frames 1");
        count(after);
        ASSERT_FALSE(Page().IsOpen());

        EXPECT_EQ(Money(after), reported) << "the coins held are the coins reported";
        // Before the first win the key is absent and the default \"[0]\" stands for the skin owned
        // from the start. Hence the expected size of 1 + skinsWon: after three wins, four entries
        // with no repeats.
        const std::vector<int> owned = Json::parse(after["store"].value("userUnlockCarSkinList", "[0]"));
        EXPECT_EQ(std::set<int>(owned.begin(), owned.end()).size(), owned.size()) << "no skin owned twice";
        EXPECT_EQ(static_cast<int>(owned.size()), 1 + skinsWon);
        const int target = after["store"].value("userCurrentWillUnlockCarSkinIdx", 1);
        EXPECT_TRUE(target == -1 || std::find(owned.begin(), owned.end(), target) == owned.end())
            << "the bar fills a skin not owned";
        const int bar = after["store"].value("userCurrentCarSkinSchedule", 0);
        EXPECT_TRUE(bar >= 0 && bar <= 100) << bar;
        // Stops at the first level that breaks a rule, as the totals carry over and would fail
        // again on the levels after it.
        if (testing::Test::HasFailure()) return;
    }
    // Guards against an empty success: with no skin won, the ownership checks above would have had
    // nothing to test.
    EXPECT_GT(skinsWon, 0) << "the run should win a skin on the way";
}

}  // namespace
