/*
 * Follows a won level from its last flip to the page that comes after it. The shared fixture
 * starts a chosen level on a two-move board and solves it. One test then steps through the
 * landing, the truck, the three door taps and the drive-off at exact frames. The other calls
 * GamePassOption directly and checks, case by case, which page opens and how progress, keys and
 * the gift countdown change. Saved progress has to be set before the game loads, since it decides
 * which level starts.
 */
#include "CoreFixture.h"
#include "core/HoldModel.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/GamePage.h"
#include "pages/GamePassPage.h"
#include "pages/GameSurpriseGiftPage.h"
#include "pages/PageManager.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "scene/CarController.h"

namespace {

// Cover, cover, furniture: the furniture onto the middle cover, then the first cover onto it.
const Board kTwoMoves{{0, 0, 1, -1}};

GamePage& Hud() {
    return *PageManager::Instance->gamePage;
}

class CompletionFixture : public CoreFixture {
protected:
    // Plays level `lvId` (normal, or bonus level 1) of kTwoMoves.
    void StartLevel(int lvId, bool bonus = false) {
        UseNormalLevels(std::vector<Board>(static_cast<std::size_t>(lvId), kTwoMoves));
        UseBonusLevels({kTwoMoves});
        UserDataModel* user = UserDataModel::Instance();
        // With six normal levels passed, the type of the last pass decides what comes next: NORMAL
        // leads to bonus level 1, BONUS to normal level 7.
        user->SetNormalPassLevel(bonus ? 6 : lvId - 1);
        user->SetLastPassLevelType(bonus ? LEVELTYPE::NORMAL : LEVELTYPE::BONUS);
        LoadGame();
        Settle();
    }
    // Returns while the winning flip is still in the air, because PassGame is already true when
    // the flip starts; callers run the frames until it lands. A failed assertion here leaves this
    // helper but not the calling test.
    void Solve() {
        FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
        SlideToward(PieceAt(0, 0), GAMEDIRECT::RIGHT);
        ASSERT_TRUE(Game().PassGame());
    }
    // Each open page adds its name and a space, so comparing the whole string with one name also
    // proves that the other two are closed.
    std::string OpenPages() const {
        const PageManager& pages = *PageManager::Instance;
        std::string open;
        if (pages.gamePassPage->IsOpen()) open += "GamePassPage ";
        if (pages.keyRewardPage->IsOpen()) open += "GameKeyRewardPage ";
        if (pages.surpriseGiftPage->IsOpen()) open += "GameSurpriseGiftPage ";
        return open;
    }
};

}  // namespace

// From the winning flip to GamePassOption, frame by frame.
TEST_F(CompletionFixture, CompletionTimeline) {
    StartLevel(6);
    const float startTime = Level().StartGameTime();
    Solve();
    CarController* car = Level().Car();
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(car->GetNode().ActiveSelf());
    // The flip still holds the input lock, so touching a piece must not start a hold.
    Game().TouchBegin(ScreenOf(PieceAt(0, 1)));
    EXPECT_FALSE(HoldModel::Instance().isHold);

    Step(9);  // the winning flip lands: the pile is regrouped and the truck comes
    EXPECT_TRUE(car->GetNode().ActiveSelf());
    const auto& pieces = Level().FurnitureList();
    rt::Node* pile = pieces.front()->GetNode().Parent();
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(pile->Parent(), Game().gameUI.furnitureRoot);
    // During play a moved piece hangs under the one it landed on. Here that nesting is flattened:
    // the pieces become siblings under one pile node, numbered from 0 at the bottom.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i]->GetNode().Parent(), pile);
        EXPECT_EQ(pieces[i]->order, static_cast<int>(i));
        if (i > 0) {
            EXPECT_LE(pieces[i - 1]->GetNode().Position().y, pieces[i]->GetNode().Position().y);
        }
    }
    EXPECT_EQ(pieces.front(), PieceAt(0, 1));  // the pile's base is lowest

    ASSERT_TRUE(app->RunUntil([] { return Hud().passGameButton->ActiveSelf(); }, 5.0));
    // The pile now hangs under the truck, so it moves along when the truck drives off.
    EXPECT_TRUE(pile->IsDescendantOf(&car->GetNode()));
    rt::Image* clunk = Game().gameUI.gameClunk;
    EXPECT_FALSE(clunk->GetNode().ActiveSelf());

    Game().CloseCarDoor();
    EXPECT_EQ(car->takeStep, 1);
    Step(6);  // 0.2 s: the door shuts and the caption pops up
    EXPECT_TRUE(clunk->GetNode().ActiveSelf());
    const rt::Vec3 at = clunk->GetNode().LocalPosition();
    // The caption has no fixed spot, so just the range is checked.
    EXPECT_TRUE(at.x >= -100.0f && at.x <= 100.0f && at.y >= -100.0f && at.y < 300.0f) << at.x << "," << at.y;
    EXPECT_NEAR(clunk->GetNode().LocalScale().x, 0.8f, 1e-5f);
    Step(6);
    EXPECT_GT(clunk->GetNode().LocalScale().x, 1.19f);
    EXPECT_NEAR(clunk->Alpha(), 1.0f, 1e-4f);
    // 6 + 21 = 27 frames at 30 fps make the 0.9 s.
    Step(21);  // 0.9 s after it appeared: faded out and hidden
    EXPECT_FALSE(clunk->GetNode().ActiveSelf());
    EXPECT_NEAR(clunk->Alpha(), 0.0f, 1e-4f);

    // Taps count at once, with no frame needed between them, and the count stops at 3.
    Game().CloseCarDoor();
    Game().CloseCarDoor();
    EXPECT_EQ(car->takeStep, 3);
    Game().CloseCarDoor();  // a fourth tap changes nothing
    EXPECT_EQ(car->takeStep, 3);
    // One frame short of the end: 77 + 1 = 78 frames make 2.6 s. Until then no page is open and no
    // finish event has been sent.
    Step(77);
    EXPECT_EQ(CountSounds("close"), 3);
    EXPECT_EQ(OpenPages(), "");
    EXPECT_EQ(CountEvents("game_finish"), 0);
    Step();  // 2.6 s after the third tap the truck has driven off
    EXPECT_EQ(OpenPages(), "GamePassPage ");
    EXPECT_EQ(UserDataModel::Instance()->NormalPassLevel(), 6);
    EXPECT_EQ(UserDataModel::Instance()->LastPassLevelType(), LEVELTYPE::NORMAL);
    // A normal pass takes one off the countdown.
    EXPECT_EQ(ApplicationModel::showSurpriseGiftLastPassLevelCnt, 3);

    ASSERT_EQ(CountEvents("game_finish"), 1);
    for (const AnalyticsEvent& e : Events()) {
        if (e.name != "game_finish") continue;
        EXPECT_EQ(TextAttribute(e, "stage"), "6");
        EXPECT_EQ(TextAttribute(e, "type"), "normal");
        ASSERT_EQ(e.attrs->size(), 3u);
        EXPECT_EQ(e.attrs->at(2).first, "time");
        const double time = std::get<double>(e.attrs->at(2).second);
        // The event was sent in the frame just run, so the scene's clock still shows the moment at
        // which the level's time was taken.
        EXPECT_NEAR(time, app->ActiveScene()->TimeSinceLoad() - startTime, 1e-4);
    }
}

namespace {

// Keys, countdown and fill describe the state before the pass; the fields ending in After hold
// what it leaves behind. On level 7 the collected key is added to keysHeld, so 2 becomes 3.
struct PassCase {
    const char* name;
    int lvId;  // 7 hides a key on the furniture piece, which the first move collects
    bool bonus;
    int keysHeld;
    int countdown;
    AdFill fill;
    std::string page;
    int countdownAfter;
    int keysAfter;
};

class PageChoice : public CompletionFixture, public ::testing::WithParamInterface<PassCase> {};

}  // namespace

TEST_P(PageChoice, GamePassOptionBooksThePassAndOpensOnePage) {
    const PassCase& c = GetParam();
    adOptions.fill = c.fill;
    UserDataModel::Instance()->SetKeyCount(c.keysHeld);
    StartLevel(c.lvId, c.bonus);
    // Written after loading, so that the pass starts from exactly this value.
    ApplicationModel::showSurpriseGiftLastPassLevelCnt = c.countdown;
    UserDataModel* user = UserDataModel::Instance();
    const int normalPassed = user->NormalPassLevel();
    const int bonusPassed = user->BonusPassLevel();
    Solve();
    Settle();

    // Called directly, without the door taps, so the choice of page is tested apart from the
    // truck's timing.
    Game().GamePassOption();
    EXPECT_EQ(OpenPages(), c.page + " ");
    EXPECT_EQ(ApplicationModel::showSurpriseGiftLastPassLevelCnt, c.countdownAfter);
    EXPECT_EQ(user->KeyCount(), c.keysAfter);
    EXPECT_EQ(user->LastPassLevelType(), c.bonus ? LEVELTYPE::BONUS : LEVELTYPE::NORMAL);
    EXPECT_EQ(user->NormalPassLevel(), c.bonus ? normalPassed : normalPassed + 1);
    // The stored bonus count may start below 0; the first bonus pass then still gives 1, as
    // max(-1, 0) + 1 does.
    EXPECT_EQ(user->BonusPassLevel(), c.bonus ? std::max(bonusPassed, 0) + 1 : bonusPassed);
    EXPECT_EQ(CountEvents("game_finish"), 1);
}

// The cases fix the order of precedence. A bonus level goes to GamePassPage and leaves the
// countdown alone. On a normal level three keys win over a gift that is due: 2 + 1 keys and a
// countdown going from 1 to 0 open GameKeyRewardPage even with a video ready. A due gift without a
// video falls back to GamePassPage.
INSTANTIATE_TEST_SUITE_P(
    Passes, PageChoice,
    ::testing::Values(
        PassCase{"KeyRewardWithThreeKeys", 7, false, 2, 4, AdFill::None, "GameKeyRewardPage", 3, 3},
        PassCase{"KeyRewardBeforeSurpriseGift", 7, false, 2, 1, AdFill::Ready, "GameKeyRewardPage", 0, 3},
        PassCase{"SurpriseGiftWhenDueAndVideoReady", 6, false, 0, 1, AdFill::Ready, "GameSurpriseGiftPage", 0,
                 0},
        PassCase{"LevelCompleteWhenNoVideo", 6, false, 0, 1, AdFill::None, "GamePassPage", 0, 0},
        PassCase{"CountdownFallsBelowZero", 6, false, 1, 0, AdFill::None, "GamePassPage", -1, 1},
        PassCase{"LevelCompleteBeforeCountdown", 6, false, 0, 2, AdFill::Ready, "GamePassPage", 1, 0},
        PassCase{"BonusLevelAlwaysLevelComplete", 1, true, 2, 1, AdFill::Ready, "GamePassPage", 1, 2}),
    [](const ::testing::TestParamInfo<PassCase>& p) { return std::string(p.param.name); });
