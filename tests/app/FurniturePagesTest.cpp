// The furniture book and the gift page it opens, through the runner: buttons pressed by name,
// drags on the screen, the dump's pages, store and analytics.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "ScenarioJson.h"
#include "app/ScenarioRunner.h"
#include "core/GameManager.h"
#include "pages/FurnitureGiftPage.h"
#include "pages/FurnitureImg.h"
#include "pages/FurniturePage.h"
#include "pages/PageManager.h"
#include "pages/PageView3D.h"
#include "progress/ApplicationModel.h"
#include "runtime/Animator.h"
#include "runtime/Node.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"

namespace {

using Json = nlohmann::json;

// 720 × 1280 pixels show 1080 × 1920 canvas units; pointer y runs up from the bottom.
constexpr float kPixelsPerUnit = 720.0f / 1080.0f;
// A row of the book's header between the progress bar and the buttons, and one of its list.
constexpr float kHeaderY = 1040.0f;
constexpr float kListY = 500.0f;

GameOptions WithAds(AdFill ads, RewardOutcome reward = RewardOutcome::Earned) {
    GameOptions options;
    options.ads = ads;
    options.reward = reward;
    return options;
}

class FurniturePagesTest : public ::testing::Test {
protected:
    explicit FurniturePagesTest(GameOptions options = {}) : runner(options) {}

    Json Run(const std::string& lines) { return scenariotest::Run(runner, lines); }
    // The book open with `coins`, slid in.
    Json OpenBook(int coins) {
        return Run("set userMoneyCount " + std::to_string(coins) + "\nstart\npress FurnitureBtn\nwait 0.6");
    }
    static Json PageIn(const Json& dump, const std::string& page) { return scenariotest::PageIn(dump, page); }
    static Json ButtonIn(const Json& dump, const std::string& page, const std::string& name) {
        return scenariotest::ButtonIn(dump, page, name);
    }
    static std::vector<std::string> EventNames(const Json& dump) {
        std::vector<std::string> names;
        for (const Json& e : dump["events"])
            if (e["name"] != "ad_usage") names.push_back(e["name"]);
        return names;
    }
    static Json Owned(const Json& dump) {
        return Json::parse(dump["store"]["userUnlockFurnitureList"].get<std::string>());
    }
    static std::string Horizontal(float fromX, float y, float dxUnits) {
        const float mid = fromX + dxUnits * kPixelsPerUnit * 0.5f, to = fromX + dxUnits * kPixelsPerUnit;
        std::ostringstream line;
        line << "pointer down " << fromX << " " << y << "\npointer move " << mid << " " << y
             << "\npointer move " << to << " " << y;
        return line.str();
    }

    FurniturePage& Book() { return *PageManager::Instance->furniturePage; }
    FurnitureGiftPage& Gift() { return *PageManager::Instance->furnitureGiftPage; }
    float BoardX() { return Book().boardRoot->LocalPosition().x; }
    bool Covered(int piece) {
        return Book().furnitureImgList.at(static_cast<std::size_t>(piece))->cover->ActiveSelf();
    }

    ScenarioRunner runner;
};

TEST_F(FurniturePagesTest, TheBookShowsCoinsPriceAndProgressAndHoldsTheBoard) {
    const Json open = OpenBook(500);
    ASSERT_EQ(open["ui"][0]["page"], "FurniturePage");
    EXPECT_EQ(open["ui"][0]["texts"], (Json{{"titleMoneyText", "500"},
                                            {"obtainFurnitureMoneyText", "150"},
                                            {"obtainMoneyVideoText", "+150"},
                                            {"procressText", "4/28"}}));
    EXPECT_EQ(open["level"]["lockCnt"], 1);
    EXPECT_NEAR(BoardX(), 0.0f, 1e-3f);
    EXPECT_EQ(EventNames(open), (std::vector<std::string>{"game_start", "game_book_page_show"}));
    EXPECT_TRUE(ButtonIn(open, "FurniturePage", "obtainFurnitureBtn")["interactable"]);
    EXPECT_FALSE(Book().obtainFurnitureCover->ActiveSelf());
    EXPECT_FALSE(Book().obtainMoneyVideoBtnLoadReward->ActiveSelf()) << "a video is ready";
    for (int piece = 0; piece < 28; ++piece) EXPECT_EQ(Covered(piece), piece >= 4) << piece;
    // The progress marker a seventh of the way along: 4 of 28.
    const float start = Book().processStart->LocalPosition().x, end = Book().processEnd->LocalPosition().x;
    EXPECT_NEAR(Book().procress->LocalPosition().x, start + (end - start) / 7.0f, 1e-3f);

    Book().Open();
    EXPECT_EQ(runner.Game()->LockCnt(), 1) << "an open book is not opened again";
    const Json closed = Run("press CloseBtn\nwait 0.6");
    EXPECT_FALSE(Book().IsOpen());
    EXPECT_EQ(closed["level"]["lockCnt"], 0);
    Book().Close();
    EXPECT_EQ(runner.Game()->LockCnt(), 0) << "closing twice lets go once";
}

// Buying charges the price at once and unlocks the piece: the book under the gift page already
// shows the next price, the piece uncovered and the progress one further; the piece comes out of
// its box in 3D and a second one is offered for a video.
TEST_F(FurniturePagesTest, BuyingAPieceChargesThePriceAndTheBookShowsTheNextOne) {
    OpenBook(500);
    const Json bought = Run("press obtainFurnitureBtn");
    ASSERT_EQ(bought["ui"][0]["page"], "FurnitureGiftPage");
    EXPECT_EQ(bought["store"]["userMoneyCount"], 350);
    EXPECT_EQ(bought["store"]["userUnlockFurnitureTimeInFurnitruePage"], 1);
    const Json owned = Owned(bought);
    ASSERT_EQ(owned.size(), 5u);
    const int piece = owned[4];
    EXPECT_GE(piece, 4);
    EXPECT_LT(piece, 27) << "the last locked piece is never drawn while another is left";
    EXPECT_FALSE(Covered(piece));
    EXPECT_EQ(PageIn(bought, "FurniturePage")["texts"]["obtainFurnitureMoneyText"], "175");
    EXPECT_EQ(PageIn(bought, "FurniturePage")["texts"]["procressText"], "5/28");
    EXPECT_EQ(bought["ui"][0]["texts"]["nameText"], ApplicationModel::furnitureList[piece]);
    EXPECT_TRUE(Gift().giftCamera->ActiveInHierarchy());
    EXPECT_EQ(bought["sounds"], Json::array({"button", "gift"}));
    EXPECT_EQ(EventNames(bought), std::vector<std::string>{"game_random_furniture_click"});

    const Json shown = Run("wait 1.6");
    EXPECT_EQ(EventNames(shown), std::vector<std::string>{"consume_coin"}) << "once the piece is shown";
    EXPECT_EQ(shown["events"].back()["attrs"],
              (Json{{"coin_num", 150}, {"product_type", "random_furniture"}}));
    const rt::Node& models = *Gift().rewardFurnitureRoot;
    ASSERT_EQ(models.ChildCount(), 1u);
    EXPECT_EQ(models.Child(0)->Name(), ApplicationModel::furnitureList[piece]);
    EXPECT_EQ(models.Child(0)->Layer(), PageView3D::kLayer);
    EXPECT_TRUE(ButtonIn(shown, "FurnitureGiftPage", "videoBtn")["visible"]);
    EXPECT_NE(Gift().rewardFurnitureIdx, piece) << "the offer is another locked piece";
}

// A watched video stores the second piece when it is won: leaving before its box has opened
// keeps it. Closing switches the gift page's camera off and leaves no model behind.
TEST_F(FurniturePagesTest, TheSecondPieceIsKeptWhenTheVideoEndsEvenIfThePageIsLeftAtOnce) {
    OpenBook(500);
    Run("press obtainFurnitureBtn\nwait 1.6");
    const int offered = Gift().rewardFurnitureIdx;
    const Json pressed = Run("press videoBtn");
    EXPECT_FALSE(Gift().videoBtn->interactable);
    EXPECT_TRUE(Gift().closeBtn->interactable);
    EXPECT_EQ(EventNames(pressed), std::vector<std::string>{"game_video_button_click"});
    EXPECT_EQ(pressed["events"].back()["attrs"], (Json{{"name", "extra_furniture"}}));

    const Json won = Run("wait 1.1");
    const Json owned = Owned(won);
    ASSERT_EQ(owned.size(), 6u) << "stored as the video ends";
    EXPECT_EQ(owned[5], offered);
    EXPECT_EQ(won["store"]["userMoneyCount"], 350) << "the second piece is free";
    EXPECT_FALSE(Covered(offered));

    const Json left = Run("press closeBtn\nwait 2");
    EXPECT_EQ(left["ui"][0]["page"], "FurniturePage");
    EXPECT_EQ(Owned(left), owned);
    EXPECT_EQ(left["ui"][0]["texts"]["procressText"], "6/28");
    EXPECT_FALSE(Gift().giftCamera->ActiveSelf());
    EXPECT_EQ(Gift().rewardFurnitureRoot->ChildCount(), 0u);
}

TEST_F(FurniturePagesTest, AWatchedVideoOpensASecondBoxWithTheSecondPiece) {
    OpenBook(500);
    Run("press obtainFurnitureBtn");
    const rt::Vec3 firstBoxView = Gift().giftCamera->Position();
    Run("wait 1.6");
    const int offered = Gift().rewardFurnitureIdx;
    Run("press videoBtn\nwait 1.1");
    ASSERT_TRUE(Gift().giftBoxAnimator->IsPlaying());
    const rt::Vec3 secondBoxView = Gift().giftCamera->Position();
    EXPECT_NEAR(glm::distance(secondBoxView, firstBoxView), 0.0f, 1e-3f) << "the box framed shut both times";
    const Json second = Run("wait 1.6");
    EXPECT_EQ(second["ui"][0]["texts"]["nameText"], ApplicationModel::furnitureList[offered]);
    ASSERT_EQ(Gift().rewardFurnitureRoot->ChildCount(), 1u);
    EXPECT_EQ(Gift().rewardFurnitureRoot->Child(0)->Name(), ApplicationModel::furnitureList[offered]);
    EXPECT_FALSE(ButtonIn(second, "FurnitureGiftPage", "videoBtn")["visible"]) << "one video per purchase";
}

class GiftCloseTest : public FurniturePagesTest, public ::testing::WithParamInterface<const char*> {};

// The close button is there and works from the first frame to the last: during the box, during
// the reveal, with the offer, and during the second box.
TEST_P(GiftCloseTest, TheGiftPageCanBeClosedAtAnyMoment) {
    OpenBook(500);
    const Json open = Run(std::string("press obtainFurnitureBtn\n") + GetParam());
    const Json close = ButtonIn(open, "FurnitureGiftPage", "closeBtn");
    EXPECT_TRUE(close["visible"]);
    EXPECT_TRUE(close["interactable"]);
    const Json closed = Run("press closeBtn\nwait 2");
    EXPECT_EQ(closed["ui"][0]["page"], "FurniturePage");
    EXPECT_FALSE(Gift().giftCamera->ActiveSelf());
    EXPECT_FALSE(Gift().giftBoxRoot->ActiveSelf());
    EXPECT_EQ(Gift().rewardFurnitureRoot->ChildCount(), 0u);
    EXPECT_GE(Owned(closed).size(), 5u) << "the purchase stands";
}

INSTANTIATE_TEST_SUITE_P(Moments, GiftCloseTest,
                         ::testing::Values("frames 1", "wait 1.2", "wait 1.6",
                                           "wait 1.6\npress videoBtn\nwait 2"));

TEST_F(FurniturePagesTest, ClosingDuringTheBoxStillReportsTheSpendOnce) {
    OpenBook(500);
    const Json closed = Run("press obtainFurnitureBtn\npress closeBtn\nwait 2");
    EXPECT_EQ(EventNames(closed), (std::vector<std::string>{"game_random_furniture_click", "consume_coin"}));
}

TEST_F(FurniturePagesTest, WithTooFewCoinsTheBuyButtonIsCoveredAndTheVideoButtonPulses) {
    const Json open = OpenBook(100);
    EXPECT_TRUE(Book().obtainFurnitureCover->ActiveSelf());
    Run("frames 5");
    EXPECT_GT(Book().obtainMoneyVideoBtn->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(Book().obtainFurnitureBtn->LocalScale().x, 1.0f);
    const Json refused = Run("press obtainFurnitureBtn");
    EXPECT_EQ(refused["sounds"], Json::array({"button"}));
    EXPECT_EQ(refused["ui"][0]["page"], "FurniturePage");
    EXPECT_EQ(refused["store"]["userMoneyCount"], 100);
}

// 150 coins for a video, credited when the flight lands; the buttons take presses again as soon
// as the video is over, and the buy button is uncovered once the coins cover the price.
TEST_F(FurniturePagesTest, AVideoGrantsCoinsWhenTheirFlightLands) {
    OpenBook(100);
    const Json pressed = Run("press obtainMoneyVideoBtn");
    EXPECT_FALSE(ButtonIn(pressed, "FurniturePage", "obtainMoneyVideoBtn")["interactable"]);
    EXPECT_FALSE(ButtonIn(pressed, "FurniturePage", "obtainFurnitureBtn")["interactable"]);
    EXPECT_EQ(EventNames(pressed), std::vector<std::string>{"game_video_button_click"});

    const Json flying = Run("wait 1.1");
    EXPECT_TRUE(ButtonIn(flying, "FurniturePage", "obtainMoneyVideoBtn")["interactable"]);
    EXPECT_EQ(flying["store"]["userMoneyCount"], 100) << "not before the coins land";
    EXPECT_TRUE(Book().obtainFurnitureCover->ActiveSelf());

    const Json landed = Run("wait 2");
    EXPECT_EQ(landed["store"]["userMoneyCount"], 250);
    EXPECT_EQ(EventNames(landed), std::vector<std::string>{"obtain_coin"});
    EXPECT_EQ(landed["events"].back()["attrs"], (Json{{"coin_num", 150}, {"product_type", "extra_coin"}}));
    EXPECT_EQ(landed["ui"][0]["texts"]["titleMoneyText"], "250");
    EXPECT_FALSE(Book().obtainFurnitureCover->ActiveSelf());
}

TEST_F(FurniturePagesTest, WithEveryPieceOwnedTheButtonsRestAndNothingIsAsked) {
    const Json open =
        Run("set userMoneyCount 5000\nset userUnlockFurnitureList "
            "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27]\nstart\npress "
            "FurnitureBtn\nwait 0.6");
    EXPECT_EQ(open["ui"][0]["texts"]["procressText"], "28/28");
    EXPECT_FALSE(ButtonIn(open, "FurniturePage", "obtainFurnitureBtn")["interactable"]);
    EXPECT_FALSE(ButtonIn(open, "FurniturePage", "obtainMoneyVideoBtn")["interactable"]);
    for (const Json& e : open["events"]) EXPECT_NE(e["name"], "ad_usage") << "no readiness query";
    EXPECT_FLOAT_EQ(Book().obtainFurnitureBtn->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(Book().obtainMoneyVideoBtn->LocalScale().x, 1.0f);
    EXPECT_FALSE(Gift().SetRewardFurnitureIdx());
    Gift().Open();
    EXPECT_FALSE(Gift().IsOpen());
}

TEST_F(FurniturePagesTest, AnUnlockWhileTheBookIsClosedUncoversThePicture) {
    Run("start\nframes 2");
    ApplicationModel::UnLockFurniture(9);
    EXPECT_FALSE(Covered(9));
    const Json open = Run("press FurnitureBtn\nwait 0.6");
    EXPECT_EQ(open["ui"][0]["texts"]["procressText"], "5/28");
}

// The one locked piece is sold without a video offer, and no readiness is asked for it.
TEST_F(FurniturePagesTest, TheLastLockedPieceIsSoldWithoutAnOffer) {
    const Json open =
        Run("set userMoneyCount 5000\nset userUnlockFurnitureList "
            "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26]\nstart\npress "
            "FurnitureBtn\nwait 0.6\npress obtainFurnitureBtn\nwait 1.6");
    EXPECT_EQ(Owned(open).back(), 27);
    EXPECT_FALSE(ButtonIn(open, "FurnitureGiftPage", "videoBtn")["visible"]);
    for (const Json& e : open["events"])
        if (e["name"] == "ad_usage") {
            EXPECT_NE(e["attrs"]["position"], "extra_furniture");
        }
    EXPECT_EQ(PageIn(open, "FurniturePage")["texts"]["procressText"], "28/28");
    EXPECT_FALSE(ButtonIn(open, "FurniturePage", "obtainFurnitureBtn")["interactable"]);
}

// ---- sliding ----

struct SlideCase {
    const char* name;
    float y;      // on the header or in the list
    float dx;     // canvas units, to the right
    float heldX;  // where the board is while the finger holds
};

class BookSlideTest : public FurniturePagesTest, public ::testing::WithParamInterface<SlideCase> {};

// A slide of less than 50 leaves the board, one of 50 to 150 moves it with the finger and it
// bounces back on release, on the header and across the list alike.
TEST_P(BookSlideTest, ShortSlidesFollowTheFingerAndBounceBack) {
    const SlideCase& c = GetParam();
    OpenBook(0);
    Run(Horizontal(200.0f, c.y, c.dx));
    EXPECT_NEAR(BoardX(), c.heldX, 0.05f);
    Run("pointer up\nwait 0.5");
    EXPECT_NEAR(BoardX(), 0.0f, 1e-3f);
    EXPECT_TRUE(Book().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Slides, BookSlideTest,
                         ::testing::Values(SlideCase{"FortyOnTheHeaderStays", kHeaderY, 40.0f, 0.0f},
                                           SlideCase{"HundredOnTheHeaderFollows", kHeaderY, 100.0f, 100.0f},
                                           SlideCase{"ToTheLeftStays", kHeaderY, -120.0f, 0.0f},
                                           SlideCase{"HundredAcrossTheListFollows", kListY, 100.0f, 100.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FurniturePagesTest, ASlidePastOneFiftyClosesTheBookWithoutWaitingForRelease) {
    OpenBook(0);
    Run(Horizontal(200.0f, kListY, 160.0f));
    EXPECT_FALSE(Book().enableDrag);
    const Json out = Run("wait 0.6");
    EXPECT_FALSE(Book().IsOpen());
    EXPECT_EQ(out["level"]["lockCnt"], 0);
    EXPECT_EQ(out["ui"].size(), 1u);
    Run("pointer up");
}

// A drag that starts on the dim beside the board slides the board out when it ends.
TEST_F(FurniturePagesTest, ADragBesideTheBoardClosesTheBookAtItsEnd) {
    OpenBook(0);
    Run("pointer down 300 1265\npointer move 320 1265\npointer move 340 1265");
    EXPECT_NEAR(BoardX(), 0.0f, 1e-3f) << "the dim's drag does not move the board";
    const Json out = Run("pointer up\nwait 0.6");
    EXPECT_FALSE(Book().IsOpen());
    EXPECT_EQ(out["level"]["lockCnt"], 0);
    const Json again = Run("press FurnitureBtn\nwait 0.6\ndrag 300 1265 260 1265 4\nwait 0.6");
    EXPECT_FALSE(Book().IsOpen()) << "to either side";
    EXPECT_EQ(again["level"]["lockCnt"], 0);
}

// A drag along the list scrolls it, and the list glides on after the release.
TEST_F(FurniturePagesTest, TheListScrollsAndGlidesOn) {
    OpenBook(0);
    const rt::Node& list = *Book().furnitureContent;
    const float top = list.LocalPosition().y;
    Run("pointer down 360 300\npointer move 360 400\npointer move 360 500\npointer move 360 600");
    const float dragged = list.LocalPosition().y;
    EXPECT_NEAR(dragged - top, 300.0f / kPixelsPerUnit, 1.0f);
    EXPECT_NEAR(BoardX(), 0.0f, 1e-3f) << "the board stays";
    Run("pointer up\nframes 3");
    EXPECT_GT(list.LocalPosition().y, dragged + 10.0f) << "inertia";
}

// ---- without videos ----

class BookWithoutAdsTest : public FurniturePagesTest {
protected:
    BookWithoutAdsTest() : FurniturePagesTest(WithAds(AdFill::None)) {}
};

// The video button keeps its loading badge however long the book stays open and pressing it only
// clicks; buying still opens the gift page, which offers no video and closes.
TEST_F(BookWithoutAdsTest, VideoButtonsKeepTheirBadgeAndBuyingStillWorks) {
    OpenBook(500);
    EXPECT_TRUE(Book().obtainMoneyVideoBtnLoadReward->ActiveSelf());
    const Json pressed = Run("wait 2\npress obtainMoneyVideoBtn\nwait 2");
    EXPECT_TRUE(Book().obtainMoneyVideoBtnLoadReward->ActiveSelf());
    EXPECT_EQ(pressed["sounds"], Json::array({"button"}));
    EXPECT_TRUE(EventNames(pressed).empty());
    EXPECT_EQ(pressed["store"]["userMoneyCount"], 500);

    const Json gift = Run("press obtainFurnitureBtn\nwait 1.6");
    EXPECT_EQ(Owned(gift).size(), 5u);
    EXPECT_FALSE(ButtonIn(gift, "FurnitureGiftPage", "videoBtn")["visible"]);
    const Json back = Run("press closeBtn\nwait 0.2\npress CloseBtn\nwait 0.6");
    EXPECT_FALSE(Book().IsOpen());
    EXPECT_EQ(back["level"]["lockCnt"], 0);
}

class BookLoadingAdsTest : public FurniturePagesTest {
protected:
    BookLoadingAdsTest() : FurniturePagesTest(WithAds(AdFill::Loading)) {}
};

// The badge shows until the video has loaded (3 s after the start of the run; the book opens
// at 2.2 s), found by the silent polls.
TEST_F(BookLoadingAdsTest, TheBadgeGoesOnceAVideoIsReady) {
    const Json open = OpenBook(0);
    EXPECT_TRUE(Book().obtainMoneyVideoBtnLoadReward->ActiveSelf());
    const Json waiting = Run("wait 0.5");
    EXPECT_TRUE(Book().obtainMoneyVideoBtnLoadReward->ActiveSelf());
    EXPECT_TRUE(waiting["events"].empty()) << "polls are silent";
    Run("wait 1");
    EXPECT_FALSE(Book().obtainMoneyVideoBtnLoadReward->ActiveSelf());
    EXPECT_TRUE(Book().videoLoadRewardReady);
}

class SkippedVideoTest : public FurniturePagesTest {
protected:
    SkippedVideoTest() : FurniturePagesTest(WithAds(AdFill::Ready, RewardOutcome::Skipped)) {}
};

TEST_F(SkippedVideoTest, ASkippedVideoKeepsTheFirstPieceAndThePageClosable) {
    OpenBook(500);
    Run("press obtainFurnitureBtn\nwait 1.6");
    const Json skipped = Run("press videoBtn\nwait 1.5");
    EXPECT_EQ(Owned(skipped).size(), 5u);
    EXPECT_FALSE(ButtonIn(skipped, "FurnitureGiftPage", "videoBtn")["interactable"]);
    EXPECT_TRUE(ButtonIn(skipped, "FurnitureGiftPage", "closeBtn")["interactable"]);
    Run("press closeBtn");
    EXPECT_FALSE(Gift().IsOpen());
}

TEST_F(SkippedVideoTest, ASkippedVideoInTheBookGivesNoCoinsAndFreesTheButtons) {
    OpenBook(100);
    const Json skipped = Run("press obtainMoneyVideoBtn\nwait 1.5\nwait 2");
    EXPECT_EQ(skipped["store"]["userMoneyCount"], 100);
    EXPECT_TRUE(ButtonIn(skipped, "FurniturePage", "obtainMoneyVideoBtn")["interactable"]);
    EXPECT_TRUE(ButtonIn(skipped, "FurniturePage", "obtainFurnitureBtn")["interactable"]);
    EXPECT_EQ(EventNames(skipped), std::vector<std::string>{"game_video_button_click"})
        << "no coins reported";
}

// ---- the list's layout ----

struct CountCase {
    int count;
    int blocks;
};

class BookLayoutTest : public FurniturePagesTest, public ::testing::WithParamInterface<CountCase> {
protected:
    void TearDown() override { ApplicationModel::furnitureList = catalogue_; }
    std::vector<std::string> catalogue_;
};

// The content holds exactly the blocks the pieces fill, with a gap between two blocks; the last
// cell ends inside it. Small cells that are not square still line up: the line of three sits one
// gap below the first line, whose stacked cells fill the big cell's height.
TEST_P(BookLayoutTest, TheContentHoldsTheBlocksThePiecesFill) {
    const CountCase& c = GetParam();
    Run("start\nframes 2");
    catalogue_ = ApplicationModel::furnitureList;
    ApplicationModel::furnitureList.resize(static_cast<std::size_t>(c.count));
    FurniturePage& book = Book();
    book.littleFurnitureSize = {280.0f, 200.0f};
    book.bigFurnitureSize = {584.0f, 424.0f};
    book.InitFunitureImage();

    const float T0 = book.baseTopDistance, g = book.bigDistance;
    const float H = 2.0f * 424.0f + 3.0f * g + 2.0f * 200.0f;
    EXPECT_FLOAT_EQ(book.fourLineHeight, H);
    EXPECT_FLOAT_EQ(book.littleDistance1, 24.0f);
    const float height = book.furnitureContent->GetComponent<rt::RectTransform>()->Height();
    EXPECT_FLOAT_EQ(height, T0 + H * static_cast<float>(c.blocks) + g * static_cast<float>(c.blocks - 1));
    ASSERT_EQ(book.furnitureImgList.size(), static_cast<std::size_t>(c.count));

    float lowest = 0.0f;
    for (int i = 0; i < c.count; ++i) {
        rt::Vec3 centre;
        const rt::Vec2 size = book.getFurnitureSizeByIndex(i, centre);
        lowest = std::max(lowest, -centre.y + size.y * 0.5f);
        const auto* rect =
            book.furnitureImgList[static_cast<std::size_t>(i)]->GetNode().GetComponent<rt::RectTransform>();
        EXPECT_EQ(rect->AnchoredPosition(), rt::Vec2(centre)) << i;
        EXPECT_EQ(rect->Size(), size) << i;
    }
    EXPECT_LE(lowest, height + 1e-3f);
    EXPECT_GT(lowest, height - H - g) << "no empty block at the end";

    rt::Vec3 big, stackedTop, stackedBottom, lineTwo;
    book.getFurnitureSizeByIndex(0, big);
    book.getFurnitureSizeByIndex(1, stackedTop);
    book.getFurnitureSizeByIndex(2, stackedBottom);
    book.getFurnitureSizeByIndex(3, lineTwo);
    EXPECT_FLOAT_EQ(-big.y, T0 + 212.0f);
    EXPECT_FLOAT_EQ(-stackedTop.y, T0 + 100.0f);
    EXPECT_FLOAT_EQ(-stackedBottom.y, T0 + 424.0f - 100.0f);
    EXPECT_FLOAT_EQ(-lineTwo.y, T0 + 424.0f + g + 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Counts, BookLayoutTest,
                         ::testing::Values(CountCase{1, 1}, CountCase{11, 1}, CountCase{12, 1},
                                           CountCase{13, 2}, CountCase{24, 2}, CountCase{25, 3}),
                         [](const auto& param) { return "Pieces" + std::to_string(param.param.count); });

// Piece 12 opens the second block with its big cell at the top left.
TEST_F(FurniturePagesTest, PieceTwelveIsTheBigCellAtTheTopOfTheSecondBlock) {
    Run("start\nframes 2");
    FurniturePage& book = Book();
    rt::Vec3 first, twelfth;
    EXPECT_EQ(book.getFurnitureSizeByIndex(12, twelfth), book.bigFurnitureSize);
    book.getFurnitureSizeByIndex(0, first);
    EXPECT_FLOAT_EQ(twelfth.x, first.x);
    EXPECT_FLOAT_EQ(twelfth.y - first.y, -(book.fourLineHeight + book.bigDistance));
}

}  // namespace
