// The surprise gift page through its buttons: when it comes, what its box holds, when the piece
// and the coins are the player's, and how its countdown restarts.
#include "RewardPageFixture.h"
#include "ads/AdManager.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/GameSurpriseGiftPage.h"
#include "progress/ApplicationModel.h"
#include "runtime/Node.h"

namespace {

using Json = nlohmann::json;

// Tests reach the page with PlayToGift, then press the video, claim or decline button. The
// countdown is watched through two ApplicationModel fields: showSurpriseGiftPassLevelCnt is the
// interval, and showSurpriseGiftLastPassLevelCnt is what remains of it, zero or less while a gift
// is due.
class GameSurpriseGiftPageTest : public RewardPageFixture {
protected:
    static GameSurpriseGiftPage& Page() { return *Pages().surpriseGiftPage; }

    // Leaves a key reward page by its chests and its way on (never a video).
    void LeaveKeyPage() {
        // Does nothing when another page is shown, so callers need not check first. The limit of
        // 40 rounds stops a page that never closes from hanging the test.
        for (int round = 0; round < 40 && ShownPage() == "GameKeyRewardPage"; ++round) {
            Run("wait 0.5");
            // NextButton may return null, and a button may exist before it can be pressed; in both
            // cases the round is spent waiting.
            if (const rt::Button* way = Pages().keyRewardPage->NextButton();
                way && ScenarioUi::Pressable(*way))
                Run("press " + way->GetNode().Name());
        }
    }

    // Passes normal and bonus levels until the gift page opens; returns the normal level it came after.
    std::int64_t PlayToGift(int mostLevels = 12) {
        // A key reward page can come up before the gift, so it is cleared before the page is
        // checked. The result comes from the stored normal level, not from `level`, because bonus
        // levels use up rounds too.
        for (int level = 0; level < mostLevels; ++level) {
            const Json passed = Run(kPass);
            LeaveKeyPage();
            if (ShownPage() == "GameSurpriseGiftPage") return StoredInt(passed, "userNormalPassLevel");
            Run("next");
        }
        // ADD_FAILURE records the failure without leaving the function, which a fatal assertion
        // could not do here because the function returns a value. The 0 then matches none of the
        // expected levels.
        ADD_FAILURE() << "no gift in " << mostLevels << " levels";
        return 0;
    }

    // Watches the gift's video; the box is open and its claim button up.
    Json OpenGift() {
        PressWhenReady("videoBtn");
        return Run("wait 2.5");
    }
};

TEST_F(GameSurpriseGiftPageTest,
       WithEveryVideoWatchedTheGiftComesAfterNormalLevelsFourNineThirteenAndSeventeen) {
    Begin("");
    std::vector<std::int64_t> after;
    for (int gift = 0; gift < 4; ++gift) {
        after.push_back(PlayToGift());
        OpenGift();
        PressWhenReady("claimBtn");
        // Long enough for either prize: a piece closes the page within frames, while coins must
        // finish their flight first.
        Run("wait 2.5");
        EXPECT_EQ(ShownPage(), "GamePassPage");
        Run("next");
    }
    // The gaps between gifts are 5, 4 and 4 normal levels, so the interval shrinks once and then
    // stays at its lowest value.
    EXPECT_EQ(after, (std::vector<std::int64_t>{4, 9, 13, 17}));
    EXPECT_EQ(ApplicationModel::showSurpriseGiftPassLevelCnt, GameSurpriseGiftPage::kLowestInterval);
    ASSERT_EQ(Events("game_video_button_click").size(), 4u);
    for (const Json& click : Events("game_video_button_click"))
        EXPECT_EQ(click["attrs"]["name"], "surprise_gift");
}

TEST_F(GameSurpriseGiftPageTest, TheFirstBoxHoldsAPieceStoredBeforeClaimAndNoModelStaysBehind) {
    Begin("");
    PlayToGift();
    const Json before = Run("frames 1");
    const Json open = OpenGift();
    const std::string piece = open["ui"][0]["texts"]["rewardFurnitureName"];
    ASSERT_FALSE(piece.empty());
    const std::int32_t index = Page().rewardFurnitureIdx;
    EXPECT_EQ(piece, ApplicationModel::furnitureList[static_cast<std::size_t>(index)]);
    // Stored while the claim button still waits: quitting now loses nothing.
    EXPECT_NE(StoredText(open, "userUnlockFurnitureList"), StoredText(before, "userUnlockFurnitureList"));
    EXPECT_NE(StoredText(open, "userUnlockFurnitureList").find(std::to_string(index)), std::string::npos);
    EXPECT_EQ(StoredText(open, "userOpenedSurpriseGiftBox"), "True");
    // One model hangs under the root while the box is open. The count must return to 0 after the
    // claim, or models would pile up with each gift.
    EXPECT_EQ(Page().surpriseFurnitureRoot->ChildCount(), 1u);

    PressWhenReady("claimBtn");
    const Json closed = Run("frames 2");
    EXPECT_EQ(ShownPage(), "GamePassPage");
    EXPECT_EQ(StoredText(closed, "userUnlockFurnitureList"), StoredText(open, "userUnlockFurnitureList"));
    EXPECT_EQ(Page().surpriseFurnitureRoot->ChildCount(), 0u) << "the piece's model went with the page";
    // Playing up to the gift may have credited coins of its own, so the source of each credit is
    // checked, not their number.
    for (const Json& credit : Events("obtain_coin"))
        EXPECT_NE(credit["attrs"]["product_type"], "surprise_gift");
}

TEST_F(GameSurpriseGiftPageTest, WithEveryPieceOwnedTheBoxHoldsOneHundredFiftyCoinsCreditedWhenTheyLand) {
    std::string every;
    for (int i = 0; i < 28; ++i) every += (i ? "," : "") + std::to_string(i);
    Begin("set userUnlockFurnitureList [" + every + "]");
    PlayToGift();
    const Json open = OpenGift();
    EXPECT_EQ(open["ui"][0]["texts"]["rewardMoneyText"], "+150");
    // Read once the box is open, so coins earned on the way here are already in the baseline.
    const std::int64_t money = StoredInt(open, "userMoneyCount");
    const std::size_t credits = Events("obtain_coin").size();
    PressWhenReady("claimBtn");
    // Sampled twice after the claim: at 1 s the balance is unchanged and the page still open, at
    // 2.5 s the coins are in.
    EXPECT_EQ(StoredInt(Run("wait 1"), "userMoneyCount"), money) << "the coins are still flying";
    EXPECT_EQ(ShownPage(), "GameSurpriseGiftPage");
    const Json landed = Run("wait 1.5");
    EXPECT_EQ(StoredInt(landed, "userMoneyCount"), money + GameSurpriseGiftPage::kRewardMoney);
    ASSERT_EQ(Events("obtain_coin").size(), credits + 1);
    EXPECT_EQ(Events("obtain_coin").back()["attrs"],
              (Json{{"coin_num", 150}, {"product_type", "surprise_gift"}}));
    // In order: the opener's readiness query, the video shown, its button reported, the coins.
    std::vector<std::string> order;
    for (const Json& e : events) {
        const Json& attrs = e["attrs"];
        // Indexing a const Json requires the key to exist, so "position" is read only once the
        // event is known to be ad_usage. Other events may lack "product_type", hence value() with
        // a default below.
        if (e["name"] == "ad_usage" && attrs["position"] == "surprise_gift")
            order.push_back(attrs["event_type"].get<std::string>());
        else if (e["name"] == "game_video_button_click" || attrs.value("product_type", "") == "surprise_gift")
            order.push_back(e["name"].get<std::string>());
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"is_ready", "show", "game_video_button_click", "obtain_coin"}));
    EXPECT_NE(StoredText(landed, "userOpenedSurpriseGiftBox"), "True")
        << "coins do not count as the first piece";
    EXPECT_EQ(ShownPage(), "GamePassPage");
}

TEST_F(GameSurpriseGiftPageTest, ASkippedVideoRestartsTheCountdownAndGivesNothing) {
    Begin("", GameOptions{.reward = RewardOutcome::Skipped});
    EXPECT_EQ(PlayToGift(), 4);
    const Json before = Run("frames 1");
    PressWhenReady("videoBtn");
    const Json after = Run("wait 2");
    EXPECT_EQ(ShownPage(), "GamePassPage");
    // The interval is now 5 and the remaining count restarts at the same 5, so a skipped video
    // costs the player a full wait.
    EXPECT_EQ(ApplicationModel::showSurpriseGiftPassLevelCnt, 5);
    EXPECT_EQ(ApplicationModel::showSurpriseGiftLastPassLevelCnt, 5);
    EXPECT_EQ(StoredText(after, "userUnlockFurnitureList"), StoredText(before, "userUnlockFurnitureList"));
    EXPECT_EQ(Events("game_video_button_click").size(), 1u);
}

TEST_F(GameSurpriseGiftPageTest, DecliningKeepsTheCountdownRunOutSoTheGiftComesAfterTheNextLevel) {
    Begin("");
    EXPECT_EQ(PlayToGift(), 4);
    PressWhenReady("noThanksBtn");
    Run("frames 2");
    EXPECT_EQ(ShownPage(), "GamePassPage");
    EXPECT_LE(ApplicationModel::showSurpriseGiftLastPassLevelCnt, 0);
    // Leaves the pass page, since PlayToGift begins by passing a level. With the countdown still
    // run out, that one level is enough: 4, then 5.
    Run("next");
    EXPECT_EQ(PlayToGift(), 5);
    EXPECT_TRUE(Events("game_video_button_click").empty());
}

TEST_F(GameSurpriseGiftPageTest, AVideoGoneByThePressLeadsOnAndKeepsTheCountdown) {
    Begin("");
    EXPECT_EQ(PlayToGift(), 4);
    AdManager::Instance->RemoveAds();
    PressWhenReady("videoBtn");
    Run("frames 2");
    EXPECT_EQ(ShownPage(), "GamePassPage");
    EXPECT_TRUE(Events("game_video_button_click").empty());
    EXPECT_LE(ApplicationModel::showSurpriseGiftLastPassLevelCnt, 0);
    // The interval still reads 6, whereas a skipped video at this same gift leaves 5. A video that
    // could not start must not count as one that was shown.
    EXPECT_EQ(ApplicationModel::showSurpriseGiftPassLevelCnt, 6);
}

TEST_F(GameSurpriseGiftPageTest, WithoutVideosTheGiftNeverOpens) {
    Begin("", GameOptions{.ads = AdFill::None});
    for (int level = 0; level < 5; ++level) {
        Run(kPass);
        LeaveKeyPage();
        // Checked only after any key reward page has been left, because that page could otherwise
        // stand in front of the gift.
        EXPECT_NE(ShownPage(), "GameSurpriseGiftPage");
        Run("next");
    }
}

}  // namespace
