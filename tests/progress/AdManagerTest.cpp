/*
 * Drives the ad manager against a test ad service in steps of a thirtieth of a second and checks
 * what its callers get back: whether an ad is ready, one reward answer per video shown, and the
 * usage reports sent to statistics. A test first puts its values in the store, then calls Start,
 * then moves time on or acts on the service directly as a player would. Reward answers gather in
 * one list, so a late or doubled callback shows up as an extra entry. Reading the usage reports
 * also removes them, so each comparison covers the stretch since the previous read.
 */
#include <gtest/gtest.h>

#include "ProgressFixture.h"
#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "ads/TestAdService.h"

namespace {

// Time moves in whole frames so that a countdown's last frame can be hit exactly: after 29 frames
// a one-second video still plays, and the 30th ends it.
constexpr float kFrame = 1.0f / 30.0f;

// The test keeps its own hold on the service, so it can change the fill, skip or close an ad
// behind the manager's back.
class AdManagerTest : public ProgressTest {
protected:
    // Builds the ad service the way start-up does, after the store holds what the test put in.
    AdManager& Start(TestAdService::Options options = {}) {
        service = std::make_shared<TestAdService>(options);
        // On a second call in one test the new manager is built before the assignment destroys the
        // old one.
        ads = std::make_unique<AdManager>(service);
        // Drops whatever was reported while the manager was being built, so Usage() starts from an
        // empty record.
        statistics.TakeRecent();
        return *ads;
    }
    void RunSeconds(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 29/30 s gives 29.5, cut to 29 frames, even if
        // the float product falls a little short.
        for (int i = 0; i < static_cast<int>(seconds * 30.0f + 0.5f); ++i) ads->Update(kFrame);
    }
    // Turns each ad_usage event into one line of key=value pairs in the order the attributes are
    // held, so a changed order fails the comparison too. Other events are skipped, but they are
    // taken out of the record as well.
    std::vector<std::string> Usage() {
        std::vector<std::string> lines;
        for (const auto& e : statistics.TakeRecent()) {
            if (e.name != "ad_usage") continue;
            std::string line;
            for (const auto& [key, value] : *e.attrs) {
                line += (line.empty() ? "" : " ") + key + "=";
                // Text and booleans are the two kinds written out; a value of another kind would
                // leave a bare "key=" in the line.
                if (auto* s = std::get_if<std::string>(&value)) line += *s;
                if (auto* b = std::get_if<bool>(&value)) line += *b ? "true" : "false";
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Members are destroyed in reverse order, so the manager goes before the service and the
    // statistics it reports to.
    StatisticsController statistics;
    std::shared_ptr<TestAdService> service;
    std::unique_ptr<AdManager> ads;
    std::vector<bool> results;
};

using Lines = std::vector<std::string>;

TEST_F(AdManagerTest, EarnedVideoCallsBackTrueOnceAfterItCloses) {
    AdManager& ad = Start();
    ASSERT_TRUE(ad.IsRewardReady("mute", "default"));
    ad.ShowReward(
        "extra_coin", [this](bool earned) { results.push_back(earned); }, "default");
    EXPECT_EQ(ad.currentPosition, "extra_coin");
    RunSeconds(29.0f / 30.0f);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(ad.IsRewardReady("mute", "default"));  // playing
    ad.Update(kFrame);
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_TRUE(ad.IsRewardReady("mute", "default"));  // the next one was loaded at once
    // Two more seconds would expose a second call for the same video.
    RunSeconds(2.0f);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_FALSE(ad.rewardCallBack);
}

TEST_F(AdManagerTest, SkipCallsBackFalseAndTheCloseAddsNothing) {
    AdManager& ad = Start({.outcome = RewardOutcome::Skipped});
    ad.ShowReward(
        "car_reward", [this](bool earned) { results.push_back(earned); }, "default");
    RunSeconds(1.0f);
    EXPECT_EQ(results, (std::vector<bool>{false}));

    // Signals straight from mediation: a stray earned before a skip still gives false once.
    ad.ShowReward(
        "bonus_reward", [this](bool earned) { results.push_back(earned); }, "default");
    // The manager's handlers are called by hand here, without moving the service's time, so the
    // order of the signals is exactly the one written.
    ad.OnRewardEarned();
    ad.OnRewardSkipped();
    ad.OnRewardClosed();
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // The earned mark is cleared too, so it cannot count towards a later video.
    EXPECT_FALSE(ad.rewardComplete);
}

TEST_F(AdManagerTest, NoLoadedVideoMeansNoVideoAndNoCallbackUntilReplaced) {
    AdManager& ad = Start({.fill = AdFill::None});
    EXPECT_FALSE(ad.IsRewardReady("mute", "default"));
    ad.ShowReward(
        "extra_coin", [this](bool earned) { results.push_back(earned); }, "default");
    RunSeconds(10.0f);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(ad.rewardCallBack);  // pending
    // The position is set by a video that really shows, so a refused show leaves it empty.
    EXPECT_TRUE(ad.currentPosition.empty());

    // A later shown video calls only the callback that replaced it.
    bool firstCalled = false;
    // Stands in for the callback left pending above, to see whether the next show drops it or
    // calls it.
    ad.rewardCallBack = [&](bool) { firstCalled = true; };
    service->SetOptions({.fill = AdFill::Ready});
    // The new fill is followed by an explicit load, because the show below needs a loaded video.
    service->Load(AdUnit::Reward);
    ad.ShowReward(
        "chest_reward", [this](bool earned) { results.push_back(earned); }, "default");
    RunSeconds(1.0f);
    EXPECT_FALSE(firstCalled);
    EXPECT_EQ(results, (std::vector<bool>{true}));
}

TEST_F(AdManagerTest, LoadingModeFillsUnitsAfterTheDelay) {
    AdManager& ad = Start({.fill = AdFill::Loading});
    EXPECT_FALSE(ad.IsRewardReady("mute", "default"));
    EXPECT_FALSE(ad.IsInterReady("game_start", "default"));
    // In this mode three seconds of updates fill both units.
    RunSeconds(3.0f);
    EXPECT_TRUE(ad.IsRewardReady("mute", "default"));
    EXPECT_TRUE(ad.IsInterReady("game_start", "default"));

    ad.ShowInter("game_start", "default");
    EXPECT_TRUE(service->IsShowing(AdUnit::Inter));
    // One second is enough for this interstitial to close by itself, and the close starts the next
    // three-second load.
    RunSeconds(1.0f);
    EXPECT_FALSE(service->IsShowing(AdUnit::Inter));
    EXPECT_FALSE(ad.IsInterReady("game_start", "default"));  // reloading after the close
    RunSeconds(3.0f);
    EXPECT_TRUE(ad.IsInterReady("game_start", "default"));
}

// The player's buttons keep the callback contract: one call per video shown, after its end.
TEST_F(AdManagerTest, ThePlayersVideoEarnsAtTheCountdownsEndOrSkipsAtTheButton) {
    AdManager& ad = Start({.outcome = RewardOutcome::Player});
    auto record = [this](bool earned) { results.push_back(earned); };
    ad.ShowReward("extra_coin", record, "default");
    // Five seconds are 150 frames, so 149 of them leave the countdown just short of its end and
    // the single update after that earns the reward.
    EXPECT_FLOAT_EQ(service->ShowSeconds(AdUnit::Reward), 5.0f);
    RunSeconds(149.0f / 30.0f);
    EXPECT_TRUE(results.empty());
    EXPECT_GT(service->SecondsLeft(AdUnit::Reward), 0.0f);
    ad.Update(kFrame);
    EXPECT_EQ(results, (std::vector<bool>{true}));

    ad.ShowReward("car_reward", record, "default");
    RunSeconds(1.0f);
    service->SkipReward();
    service->SkipReward();  // no video any more
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_FALSE(ad.rewardCallBack);
    // Six seconds run past the point where the skipped five-second countdown would have ended, so
    // a reward still pending there would be caught.
    RunSeconds(6.0f);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_TRUE(ad.IsRewardReady("mute", "default"));
}

TEST_F(AdManagerTest, ThePlayersInterstitialStaysUntilClosedThenTheNextLoads) {
    AdManager& ad = Start({.fill = AdFill::Loading, .outcome = RewardOutcome::Player});
    RunSeconds(3.0f);
    service->CloseInter();  // nothing showing: nothing happens
    ASSERT_TRUE(ad.IsInterReady("game_start", "default"));
    ad.ShowInter("game_start", "default");
    // Unlike the self-closing interstitial, this one outlasts any wait: the time left stops at
    // zero and the ad stays up until CloseInter.
    RunSeconds(60.0f);
    EXPECT_TRUE(service->IsShowing(AdUnit::Inter));
    EXPECT_FLOAT_EQ(service->SecondsLeft(AdUnit::Inter), 0.0f);
    service->CloseInter();
    EXPECT_FALSE(service->IsShowing(AdUnit::Inter));
    EXPECT_FALSE(ad.IsInterReady("game_start", "default"));  // loading again, as --ads says
    RunSeconds(3.0f);
    EXPECT_TRUE(ad.IsInterReady("game_start", "default"));
}

TEST_F(AdManagerTest, AClickIsReportedOnlyWhileItsAdShows) {
    AdManager& ad = Start();
    service->Click(AdUnit::Reward);
    EXPECT_TRUE(Usage().empty());
    ad.ShowInter("game_start", "default");
    // Throws away the report of the show itself, leaving the click as the one line to compare.
    Usage();
    service->Click(AdUnit::Inter);
    EXPECT_EQ(Usage(),
              (Lines{"ad_type=inter position=game_start event_type=click game_type=default ready=false "
                     "netstate=offline-test reason=showing"}));
}

// Five calls give four lines, as the "mute" query leaves none. A show is reported with the state
// it found (ready=true, loaded), while the click after it sees the same unit as not ready because
// it is showing.
TEST_F(AdManagerTest, UsageReportsInAttributeOrderAndNeverForMute) {
    AdManager& ad = Start({.fill = AdFill::Loading});
    ad.IsRewardReady("mute", "default");
    ad.IsRewardReady("extra_coin", "default");
    ad.IsInterReady("game_start", "default");
    RunSeconds(3.0f);
    ad.ShowReward(
        "extra_coin", [](bool) {}, "default");
    ad.OnAdClicked("reward");
    EXPECT_EQ(Usage(),
              (Lines{"ad_type=reward position=extra_coin event_type=is_ready game_type=default ready=false "
                     "netstate=offline-test reason=loading",
                     "ad_type=inter position=game_start event_type=is_ready game_type=default ready=false "
                     "netstate=offline-test reason=loading",
                     "ad_type=reward position=extra_coin event_type=show game_type=default ready=true "
                     "netstate=offline-test reason=loaded",
                     "ad_type=reward position=extra_coin event_type=click game_type=default ready=false "
                     "netstate=offline-test reason=showing"}));
}

TEST_F(AdManagerTest, RemovedAdsAnswerFalseButRewardQueriesAreStillReported) {
    // The flag has to be in the store before Start builds the manager.
    store->SetInt("adremoved", 1);
    AdManager& ad = Start();
    EXPECT_TRUE(ad.AdRemoved());
    EXPECT_FALSE(ad.IsInterReady("game_start", "default"));
    EXPECT_FALSE(ad.IsRewardReady("surprise_gift", "default"));
    EXPECT_FALSE(ad.IsRewardReady("mute", "default"));
    ad.ShowBanner();
    EXPECT_FALSE(service->BannerShown());
    // The report gives the unit's real state, ready=true, although the caller was told false. The
    // interstitial query and the "mute" query add no line.
    EXPECT_EQ(Usage(), (Lines{"ad_type=reward position=surprise_gift event_type=is_ready game_type=default "
                              "ready=true netstate=offline-test reason=loaded"}));
}

TEST_F(AdManagerTest, OnlyAStoredIntegerOneRemovesAds) {
    const std::pair<rt::StoreValue, bool> cases[] = {{rt::StoreValue(1), true},
                                                     {rt::StoreValue(2), false},
                                                     {rt::StoreValue(0), false},
                                                     {rt::StoreValue(std::string("1")), false},
                                                     {rt::StoreValue(1.0f), false}};
    for (const auto& [value, removed] : cases) {
        // Removes the previous case's value, which may have been stored under another type.
        store->DeleteAll();
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The value is stored under its own type, since the type is what matters: the text
                // "1" and the float 1.0 must not count as the integer 1.
                if constexpr (std::is_same_v<T, std::int32_t>) store->SetInt("adremoved", v);
                if constexpr (std::is_same_v<T, float>) store->SetFloat("adremoved", v);
                if constexpr (std::is_same_v<T, std::string>) store->SetString("adremoved", v);
            },
            value);
        EXPECT_EQ(Start().AdRemoved(), removed);
    }
    store->DeleteAll();
    AdManager& ad = Start();
    EXPECT_FALSE(ad.AdRemoved());
    ad.ShowBanner();
    EXPECT_TRUE(service->BannerShown());
    // Takes effect at once on the running manager and is stored as the integer 1, the one form
    // that the cases above accept.
    ad.RemoveAds();
    EXPECT_EQ(store->Get("adremoved"), rt::StoreValue(1));
    EXPECT_FALSE(ad.IsRewardReady("mute", "default"));
}

TEST_F(AdManagerTest, WithoutMediationEverythingIsQuiet) {
    // Built directly rather than through Start, so there is no service at all; the constructor
    // still registers the manager as the shared instance.
    AdManager ad(nullptr);
    EXPECT_EQ(AdManager::Instance, &ad);
    EXPECT_FALSE(ad.IsInterReady("game_start", "default"));
    ad.ShowInter("game_start", "default");
    ad.ShowReward(
        "extra_coin", [this](bool e) { results.push_back(e); }, "default");
    ad.ShowBanner();
    ad.Update(kFrame);
    EXPECT_FALSE(ad.IsRewardReady("mute", "default"));
    EXPECT_TRUE(results.empty());
}

// Matching is case-sensitive, and an unknown or empty word gives no value instead of falling back
// to a default.
TEST(TestAdServiceOptionsTest, ParsesTheFlagValues) {
    EXPECT_EQ(TestAdService::ParseFill("ready"), AdFill::Ready);
    EXPECT_EQ(TestAdService::ParseFill("loading"), AdFill::Loading);
    EXPECT_EQ(TestAdService::ParseFill("none"), AdFill::None);
    EXPECT_EQ(TestAdService::ParseFill("Ready"), std::nullopt);
    EXPECT_EQ(TestAdService::ParseOutcome("earned"), RewardOutcome::Earned);
    EXPECT_EQ(TestAdService::ParseOutcome("skipped"), RewardOutcome::Skipped);
    EXPECT_EQ(TestAdService::ParseOutcome("player"), RewardOutcome::Player);
    EXPECT_EQ(TestAdService::ParseOutcome(""), std::nullopt);
}

}  // namespace
