/*
 * Takes flips back, one with UNDOOption or all of them with the reset button, and compares the
 * pieces with snapshots. Each flip adds one entry to UnDoFurnitureList, and a rollback works on
 * the newest. It runs for 0.3 s, nine frames here, with the input lock up. The reset chains such
 * rollbacks and keeps the lock up between them. UndoFixture takes its snapshot in Play, and
 * ExpectLaidOut checks the board against it.
 */
#include "CoreFixture.h"
#include "core/HoldModel.h"
#include "pages/GamePage.h"
#include "pages/PageManager.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/UIAnimation.h"

namespace {

GamePage& Hud() {
    return *PageManager::Instance->gamePage;
}

// Compares rotations and not Euler angles, because one orientation can be written as several Euler
// triples.
float AngleTo(const rt::Node& node, const rt::Vec3& euler) {
    return rt::AngleBetween(node.LocalRotation(), rt::EulerToQuat(euler));
}

// Everything a rollback must restore about a piece.
struct PieceState {
    // The furniture root while the piece lies on its own cell, or the node of the piece it was
    // flipped onto.
    rt::Node* parent;
    rt::Vec3 localPosition;
    rt::Quat localRotation;
    RowColModel currentRowCol;
    float heightTotalStackUp;
    float heightTotal;
    bool enableFip;
};

PieceState StateOf(const FurnitureController* piece) {
    const rt::Node& node = piece->GetNode();
    return {node.Parent(),        node.LocalPosition(),      node.LocalRotation(),
            piece->currentRowCol, piece->heightTotalStackUp, piece->heightTotal,
            piece->enableFip};
}

void ExpectState(const FurnitureController* piece, const PieceState& expected) {
    SCOPED_TRACE(piece->initRowCol.ToString());
    EXPECT_EQ(piece->GetNode().Parent(), expected.parent);
    EXPECT_NEAR(glm::distance(piece->GetNode().LocalPosition(), expected.localPosition), 0.0f, 1e-4f);
    EXPECT_NEAR(rt::AngleBetween(piece->GetNode().LocalRotation(), expected.localRotation), 0.0f, 0.05f);
    EXPECT_TRUE(piece->currentRowCol.Equals(expected.currentRowCol));
    EXPECT_NEAR(piece->heightTotalStackUp, expected.heightTotalStackUp, 1e-5f);
    EXPECT_NEAR(piece->heightTotal, expected.heightTotal, 1e-5f);
    EXPECT_EQ(piece->enableFip, expected.enableFip);
}

class UndoFixture : public CoreFixture {
protected:
    void Play(const Board& board) {
        PlayPastTheTutorial(board);
        // Snapshots pair with pieces by their index in FurnitureList, and a second Play would
        // append to the first set, so call it once per test.
        for (FurnitureController* piece : Level().FurnitureList()) laidOut.push_back(StateOf(piece));
    }
    void ExpectLaidOut() {
        for (std::size_t i = 0; i < laidOut.size(); ++i) ExpectState(Level().FurnitureList()[i], laidOut[i]);
    }
    void StartReset() { Hud().OnResetBtnClick(); }

    std::vector<PieceState> laidOut;
};

}  // namespace

TEST_F(UndoFixture, UndoIsRefusedWithNothingRecordedDuringAFlipAndAfterThePass) {
    UseNormalLevels(std::vector<Board>(6, Board{{0, 0, 1, -1}}));
    SetNormalPassed(5);
    LoadGame();
    Game().UNDOOption();  // covers still falling, nothing recorded
    Settle();
    Game().UNDOOption();
    EXPECT_FALSE(Game().IsAnimating());

    SlideToward(PieceAt(0, 2), GAMEDIRECT::LEFT);
    // Refused, so the flip runs on to its end and its entry stays: one flip recorded, with the
    // piece on its new cell.
    Game().UNDOOption();  // the flip is running
    Settle();
    EXPECT_EQ(Level().UnDoFurnitureList().size(), 1u);
    EXPECT_TRUE(PieceAt(0, 2)->currentRowCol.Equals(RowColModel(0, 1)));

    SlideToward(PieceAt(0, 0), GAMEDIRECT::RIGHT);
    ASSERT_TRUE(Game().PassGame());
    Step(9);  // the winning flip has landed and the lock is down again
    // With the lock at zero, only the passed level can be what refuses the undo, the reset and the
    // touch below.
    ASSERT_EQ(Game().LockCnt(), 0);
    Game().UNDOOption();
    StartReset();
    Step(2);
    EXPECT_EQ(Level().UnDoFurnitureList().size(), 2u);
    EXPECT_FALSE(Game().IsAnimating());
    EXPECT_EQ(CountEvents("game_reset_button_click"), 0);
    Game().TouchBegin(ScreenOf(PieceAt(0, 1)));
    EXPECT_FALSE(HoldModel::Instance().isHold);
}

// Each half of a rollback is a quarter turn back the way the flip came, while the stack rises by
// its own height over its cell and comes down on it.
TEST_F(UndoFixture, UndoTurnsTheStackBackOverTheEdgeItCameAcross) {
    // The expected angles follow from a steady turn: four frames are 0.133 s of the 0.15 s that
    // each quarter turn takes, so 80 of the 180 degrees are undone and 100 remain.
    struct Case {
        int row, col;
        GAMEDIRECT flip;
        rt::Vec3 flipped;  // orientation after the flip
        rt::Vec3 rolling;  // 0.133 s into the rollback
    };
    Play({{1, 1, -1, -1}, {1, -1, -1, -1}});
    const Case cases[] = {{1, 0, GAMEDIRECT::UP, {180.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}},
                          {0, 1, GAMEDIRECT::LEFT, {0.0f, 0.0f, 180.0f}, {0.0f, 0.0f, 100.0f}},
                          {0, 0, GAMEDIRECT::DOWN, {-180.0f, 0.0f, 0.0f}, {-100.0f, 0.0f, 0.0f}},
                          {0, 0, GAMEDIRECT::RIGHT, {0.0f, 0.0f, -180.0f}, {0.0f, 0.0f, -100.0f}}};
    // The cases share one board, so each relies on the ExpectLaidOut that closes the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row * 10 + c.col);
        FurnitureController* moved = PieceAt(c.row, c.col);
        const std::size_t pulses = haptics->pulses.size();
        FlipAndSettle(c.row, c.col, c.flip);
        ASSERT_EQ(Level().UnDoFurnitureList().size(), 1u);
        EXPECT_NEAR(AngleTo(moved->GetNode(), c.flipped), 0.0f, 0.05f);

        Game().UNDOOption();
        // Parent and cell are back as soon as the undo is called; only position and rotation take
        // time. Code that reads currentRowCol during a rollback therefore sees the cell the stack
        // is returning to.
        EXPECT_EQ(moved->GetNode().Parent(), Game().gameUI.furnitureRoot);
        EXPECT_TRUE(moved->currentRowCol.Equals(moved->initRowCol));
        // Read after the change of parent, so that both heights are measured from the furniture
        // root.
        const float startY = moved->GetNode().LocalPosition().y;
        Step(4);
        EXPECT_NEAR(AngleTo(moved->GetNode(), c.rolling), 0.0f, 0.05f);
        // The rise takes the first 0.15 s, and 0.133 / 0.15 is 8/9 of the stack's height.
        EXPECT_NEAR(moved->GetNode().LocalPosition().y, startY + moved->height * 8.0f / 9.0f, 1e-3f);
        Step(4);
        // Eight frames are 0.267 s, so the lock is still up; the ninth completes the 0.3 s and
        // frees it.
        EXPECT_GT(Game().LockCnt(), 0);
        Step();
        EXPECT_EQ(Game().LockCnt(), 0);
        EXPECT_TRUE(Level().UnDoFurnitureList().empty());
        EXPECT_FALSE(Hud().unDOBtn->interactable);
        // The count was taken before the flip, so this is one pulse for the flip and one for the
        // rollback.
        EXPECT_EQ(haptics->pulses.size(), pulses + 2);
        ExpectLaidOut();
    }
}

TEST_F(UndoFixture, UndoOfAStackThatHadReceivedAFlipTakesTheWholeStackBack) {
    Play({{1, 1, 1, -1}});
    FurnitureController* first = PieceAt(0, 0);
    FurnitureController* middle = PieceAt(0, 1);
    FurnitureController* last = PieceAt(0, 2);
    FlipAndSettle(0, 0, GAMEDIRECT::RIGHT);
    // Taken between the two flips: this is the state the first undo must return to, with one piece
    // still riding on the other.
    const PieceState middleWithFirst = StateOf(middle);
    const PieceState firstOnMiddle = StateOf(first);
    FlipAndSettle(0, 1, GAMEDIRECT::RIGHT);
    ASSERT_TRUE(first->currentRowCol.Equals(RowColModel(0, 2)));
    EXPECT_FALSE(last->enableFip);

    Game().UNDOOption();
    Settle();
    ExpectState(middle, middleWithFirst);
    ExpectState(first, firstOnMiddle);
    ExpectState(last, laidOut[2]);
    EXPECT_EQ(Level().UnDoFurnitureList().size(), 1u);
    // One flip is still recorded, so the button stays usable until the second undo empties the
    // list.
    EXPECT_TRUE(Hud().unDOBtn->interactable);

    Game().UNDOOption();
    Settle();
    ExpectLaidOut();
    EXPECT_FALSE(Hud().unDOBtn->interactable);
    // Undoing does not lower the greatest height: it still covers the full pile, the middle stack
    // plus the last piece, although that pile has been taken apart.
    EXPECT_GE(Game().MaxHeightTotal(), middleWithFirst.heightTotal + laidOut[2].heightTotal - 1e-5f);
}

// Three flips come back newest first, 0.3 s each, one starting the frame after the previous one
// ended; the board stays locked throughout and the reset is reported once, at the end.
TEST_F(UndoFixture, ResetRollsBackEveryFlipNewestFirst) {
    Play({{1, 1, 1, 1}});
    FlipAndSettle(0, 0, GAMEDIRECT::RIGHT);
    FlipAndSettle(0, 3, GAMEDIRECT::LEFT);
    FlipAndSettle(0, 1, GAMEDIRECT::RIGHT);  // one pile on a furniture piece: stuck
    ASSERT_TRUE(Hud().resetAnimation->Enabled());
    const std::size_t pulses = haptics->pulses.size();

    StartReset();
    EXPECT_FALSE(Hud().resetAnimation->Enabled());
    // The flips were made from (0, 0), (0, 3) and (0, 1), so the pieces come home in the opposite
    // order.
    const FurnitureController* backAt[] = {PieceAt(0, 1), PieceAt(0, 3), PieceAt(0, 0)};
    for (int rollback = 0; rollback < 3; ++rollback) {
        // A rollback lands on its ninth frame, and the next one starts in the tenth.
        for (int frame = 1; frame <= 10; ++frame) {
            // The very last frame is left to the step after the loop, because there the reset
            // drops its lock and reports: 29 frames here and the thirtieth below.
            if (rollback == 2 && frame == 10) break;
            Step();
            // This holds on the landing frames too, when no rollback is moving; the reset's own
            // hold bridges the gap.
            EXPECT_GT(Game().LockCnt(), 0) << "rollback " << rollback << " frame " << frame;
            Game().TouchBegin(ScreenOf(PieceAt(0, 2)));
            EXPECT_FALSE(HoldModel::Instance().isHold);
            const bool landed = frame >= 9;
            // The parent alone proves nothing, as it is the furniture root from the start of the
            // rollback. Only together with the position does it tell a landed stack from one in
            // the air.
            EXPECT_EQ(backAt[rollback]->GetNode().Parent() == Game().gameUI.furnitureRoot &&
                          glm::distance(backAt[rollback]->GetNode().LocalPosition(),
                                        backAt[rollback]->initLocalPosition) < 1e-4f,
                      landed)
                << "rollback " << rollback << " frame " << frame;
        }
        // The next rollback is already under way by now, yet its entry still counts, because an
        // entry leaves the list when its rollback ends: 2, 1, then 0.
        EXPECT_EQ(Level().UnDoFurnitureList().size(), static_cast<std::size_t>(2 - rollback));
    }
    EXPECT_EQ(CountEvents("game_reset_button_click"), 0);
    Step();  // the frame after the last rollback ended
    EXPECT_EQ(Game().LockCnt(), 0);
    EXPECT_FALSE(Game().IsAnimating());
    ASSERT_EQ(CountEvents("game_reset_button_click"), 1);
    for (const AnalyticsEvent& e : Events())
        if (e.name == "game_reset_button_click") {
            EXPECT_EQ(TextAttribute(e, "stage"), "6");
            EXPECT_EQ(TextAttribute(e, "type"), "normal");
        }
    // The count was taken after the flips, so these are the three rollbacks alone.
    EXPECT_EQ(haptics->pulses.size(), pulses + 3);
    ExpectLaidOut();
    EXPECT_FALSE(Hud().unDOBtn->interactable);
    Step(30);
    EXPECT_EQ(CountEvents("game_reset_button_click"), 1);
}

TEST_F(UndoFixture, ResetWithNothingToUndoDoesNothing) {
    Play({{1, 1, -1, -1}});
    StartReset();
    // Checked before any frame has passed: with an empty list the reset does not even take the
    // lock for a moment.
    EXPECT_EQ(Game().LockCnt(), 0);
    Step(2);
    EXPECT_EQ(Hud().RunningRoutineCount(), 0u);
    EXPECT_EQ(CountEvents("game_reset_button_click"), 0);
}

// Two fingers on a phone: one holds a stack, the other presses undo or reset. A slide of the held
// stack while the rollbacks run is not taken, and the board comes back as it was laid out.
TEST_F(UndoFixture, AStackHeldBeforeAnUndoOrResetIsNotSlidWhileItRuns) {
    Play({{1, 1, 1, 1}, {1, 1, -1, -1}});
    struct Case {
        const char* name;
        int flips;
        int heldRow, heldCol;
        GAMEDIRECT slide;
    };
    // Each held stack has a neighbour on its left, (0, 2) or (1, 0), and is not among the flipped
    // ones. Its slide would be a valid flip on a free board, so only the running rollback can stop
    // it.
    const Case cases[] = {{"undo", 1, 0, 3, GAMEDIRECT::LEFT}, {"reset", 2, 1, 1, GAMEDIRECT::LEFT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlipAndSettle(0, 0, GAMEDIRECT::RIGHT);
        if (c.flips == 2) FlipAndSettle(0, 3, GAMEDIRECT::LEFT);
        FurnitureController* held = PieceAt(c.heldRow, c.heldCol);
        const rt::Vec3 finger = ScreenOf(held);
        Game().TouchBegin(finger);
        ASSERT_TRUE(HoldModel::Instance().isHold);
        if (c.flips == 2)
            StartReset();
        else
            Game().UNDOOption();
        // Four of the nine frames, so the first rollback is in mid-air and the lock is up when the
        // finger slides.
        for (int frame = 0; frame < 4; ++frame) Step();
        Game().TouchMove(finger + rt::Vec3(ScreenVector(c.slide) * 80.0f, 0.0f));
        EXPECT_FALSE(HoldModel::Instance().isHold) << "the rest of the touch is ignored";
        Settle();
        EXPECT_TRUE(held->currentRowCol.Equals(held->initRowCol));
        EXPECT_TRUE(Level().UnDoFurnitureList().empty());
        ExpectLaidOut();
        // The board is at rest and unlocked again, but the refused slide has ended the hold, so
        // the same finger can no longer flip anything.
        Game().TouchMove(finger + rt::Vec3(ScreenVector(c.slide) * 160.0f, 0.0f));
        Settle();
        EXPECT_TRUE(Level().UnDoFurnitureList().empty());
    }
    // The undo case reports nothing; the single event belongs to the reset case.
    EXPECT_EQ(CountEvents("game_reset_button_click"), 1);
}

// An undo in the 0.2 s the target pulses after a landing takes the stack off it at its own size.
TEST_F(UndoFixture, ARollbackRightAfterALandingRestoresScaleOne) {
    Play({{1, 1, -1, -1}});
    FurnitureController* moved = PieceAt(0, 0);
    FurnitureController* aim = PieceAt(0, 1);
    // Six frames are the whole 0.2 s of the pulse, so the undo is tried at each stage of it. The
    // stack is a child of the pulsing target, and taking it off in the middle could leave the
    // target's momentary scale on it for good.
    for (int framesAfterLanding = 1; framesAfterLanding <= 6; ++framesAfterLanding) {
        SCOPED_TRACE(framesAfterLanding);
        SlideToward(moved, GAMEDIRECT::RIGHT);
        // The lock coming down marks the landing, and the frames are counted from there.
        ASSERT_TRUE(app->RunUntil([this] { return Game().LockCnt() == 0; }, 1.0));
        Step(framesAfterLanding);
        Game().UNDOOption();
        ASSERT_EQ(moved->GetNode().Parent(), Game().gameUI.furnitureRoot);
        Settle();
        // Lets a pulse that is still running on the target finish before its scale is compared.
        Step(10);
        EXPECT_NEAR(glm::distance(moved->GetNode().LocalScale(), rt::Vec3(1.0f)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(aim->GetNode().LocalScale(), rt::Vec3(1.0f)), 0.0f, 1e-5f);
        ExpectLaidOut();
    }
}
