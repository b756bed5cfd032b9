// The key reward page through its buttons: three keys open it on nine chests, each chest spends a
// key the moment it opens and pays its coins when their flight lands, and at most two videos
// refill the keys.
#include <algorithm>

#include "RewardPageFixture.h"
#include "ads/AdManager.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/KeyRewardBoxController.h"
#include "progress/ApplicationModel.h"

namespace {

using Json = nlohmann::json;

// Expected payouts are read from the live boxes instead of being fixed here, so OpenChest works
// whichever chest holds the furniture piece.
class GameKeyRewardPageTest : public RewardPageFixture {
protected:
    static GameKeyRewardPage& Page() { return *Pages().keyRewardPage; }
    static const KeyRewardBoxController& Box(int index) {
        return *Page().boxControllerList[static_cast<std::size_t>(index)];
    }

    // Opens chest `index` and checks what it spends and pays; returns the dump once it is done.
    Json OpenChest(int index) {
        const KeyRewardBoxController& box = Box(index);
        // Baselines are taken just before the press. The checks below compare differences, so they
        // hold for any starting balance and any number of earlier coin events.
        const Json before = Run("frames 1");
        const std::int64_t keys = StoredInt(before, "userKeyCount");
        const std::int64_t money = StoredInt(before, "userMoneyCount");
        const std::size_t credits = Events("obtain_coin").size();
        // Indexes start at 0 but button names at 1: index 0 presses "Box1".
        PressWhenReady("Box" + std::to_string(index + 1));

        // This wait must end after the key is spent but before the coins land. The coins are
        // checked 2 s later, 2.9 s after the press.
        const Json opened = Run("wait 0.9");
        EXPECT_EQ(StoredInt(opened, "userKeyCount"), keys - 1) << "the key goes as the chest opens";
        EXPECT_EQ(StoredInt(opened, "userMoneyCount"), money) << "no coins before the flight lands";
        // A furniture chest pays no coins: its piece is already stored while the popup waits, and
        // pressing OK must add no obtain_coin event. The early return skips the coin checks below.
        if (box.isFurniture) {
            const std::string piece = std::to_string(Page().rewardFurnitureIdx);
            EXPECT_NE(StoredText(opened, "userUnlockFurnitureList").find(piece), std::string::npos)
                << "the piece is stored as the chest opens";
            PressWhenReady("rewardFurniturePopOkBtn");
            EXPECT_EQ(Events("obtain_coin").size(), credits);
            return Run("frames 1");
        }
        const Json landed = Run("wait 2");
        EXPECT_EQ(StoredInt(landed, "userMoneyCount"), money + box.moneyNumber);
        const std::vector<Json> obtained = Events("obtain_coin");
        EXPECT_EQ(obtained.size(), credits + 1);
        EXPECT_EQ(obtained.back()["attrs"],
                  (Json{{"coin_num", box.moneyNumber}, {"product_type", "chest_reward"}}));
        return landed;
    }

    // Extra set lines follow the key count in the opening script. The helper returns void because
    // gtest's fatal assertions require it; a failure here ends only the helper, not the calling
    // test.
    void OpenKeyPage(const std::string& setLines = "", GameOptions options = {}) {
        Begin("set userKeyCount 3\n" + setLines, options);
        Run(kPass);
        ASSERT_EQ(ShownPage(), "GameKeyRewardPage");
    }
};

TEST_F(GameKeyRewardPageTest, ThreeKeysOpenNineChestsWithTwoVideosThenNextLeadsOn) {
    OpenKeyPage();
    for (int i = 1; i <= 9; ++i) EXPECT_TRUE(Visible("Box" + std::to_string(i)));
    int furnitureChests = 0;
    for (int i = 0; i < GameKeyRewardPage::kBoxCount; ++i) {
        // Each chest costs one key, so the first three keys are gone after indexes 0 to 2 and the
        // refill after 3 to 5. Two refills give 3 + 3 + 3 = 9 keys, exactly enough for nine
        // chests.
        if (i == 3 || i == 6) {
            ASSERT_TRUE(Visible("obtainButton")) << "video offered after chest " << i;
            PressWhenReady("obtainButton");
            EXPECT_EQ(StoredInt(Run("wait 1.5"), "userKeyCount"), 3) << "the video sets the keys to three";
        }
        furnitureChests += Box(i).isFurniture ? 1 : 0;
        OpenChest(i);
    }
    EXPECT_EQ(furnitureChests, 1) << "a new player has pieces to win";
    Run("wait 1");
    // The keys are used up here just as they were after chests three and six, so a count of zero
    // alone must not bring the offer back.
    EXPECT_FALSE(Visible("obtainButton")) << "no video once every chest is open";
    EXPECT_EQ(Events("game_video_button_click").size(), 2u);
    for (const Json& click : Events("game_video_button_click"))
        EXPECT_EQ(click["attrs"]["name"], "chest_reward");
    PressWhenReady("nextButton");
    EXPECT_EQ(ShownPage(), "GamePassPage");
}

// The ways on without a video: none to be had, or a skipped one; the keys stay spent.
struct NoVideoCase {
    const char* name;
    AdFill ads;
    RewardOutcome reward;
    bool offered;
};

// Deriving from the page fixture keeps OpenKeyPage and OpenChest available, while
// WithParamInterface adds GetParam.
class KeyRewardNoVideoTest : public GameKeyRewardPageTest,
                             public ::testing::WithParamInterface<NoVideoCase> {};

TEST_P(KeyRewardNoVideoTest, AfterThreeChestsNextLeadsOnWithTheKeysSpent) {
    OpenKeyPage("", GameOptions{.ads = GetParam().ads, .reward = GetParam().reward});
    for (int i = 0; i < 3; ++i) OpenChest(i);
    Run("wait 1.5");
    // `offered` also picks the path. Without ads the button never shows and there is nothing to
    // press; with a skipped video the press still reports one click but must not refill the keys.
    ASSERT_EQ(Visible("obtainButton"), GetParam().offered);
    if (GetParam().offered) {
        PressWhenReady("obtainButton");
        Run("wait 2");
        EXPECT_EQ(Events("game_video_button_click").size(), 1u);
    }
    EXPECT_FALSE(Visible("obtainButton"));
    const Json shown = Run("wait 0.6");
    EXPECT_EQ(StoredInt(shown, "userKeyCount"), 0);
    PressWhenReady("nextButton");
    EXPECT_EQ(ShownPage(), "GamePassPage");
}

INSTANTIATE_TEST_SUITE_P(Ways, KeyRewardNoVideoTest,
                         ::testing::Values(NoVideoCase{"NoAds", AdFill::None, RewardOutcome::Earned, false},
                                           NoVideoCase{"Skipped", AdFill::Ready, RewardOutcome::Skipped,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameKeyRewardPageTest, AVideoGoneByThePressShowsNextWithoutPlayingOne) {
    OpenKeyPage();
    for (int i = 0; i < 3; ++i) OpenChest(i);
    Run("wait 1.5");
    ASSERT_TRUE(Visible("obtainButton"));
    Run("wait 2.5");
    // The ads go after the button is already up, so the press itself has to notice that there is
    // no video left. It must then behave like a page without an offer: no sound, no click event,
    // no keys, and the next button shown.
    AdManager::Instance->RemoveAds();
    PressWhenReady("obtainButton");
    const Json pressed = Run("wait 0.6");
    EXPECT_TRUE(pressed["sounds"].empty()) << pressed["sounds"];
    EXPECT_TRUE(Events("game_video_button_click").empty());
    EXPECT_FALSE(Visible("obtainButton"));
    EXPECT_TRUE(Visible("nextButton"));
    EXPECT_EQ(StoredInt(pressed, "userKeyCount"), 0);
}

TEST_F(GameKeyRewardPageTest, WithEveryPieceOwnedTheBannerShowsTheBestChestsOwnTwoHundred) {
    // The shipped catalogue's 28 pieces, all owned.
    constexpr std::size_t kPieces = 28;
    std::string every;
    // Builds "0,1,...,27"; the test on i leaves out the comma before the first number.
    for (std::size_t i = 0; i < kPieces; ++i) every += (i ? "," : "") + std::to_string(i);
    OpenKeyPage("set userUnlockFurnitureList [" + every + "]");
    // Guards the premise: with a larger catalogue some pieces would still be unowned, and a chest
    // could rightly hold one.
    ASSERT_EQ(ApplicationModel::furnitureList.size(), kPieces);
    const Json shown = Run("frames 1");
    const Json page = shown["ui"][0];
    EXPECT_EQ(page["texts"]["bestMoneyNumber"], "+200");
    EXPECT_EQ(page["texts"]["bestFurnitureName"], "") << "no furniture banner";
    int big = 0;
    for (const KeyRewardBoxController* box : Page().boxControllerList) {
        EXPECT_FALSE(box->isFurniture);
        big += box->moneyNumber == GameKeyRewardPage::kBigCoins ? 1 : 0;
    }
    // At least one chest must hold kBigCoins, or the banner would promise a prize that cannot be
    // won.
    EXPECT_GE(big, 1);
}

}  // namespace
