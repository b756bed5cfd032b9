// A level started while the last one still moves: whatever that level had running (a finger on a
// stack, a flip in the air, a reset, the interstitial break, the pass move, the truck) stops first,
// and the new level is laid out once, on its own board, with its own lock.
#include "CoreFixture.h"
#include "core/HoldModel.h"
#include "pages/GamePage.h"
#include "pages/PageManager.h"
#include "runtime/Node.h"
#include "scene/CarController.h"
#include "scene/SceneCameraRoot.h"

namespace {

// Cover, cover, furniture: the furniture onto the middle cover, then the first cover onto it.
const Board kTwoMoves{{0, 0, 1, -1}};

GamePage& Hud() {
    return *PageManager::Instance->gamePage;
}

class LevelRestart : public CoreFixture {
protected:
    // Normal levels of kTwoMoves from level `lvId` on.
    void PlayFrom(int lvId) {
        UseNormalLevels(std::vector<Board>(static_cast<std::size_t>(lvId) + 3, kTwoMoves));
        SetNormalPassed(lvId - 1);
        LoadGame();
        Settle();
    }

    // The next level comes up as if nothing had run before it: laid out once, at rest, its pieces
    // on their cells, the camera rig and the board where a level starts, one truck.
    void ExpectFreshLevel(int lvId) {
        Settle();
        Step(90);  // whatever the last level left running would show by now
        ASSERT_EQ(Level().LvId(), lvId);
        EXPECT_EQ(Game().LockCnt(), 0);
        EXPECT_FALSE(Game().IsAnimating());
        EXPECT_FALSE(Game().PassGame());
        EXPECT_TRUE(Level().UnDoFurnitureList().empty());
        EXPECT_FALSE(HoldModel::Instance().isHold);
        ASSERT_EQ(Level().FurnitureList().size(), 3u);
        GameUIModel& ui = Game().gameUI;
        EXPECT_EQ(ui.furnitureRoot->ChildCount(), 4u) << "three pieces and the truck root";
        for (FurnitureController* piece : Level().FurnitureList()) {
            SCOPED_TRACE(piece->initRowCol.ToString());
            EXPECT_EQ(piece->GetNode().Parent(), ui.furnitureRoot);
            EXPECT_TRUE(piece->currentRowCol.Equals(piece->initRowCol));
            EXPECT_NEAR(glm::distance(piece->GetNode().Position(), piece->initLocalPosition), 0.0f, 1e-4f);
        }
        SceneCameraRoot& rig = *ui.gameSceneCamera;
        EXPECT_NEAR(glm::distance(rig.root->Position(), rig.rootInitPosition), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(rig.root->EulerAngles(), rig.rootInitEulerAngles), 0.0f, 1e-3f);
        EXPECT_EQ(ui.carRoot->ChildCount(), 1u);
        ASSERT_NE(Level().Car(), nullptr);
        EXPECT_EQ(Level().Car()->takeStep, 0);
        EXPECT_FALSE(Level().Car()->GetNode().ActiveSelf());
        EXPECT_FALSE(ui.adBreak->ActiveSelf());
        EXPECT_FALSE(Hud().passGameButton->ActiveSelf());
        EXPECT_EQ(Hud().RunningRoutineCount(), 0u);
        // And it plays.
        FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
        SlideToward(PieceAt(0, 0), GAMEDIRECT::RIGHT);
        EXPECT_TRUE(Game().PassGame());
    }

    std::size_t LevelEvents(const std::string& name, std::size_t from) {
        std::size_t count = 0;
        const auto& events = Events();
        for (std::size_t i = from; i < events.size(); ++i) count += events[i].name == name;
        return count;
    }
};

}  // namespace

// The held piece goes with its level; the finger sliding on afterwards touches nothing.
TEST_F(LevelRestart, WithAFingerOnAStack) {
    PlayFrom(6);
    const rt::Vec3 finger = ScreenOf(PieceAt(0, 2));
    Game().TouchBegin(finger);
    ASSERT_TRUE(HoldModel::Instance().isHold);
    Game().StartGame();
    EXPECT_FALSE(HoldModel::Instance().isHold);
    Step();  // the old pieces are freed
    Game().TouchMove(finger + rt::Vec3(-80.0f, 0.0f, 0.0f));
    ExpectFreshLevel(6);
}

// A cover onto a cover in a tutorial level is taken back when it lands; landing in the next level
// it would take back a flip that level never made. The next level starts at each frame of it.
TEST_F(LevelRestart, WithAFlipInTheAir) {
    PlayFrom(2);
    for (int frames = 0; frames < 10; ++frames) {
        SCOPED_TRACE(frames);
        SlideToward(PieceAt(0, 0), GAMEDIRECT::RIGHT);
        Step(frames);
        ASSERT_GT(Game().LockCnt(), 0);
        Game().StartGame();
        ExpectFreshLevel(2);
        Game().StartGame();
        Settle();
    }
}

// Two starts in a row: each lays out its board and reports it, and only the second board stays.
TEST_F(LevelRestart, TwiceInARow) {
    PlayFrom(6);
    const std::size_t before = Events().size();
    Game().StartGame();
    Game().StartGame();
    ExpectFreshLevel(6);
    EXPECT_EQ(LevelEvents("game_start", before), 2u);
}

// A start during the interstitial break of the one before: that break never lays out its board.
TEST_F(LevelRestart, TwiceInARowDuringTheInterstitialBreak) {
    adOptions.fill = AdFill::Ready;
    PlayFrom(2);  // too early for an interstitial, so one is ready for level 6
    SetNormalPassed(5);
    const std::size_t before = Events().size();
    Game().StartGame();
    ASSERT_TRUE(Game().gameUI.adBreak->ActiveSelf());
    Step(12);  // the break has shown the interstitial (0.3 s) and lays out the board at 0.6 s
    Game().StartGame();
    ExpectFreshLevel(6);
    EXPECT_EQ(LevelEvents("game_start", before), 1u);
}

// The reset of the last level does not go on into the next one, nor report there.
TEST_F(LevelRestart, DuringAReset) {
    PlayFrom(6);
    FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
    Hud().OnResetBtnClick();
    Step(3);
    const std::size_t before = Events().size();
    Game().StartGame();
    ExpectFreshLevel(6);
    EXPECT_EQ(LevelEvents("game_reset_button_click", before), 0u);
}

// The pass move swings the camera and moves the board for the truck; the next board stays put.
TEST_F(LevelRestart, DuringThePassMove) {
    PlayFrom(6);
    FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
    SlideToward(PieceAt(0, 0), GAMEDIRECT::RIGHT);
    ASSERT_TRUE(Game().PassGame());
    Step(12);  // the winning flip has landed and the camera is on its way
    Game().StartGame();
    ExpectFreshLevel(6);
}

// The truck loading the pile, and the truck driving off after its third door, belong to their
// level: neither the door button nor the pages come up in the next one.
TEST_F(LevelRestart, WhileTheTruckLoadsOrDrivesOff) {
    PlayFrom(6);
    for (bool doorsClosed : {false, true}) {
        SCOPED_TRACE(doorsClosed ? "driving off" : "loading");
        FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
        SlideToward(PieceAt(0, 0), GAMEDIRECT::RIGHT);
        if (doorsClosed) {
            ASSERT_TRUE(app->RunUntil([] { return Hud().passGameButton->ActiveSelf(); }, 5.0));
            for (int door = 0; door < 3; ++door) Hud().OnPassGameBtnClick();
        } else {
            Step(30);
            ASSERT_FALSE(Hud().passGameButton->ActiveSelf());
        }
        const std::size_t before = Events().size();
        Game().StartGame();
        ExpectFreshLevel(6);
        EXPECT_EQ(LevelEvents("game_finish", before), 0u);
        EXPECT_FALSE(PageManager::Instance->ShownPassPage());
        Settle();
        Game().StartGame();
        Settle();
    }
}

// The doors close only once the pile is in the truck, when the door button is offered.
TEST_F(LevelRestart, DoorsStayOpenUntilThePileIsLoaded) {
    PlayFrom(6);
    FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
    SlideToward(PieceAt(0, 0), GAMEDIRECT::RIGHT);
    CarController* car = Level().Car();
    int taps = 0;
    while (!Hud().passGameButton->ActiveSelf() && taps < 200) {
        Game().CloseCarDoor();
        ++taps;
        Step();
    }
    ASSERT_TRUE(Hud().passGameButton->ActiveSelf());
    EXPECT_GT(taps, 30);
    EXPECT_EQ(car->takeStep, 0);
    Game().CloseCarDoor();
    EXPECT_EQ(car->takeStep, 1);
}
