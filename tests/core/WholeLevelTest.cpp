/*
 * Plays one three-piece level through its hint, an undo, a reset and the winning stack, then
 * through the pass page into the level after it. PlayerSlide feeds raw pointer input, while the
 * page's buttons are called directly. The steps share one running game, so their order matters:
 * each Settle lets the last action finish before the checks read the board.
 */
#include "CoreFixture.h"
#include "core/GameLearnController.h"
#include "pages/GamePage.h"
#include "pages/GamePassPage.h"
#include "pages/PageManager.h"
#include "progress/UserDataModel.h"
#include "runtime/Graphic.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/ui/UIAnimation.h"
#include "scene/CarController.h"

namespace {

class PlayerFixture : public CoreFixture {
protected:
    // A finger on the piece, slid 80 pixels, and lifted: one frame each.
    void PlayerSlide(const FurnitureController* piece, const rt::Vec2& delta) {
        // Taken once, before the press, so the move and the lift aim at one fixed point even if
        // the piece has followed the finger meanwhile.
        const rt::Vec2 at(ScreenOf(piece));
        rt::Input::FeedPointerDown(at);
        Step();
        rt::Input::FeedPointerMove(at + delta);
        Step();
        rt::Input::FeedPointerUp(at + delta);
        Step();
    }
};

}  // namespace

// Level 2 played like a player, with the pointer, from its start to the next level.
TEST_F(PlayerFixture, WholeTutorialLevelFromStartToTheNextLevel) {
    // With one level passed, the middle entry is played; the last has two pieces, which tells the
    // next level apart at the end.
    UseNormalLevels({{{0, 0, -1, -1}}, {{0, 0, 1, -1}}, {{0, 0, -1, -1}}});
    SetNormalPassed(1);
    LoadGame();
    Settle();
    GamePage& hud = *PageManager::Instance->gamePage;
    GameLearnController& learn = *Game().gameLearn;
    FurnitureController* first = PieceAt(0, 0);
    FurnitureController* middle = PieceAt(0, 1);
    FurnitureController* furniture = PieceAt(0, 2);
    EXPECT_EQ(hud.levelText->text, "STAGE\n2");
    ASSERT_EQ(learn.shownStart, furniture);
    ASSERT_EQ(learn.shownEnd, middle);

    PlayerSlide(furniture, {-80.0f, 0.0f});
    Settle();
    ASSERT_TRUE(furniture->currentRowCol.Equals(middle->initRowCol));
    EXPECT_EQ(learn.shownStart, first);

    hud.OnUNDOBtnClick();
    Settle();
    EXPECT_TRUE(furniture->currentRowCol.Equals(furniture->initRowCol));

    PlayerSlide(furniture, {-80.0f, 0.0f});
    Settle();
    hud.OnResetBtnClick();
    Settle();
    EXPECT_TRUE(Level().UnDoFurnitureList().empty());
    EXPECT_EQ(CountEvents("game_reset_button_click"), 1);

    PlayerSlide(furniture, {-80.0f, 0.0f});
    Settle();
    // After the repeated slide the hint starts at the first piece, as checked above, so this one
    // goes right.
    PlayerSlide(learn.shownStart, {80.0f, 0.0f});  // the hint's cover onto the stack wins
    ASSERT_TRUE(Game().PassGame());
    EXPECT_FALSE(learn.IsPlaying());

    ASSERT_TRUE(app->RunUntil([&] { return hud.passGameButton->ActiveSelf(); }, 5.0));
    // Four taps go in but takeStep must read 3, so a surplus tap must not count.
    for (int tap = 0; tap < 4; ++tap) {
        hud.OnPassGameBtnClick();
        Step(3);
    }
    EXPECT_EQ(Level().Car()->takeStep, 3);
    ASSERT_TRUE(app->RunUntil([] { return PageManager::Instance->gamePassPage->IsOpen(); }, 3.0));
    EXPECT_EQ(UserDataModel::Instance()->NormalPassLevel(), 2);
    EXPECT_EQ(CountEvents("game_finish"), 1);

    PageManager::Instance->gamePassPage->Close();
    Settle();
    EXPECT_EQ(Level().LvId(), 3);
    EXPECT_EQ(Level().FurnitureList().size(), 2u);
    EXPECT_EQ(Game().gameUI.carRoot->ChildCount(), 1u);  // only the new truck
    EXPECT_EQ(CountEvents("game_start"), 2);
}
