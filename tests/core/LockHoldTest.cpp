// Holds of the input lock: released once however what took them ends.
#include <memory>

#include "CoreFixture.h"
#include "core/HoldModel.h"
#include "core/LockHold.h"
#include "pages/FurniturePage.h"
#include "pages/GamePage.h"
#include "pages/PageManager.h"
#include "pages/SettingPage.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace {

TEST(LockHoldTest, RaisesOnceAndLowersOnceWhereverItMoves) {
    LevelModel level;
    LockHold first(level);
    LockHold second(level);
    EXPECT_EQ(level.LockCnt(), 2);
    LockHold moved = std::move(first);
    EXPECT_FALSE(first.Holds());
    first.Release();  // moved from: nothing to release
    EXPECT_EQ(level.LockCnt(), 2);
    moved = std::move(second);  // the hold it had is let go
    EXPECT_EQ(level.LockCnt(), 1);
    EXPECT_EQ(level.LiveHolds(), 1);
    moved.Release();
    moved.Release();
    EXPECT_EQ(level.LockCnt(), 0);
    { LockHold scoped(level); }
    EXPECT_EQ(level.LockCnt(), 0);
    EXPECT_EQ(level.LiveHolds(), 0);
}

TEST(LockHoldTest, AHoldOutlivingItsLevelLowersNoOtherLevel) {
    auto earlier = std::make_unique<LevelModel>();
    LockHold hold(*earlier);
    earlier.reset();
    EXPECT_FALSE(hold.Holds());
    auto next = std::make_unique<LevelModel>();
    hold.Release();
    EXPECT_EQ(next->LockCnt(), 0);
}

class LockHoldGameTest : public CoreFixture {
protected:
    void Play(const Board& board) { PlayPastTheTutorial(board); }
    GamePage& Hud() { return *PageManager::Instance->gamePage; }
};

TEST_F(LockHoldGameTest, AKilledTweenLetsGoOfItsHoldWithoutItsCallback) {
    Play({{1, 1, -1, -1}});
    rt::Node& node = PieceAt(0, 0)->GetNode();
    for (bool complete : {true, false}) {
        SCOPED_TRACE(complete);
        bool done = false;
        rt::TweenHandle tween = rt::tween::Scale(node, 1.0f, 0.2f);
        auto hold = std::make_shared<LockHold>(Game().HoldInput());
        WhenComplete(*tween, [&done, hold] { done = hold->Holds(); });
        hold.reset();
        EXPECT_EQ(Game().LockCnt(), 1);
        if (complete)
            Step(7);
        else
            tween->Kill();
        EXPECT_EQ(done, complete);
        EXPECT_EQ(Game().LockCnt(), 0);
        EXPECT_FALSE(Game().IsAnimating());
    }
}

// A reset stopped halfway, its page's object deactivated, leaves nothing held: the rollback in
// flight ends and lets go, the reset's own hold goes with its routine.
TEST_F(LockHoldGameTest, ResetStoppedHalfwayLeavesTheLockAtZero) {
    Play({{1, 1, 1, 1}});
    FlipAndSettle(0, 0, GAMEDIRECT::RIGHT);
    FlipAndSettle(0, 3, GAMEDIRECT::LEFT);
    FlipAndSettle(0, 1, GAMEDIRECT::RIGHT);
    Hud().OnResetBtnClick();
    Step(14);  // the first rollback is done, the second under way
    ASSERT_EQ(Level().UnDoFurnitureList().size(), 2u);
    ASSERT_GT(Game().LockCnt(), 1);

    Hud().GetNode().SetActive(false);
    Step(10);
    EXPECT_EQ(Game().LockCnt(), 0);
    EXPECT_FALSE(Game().IsAnimating());
    EXPECT_EQ(Level().UnDoFurnitureList().size(), 1u);
    EXPECT_EQ(CountEvents("game_reset_button_click"), 0);
    Game().TouchBegin(ScreenOf(PieceAt(0, 0)));
    EXPECT_TRUE(HoldModel::Instance().isHold);
}

// The settings page opened in one level and closed in the next lowers only the lock it raised.
TEST_F(LockHoldGameTest, AHoldOfTheLastLevelLeavesTheNextLevelsLockAlone) {
    Play({{0, 0, -1, -1}});
    PageManager& pages = *PageManager::Instance;
    Hud().OnSettingBtnClick();
    ASSERT_EQ(Game().LockCnt(), 1);
    Game().StartGame();
    EXPECT_EQ(Game().LockCnt(), 2);  // the two covers of the new level dropping
    Settle();
    pages.settingPage->Close();
    EXPECT_EQ(Game().LockCnt(), 0);
    EXPECT_FALSE(Game().IsAnimating());
}

TEST_F(LockHoldGameTest, HudButtonsOpenThePagesOverTheBoardOnlyAtRestAndThoseHoldTheLock) {
    UseNormalLevels({{{0, 0, 1, -1}}});
    LoadGame();
    PageManager& pages = *PageManager::Instance;
    ASSERT_GT(Game().LockCnt(), 0);  // the covers are still dropping
    Hud().OnSettingBtnClick();
    Hud().OnFurnitureBtnClick();
    EXPECT_FALSE(pages.settingPage->IsOpen());
    EXPECT_FALSE(pages.furniturePage->IsOpen());
    EXPECT_EQ(CountSounds("button"), 1);  // the book's button clicks even when refused
    Settle();

    Hud().OnSettingBtnClick();
    EXPECT_EQ(CountSounds("button"), 2);
    ASSERT_TRUE(pages.settingPage->IsOpen());
    EXPECT_EQ(Game().LockCnt(), 1);
    Game().TouchBegin(ScreenOf(PieceAt(0, 2)));
    EXPECT_FALSE(HoldModel::Instance().isHold);
    Hud().OnFurnitureBtnClick();  // refused while the settings cover the board
    EXPECT_FALSE(pages.furniturePage->IsOpen());
    pages.settingPage->Close();
    EXPECT_EQ(Game().LockCnt(), 1) << "until the panel has slid out";
    Step(15);
    EXPECT_EQ(Game().LockCnt(), 0);

    Hud().OnFurnitureBtnClick();
    EXPECT_TRUE(pages.furniturePage->IsOpen());
    EXPECT_EQ(Game().LockCnt(), 1);
    pages.furniturePage->Close();
    EXPECT_EQ(Game().LockCnt(), 0);
}

}  // namespace
