/*
 * Checks what the game builds when a level opens: the compacted grid and its camera, the hidden
 * key, the falling covers that lock the board, and the ad break that can come first. Each test
 * sets boards, saved progress and ad options before LoadGame, because the first frame already acts
 * on them. After that it either settles until nothing moves or counts single frames of 1/30 s to
 * pin down timing. Touches go straight to the game manager, or through the input feed where the
 * state of the finger matters.
 */
#include <tuple>

#include "CoreFixture.h"
#include "core/GameLearnController.h"
#include "core/HoldModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "scene/CarController.h"
#include "scene/SceneCameraRoot.h"

namespace {

// row and col are the cell after empty rows and columns have been dropped, not the index in the
// board as written. x and z are in the piece's local space.
struct PlacedPiece {
    int row;
    int col;
    float x;
    float z;
    FurnitureType type;
};

// In a board -1 is an empty cell, 0 a cover, and the other values used here furniture. columns is
// the width left after compaction. pieces is only a sample, while pieceCount guards the total.
struct LayoutCase {
    const char* name;
    Board board;
    int columns;
    std::size_t pieceCount;
    std::vector<PlacedPiece> pieces;
};

class BoardLayout : public CoreFixture, public ::testing::WithParamInterface<LayoutCase> {};

}  // namespace

TEST_P(BoardLayout, CompactsTheGridAndPlacesEveryPieceOnItsCell) {
    const LayoutCase& layout = GetParam();
    UseNormalLevels({layout.board});
    SetNormalPassed(5);  // level 6: no tutorial
    LoadGame();
    Settle();

    EXPECT_EQ(Level().FurnitureList().size(), layout.pieceCount);
    for (const PlacedPiece& expected : layout.pieces) {
        SCOPED_TRACE(RowColModel(expected.row, expected.col).ToString());
        // PieceAt reports a failure and returns null for an empty cell; the assertion then ends
        // the test before the pointer is used.
        FurnitureController* piece = PieceAt(expected.row, expected.col);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->type, expected.type);
        EXPECT_NEAR(piece->initLocalPosition.x, expected.x, 1e-5f);
        EXPECT_NEAR(piece->initLocalPosition.z, expected.z, 1e-5f);
        EXPECT_EQ(piece->initLocalPosition.y, 0.0f);
        // Covers have landed on their cell by now.
        EXPECT_NEAR(glm::distance(piece->GetNode().LocalPosition(), piece->initLocalPosition), 0.0f, 1e-5f);
    }

    // Two columns are framed like three; only a full width of four takes the other camera
    // position.
    SceneCameraRoot* rig = Game().gameUI.gameSceneCamera;
    const rt::Node* framing = layout.columns < 4 ? rig->cameraThreeCol : rig->cameraFourCol;
    EXPECT_NEAR(glm::distance(rig->_camera->GetNode().Position(), framing->Position()), 0.0f, 1e-5f);
}

// Columns are centred, x = col - (columns - 1) / 2, so four columns run from -1.5 to 1.5. Rows
// follow z = 0.9 * (rows - 1) - row, so three rows lie at 1.8, 0.8 and -0.2. In the last case the
// empty middle row goes, and the written row 2 becomes row 1 at z = -0.1. Its column 1 stays,
// because one row still fills it.
INSTANTIATE_TEST_SUITE_P(Boards, BoardLayout,
                         ::testing::Values(LayoutCase{"TwoMiddleColumns",
                                                      {{-1, 0, 1, -1}, {-1, 1, 0, -1}},
                                                      2,
                                                      4,
                                                      {{0, 0, -0.5f, 0.9f, FurnitureType::COVER},
                                                       {0, 1, 0.5f, 0.9f, FurnitureType::NORMAL},
                                                       {1, 0, -0.5f, -0.1f, FurnitureType::NORMAL},
                                                       {1, 1, 0.5f, -0.1f, FurnitureType::COVER}}},
                                           LayoutCase{"FullFourColumnsThreeRows",
                                                      {{0, 1, 7, 0}, {1, 1, 1, 1}, {0, 1, 1, 0}},
                                                      4,
                                                      12,
                                                      {{0, 0, -1.5f, 1.8f, FurnitureType::COVER},
                                                       {0, 2, 0.5f, 1.8f, FurnitureType::NORMAL},
                                                       {1, 3, 1.5f, 0.8f, FurnitureType::NORMAL},
                                                       {2, 1, -0.5f, -0.2f, FurnitureType::NORMAL}}},
                                           LayoutCase{"EmptyRowDropsAndLaterRowsMoveUp",
                                                      {{0, -1, 0, -1}, {-1, -1, -1, -1}, {1, 1, 1, -1}},
                                                      3,
                                                      5,
                                                      {{0, 0, -1.0f, 0.9f, FurnitureType::COVER},
                                                       {0, 2, 1.0f, 0.9f, FurnitureType::COVER},
                                                       {1, 1, 0.0f, -0.1f, FurnitureType::NORMAL}}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) {
                             return std::string(p.param.name);
                         });

namespace {

// Level id, keys the player holds, bonus level, and whether a key is hidden.
using KeyCase = std::tuple<int, int, bool, bool>;
class KeyPlacement : public CoreFixture, public ::testing::WithParamInterface<KeyCase> {};

}  // namespace

// The row has covers at both ends and two pieces of furniture between them, so there are two
// candidates for the key. Both lists get lvId boards, which makes the wanted level exist whichever
// type is played.
TEST_P(KeyPlacement, HidesAKeyOnlyOnTheLevelsTheRuleGives) {
    const auto [lvId, keysHeld, bonus, expectKey] = GetParam();
    const Board board{{0, 1, 1, 0}};
    UseNormalLevels(std::vector<Board>(static_cast<std::size_t>(lvId), board));
    UseBonusLevels(std::vector<Board>(static_cast<std::size_t>(lvId), board));
    UserDataModel* user = UserDataModel::Instance();
    user->SetKeyCount(keysHeld);
    if (bonus) {
        // With a normal level passed last, the next one is a bonus level. For lvId 4, three bonus
        // levels count as passed, so the fourth opens.
        user->SetNormalPassLevel(6);
        user->SetBonusPassLevel(lvId - 1);
        user->SetLastPassLevelType(LEVELTYPE::NORMAL);
    } else {
        user->SetNormalPassLevel(lvId - 1);
        user->SetLastPassLevelType(LEVELTYPE::BONUS);  // never a bonus level next
    }
    LoadGame();
    Settle();
    // These assertions prove that the saved progress led to the intended level; without them a
    // missing key could simply mean that another level was opened.
    ASSERT_EQ(Level().LvId(), lvId);
    ASSERT_EQ(Level().Type(), bonus ? LEVELTYPE::BONUS : LEVELTYPE::NORMAL);
    EXPECT_EQ(PieceAt(0, 1)->type, bonus ? FurnitureType::BONUS : FurnitureType::NORMAL);

    int keys = 0;
    for (FurnitureController* piece : Level().FurnitureList()) keys += piece->isKeyFurniture ? 1 : 0;
    EXPECT_EQ(keys, expectKey ? 1 : 0);
    if (expectKey) {
        // Never the last candidate in list order.
        EXPECT_TRUE(PieceAt(0, 1)->isKeyFurniture);
        // The key hangs under its furniture's node, so it moves along with the piece.
        ASSERT_NE(PieceAt(0, 1)->key, nullptr);
        EXPECT_EQ(PieceAt(0, 1)->key->Parent(), &PieceAt(0, 1)->GetNode());
    }
}

// Levels 4, 7, 10 and 13 hide a key, while 3, 5, 6 and 8 do not. Level 7 appears with two keys
// held and with three: the third key held stops the hiding. Bonus levels 4 and 7 hide none even
// with no key held.
INSTANTIATE_TEST_SUITE_P(Levels, KeyPlacement,
                         ::testing::Values(KeyCase{4, 2, false, true}, KeyCase{7, 2, false, true},
                                           KeyCase{10, 0, false, true}, KeyCase{13, 0, false, true},
                                           KeyCase{7, 3, false, false}, KeyCase{3, 0, false, false},
                                           KeyCase{5, 0, false, false}, KeyCase{6, 0, false, false},
                                           KeyCase{8, 0, false, false}, KeyCase{4, 0, true, false},
                                           KeyCase{7, 0, true, false}));

// The last candidate is passed over only when there is a choice; a single piece of furniture is
// first and last at once and still gets the key.
TEST_F(CoreFixture, KeyGoesToTheOnlyFurnitureWhenThereIsOne) {
    UseNormalLevels(std::vector<Board>(4, Board{{0, 1, 0, -1}}));
    SetNormalPassed(3);
    LoadGame();
    Settle();
    EXPECT_TRUE(PieceAt(0, 1)->isKeyFurniture);
}

// Three covers land 0.15 s apart, each after a 0.5 s fall; only the last landing frees the board
// and starts the tutorial hint.
TEST_F(CoreFixture, CoversLandOneAfterAnotherAndHoldTheBoardUntilTheLast) {
    UseNormalLevels({{{1, 0, 0, 0}}});
    LoadGame();  // frame 1 starts the level
    FurnitureController* furniture = PieceAt(0, 0);
    // At frame 1 no time has passed, so the cover is still at its full height of 5.
    EXPECT_NEAR(PieceAt(0, 2)->GetNode().LocalPosition().y, 5.0f, 1e-5f);

    // Frame f shows (f - 1) / 30 s of the fall: the covers land at 0.5, 0.65 and 0.8 s.
    std::vector<int> lockByFrame{Game().LockCnt()};
    for (int frame = 2; frame <= 25; ++frame) {
        // The touch comes before the step, so the board is as frame 23 left it: 22/30 s is about
        // 0.73 s, and the last cover is still in the air until 0.8 s.
        if (frame == 24) {
            Game().TouchBegin(ScreenOf(furniture));
            EXPECT_FALSE(HoldModel::Instance().isHold) << "touch accepted while a cover falls";
            EXPECT_FALSE(Game().gameLearn->IsPlaying());
        }
        Step();
        lockByFrame.push_back(Game().LockCnt());
    }
    for (int frame = 1; frame <= 25; ++frame) {
        // Each landing takes one from the lock in the first frame at or past its time: 0.5 s is
        // frame 16 exactly, 0.65 s falls between frames 20 and 21 and so counts at 21, and 0.8 s
        // is frame 25.
        const int expected = frame < 16 ? 3 : frame < 21 ? 2 : frame < 25 ? 1 : 0;
        EXPECT_EQ(lockByFrame[static_cast<std::size_t>(frame - 1)], expected) << "frame " << frame;
    }
    EXPECT_TRUE(Game().gameLearn->IsPlaying());
    EXPECT_EQ(Game().gameLearn->shownStart, furniture);
}

// A finger put down while the board is locked stays ignored until it is lifted and put down again.
TEST_F(CoreFixture, TouchBegunWhileLockedStaysIgnoredUntilTheFingerIsLifted) {
    UseNormalLevels({{{1, 0, 0, -1}}});
    SetNormalPassed(5);
    LoadGame();
    FurnitureController* furniture = PieceAt(0, 0);
    const rt::Vec2 start(ScreenOf(furniture));
    // The finger goes down while the covers are falling. Settle then frees the board with the
    // finger still held, so the move below would flip the piece if the lock were checked only at
    // the time of the move.
    rt::Input::FeedPointerDown(start);
    Step();
    Settle();
    rt::Input::FeedPointerMove(start + rt::Vec2(80.0f, 0.0f));
    Step();
    EXPECT_TRUE(Level().UnDoFurnitureList().empty());

    // Lift, press and move each get their own frame, so the game sees three separate events.
    rt::Input::FeedPointerUp(start + rt::Vec2(80.0f, 0.0f));
    Step();
    rt::Input::FeedPointerDown(start);
    Step();
    rt::Input::FeedPointerMove(start + rt::Vec2(80.0f, 0.0f));
    Step();
    ASSERT_EQ(Level().UnDoFurnitureList().size(), 1u);
    // The furniture has turned over to the right, onto the cover in column 1.
    EXPECT_TRUE(furniture->currentRowCol.Equals(RowColModel(0, 1)));
}

// LoadGame ends at time 0, so eight more frames reach 0.27 s and the ninth 0.3 s. The same count
// again takes the clock to 0.57 s and then 0.6 s.
TEST_F(CoreFixture, InterstitialBreakRunsFromTheThirdNormalLevelWhenOneIsReady) {
    adOptions.fill = AdFill::Ready;
    UseNormalLevels(std::vector<Board>(3, Board{{0, 0, -1, -1}}));
    SetNormalPassed(2);
    LoadGame();
    rt::Node* adBreak = Game().gameUI.adBreak;
    EXPECT_TRUE(adBreak->ActiveSelf());
    EXPECT_TRUE(Level().FurnitureList().empty());
    Step(8);
    EXPECT_TRUE(adBreak->ActiveSelf());
    EXPECT_FALSE(adService->IsShowing(AdUnit::Inter));
    Step();  // 0.3 s: the interstitial is asked for and the overlay goes
    EXPECT_FALSE(adBreak->ActiveSelf());
    EXPECT_TRUE(adService->IsShowing(AdUnit::Inter));
    Step(8);
    EXPECT_TRUE(Level().FurnitureList().empty());
    // The start event belongs to the laid-out board, so it must not be sent during the break.
    EXPECT_EQ(CountEvents("game_start"), 0);
    Step();  // 0.6 s: the board is laid out
    EXPECT_EQ(Level().FurnitureList().size(), 2u);
    EXPECT_EQ(CountEvents("game_start"), 1);
}

// An ad is ready here too, so only the number of passed levels can hold it back. The pieces exist
// right after LoadGame, and the 30 extra frames run well beyond the 0.6 s of a break.
TEST_F(CoreFixture, NoInterstitialBeforeTwoNormalLevelsArePassed) {
    adOptions.fill = AdFill::Ready;
    UseNormalLevels(std::vector<Board>(2, Board{{0, 0, -1, -1}}));
    SetNormalPassed(1);
    LoadGame();
    EXPECT_FALSE(Game().gameUI.adBreak->ActiveSelf());
    EXPECT_EQ(Level().FurnitureList().size(), 2u);
    Step(30);
    EXPECT_FALSE(adService->IsShowing(AdUnit::Inter));
}

TEST_F(CoreFixture, GameStartReportsTheLevelAndTheBannerIsRequested) {
    adOptions.fill = AdFill::Ready;
    UseNormalLevels({{{0, 0, -1, -1}}});
    LoadGame();
    EXPECT_TRUE(adService->BannerShown());
    ASSERT_EQ(CountEvents("game_start"), 1);
    for (const AnalyticsEvent& e : Events()) {
        // The count asserted above guarantees that one event gets past this line, so the checks
        // below do run.
        if (e.name != "game_start") continue;
        EXPECT_EQ(TextAttribute(e, "stage"), "1");
        EXPECT_EQ(TextAttribute(e, "type"), "normal");
    }
    // The truck is created with the level but stays hidden while the board is being played.
    ASSERT_NE(Level().Car(), nullptr);
    EXPECT_FALSE(Level().Car()->GetNode().ActiveSelf());
}
