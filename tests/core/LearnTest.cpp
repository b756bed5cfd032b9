#include <optional>

#include "CoreFixture.h"
#include "core/GameLearnController.h"
#include "pages/GamePage.h"
#include "pages/PageManager.h"
#include "progress/UserDataModel.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/UIAnimation.h"

namespace {

GameLearnController& Learn() {
    return *GameManager::Instance->gameLearn;
}

struct HintCase {
    const char* name;
    Board board;
    std::optional<std::pair<RowColModel, RowColModel>> move;  // start and end cells
};

class HintChoice : public CoreFixture, public ::testing::WithParamInterface<HintCase> {};

}  // namespace

TEST_P(HintChoice, FirstLevelShowsTheChosenMoveOnceTheCoversHaveLanded) {
    const HintCase& c = GetParam();
    UseNormalLevels({c.board});
    LoadGame();
    Settle();
    ASSERT_EQ(Learn().IsPlaying(), c.move.has_value());
    EXPECT_EQ(Learn().learnRoot->ActiveSelf(), c.move.has_value());
    if (!c.move) return;
    EXPECT_EQ(Learn().shownStart, PieceAt(c.move->first.Row(), c.move->first.Col()));
    EXPECT_EQ(Learn().shownEnd, PieceAt(c.move->second.Row(), c.move->second.Col()));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, HintChoice,
    ::testing::Values(
        HintCase{
            "TwoCoversFirstOntoSecond", {{0, 0, -1, -1}}, std::pair{RowColModel(0, 0), RowColModel(0, 1)}},
        HintCase{"ThreeCoversNoHint", {{0, 0, 0, -1}}, std::nullopt},
        // Left of the furniture is a cover with no other neighbour: the next direction is taken.
        HintCase{"DeadEndDirectionSkipped",
                 {{0, 1, 0, -1}, {-1, -1, 0, -1}},
                 std::pair{RowColModel(0, 1), RowColModel(0, 2)}},
        // The first furniture piece has no usable neighbour at all: the next one is taken.
        HintCase{"DeadEndCandidateSkipped",
                 {{1, 0, -1, 1}, {-1, -1, 0, 0}},
                 std::pair{RowColModel(0, 3), RowColModel(1, 3)}},
        HintCase{"NoMoveThatKeepsPlayGoing", {{1, 0, -1, -1}}, std::nullopt}),
    [](const ::testing::TestParamInfo<HintCase>& p) { return std::string(p.param.name); });

TEST_F(CoreFixture, HintOnlyInTheFirstFiveNormalLevels) {
    const Board twoCovers{{0, 0, -1, -1}};
    UseNormalLevels(std::vector<Board>(6, twoCovers));
    UseBonusLevels({twoCovers});
    SetNormalPassed(4);
    LoadGame();
    Settle();
    EXPECT_EQ(Level().LvId(), 5);
    EXPECT_TRUE(Learn().IsPlaying());

    SetNormalPassed(5);
    Game().StartGame();
    Settle();
    EXPECT_EQ(Level().LvId(), 6);
    EXPECT_FALSE(Learn().IsPlaying());

    SetNormalPassed(6);
    UserDataModel::Instance()->SetLastPassLevelType(LEVELTYPE::NORMAL);
    Game().StartGame();
    Settle();
    ASSERT_EQ(Level().Type(), LEVELTYPE::BONUS);
    EXPECT_EQ(Level().LvId(), 1);
    EXPECT_FALSE(Learn().IsPlaying());
}

// With the dots lying flat the row of dots runs right above the two pieces, over the tallest
// stack; the finger goes over it in 1 s and the picture starts again every 1.5 + 0.3 s.
TEST_F(CoreFixture, HintDotsAndFingerLoop) {
    UseNormalLevels({{{0, 0, -1, -1}}});
    LoadGame();
    Settle();
    FurnitureController* start = PieceAt(0, 0);
    FurnitureController* end = PieceAt(0, 1);
    Learn().PlayLearn(start, end);
    const float h = Game().MaxHeightTotal() + 0.25f;
    const rt::Vec3 s = start->GetNode().Position(), e = end->GetNode().Position();
    const rt::Vec3 p0(s.x, h, s.z), p4(e.x, h, e.z), m = (p0 + p4) * 0.5f;
    const rt::Vec3 dots[] = {p0, (p0 + m) * 0.5f, m, (p4 + m) * 0.5f, p4};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(glm::distance(Learn().learnRoundList[i]->Position(), dots[i]), 0.0f, 1e-4f) << i;
    const rt::Vec3 offset(0.45f, 0.0f, -0.47f);
    EXPECT_NEAR(glm::distance(Learn().learnFingerStartPos, p0 + offset), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(Learn().learnFingerEndPos, p4 + offset), 0.0f, 1e-4f);

    rt::Node& finger = *Learn().learnFinger;
    auto fingerAt = [&](const rt::Vec3& p) { return glm::distance(finger.Position(), p) < 1e-4f; };
    EXPECT_TRUE(fingerAt(Learn().learnFingerStartPos));
    Step(30);
    EXPECT_TRUE(fingerAt(Learn().learnFingerEndPos));
    for (rt::Node* dot : Learn().learnRoundList) EXPECT_NEAR(dot->LocalScale().x, 0.5f, 1e-4f);
    Step(14);
    EXPECT_TRUE(fingerAt(Learn().learnFingerEndPos));
    Step();  // 1.5 s: the picture is reset
    EXPECT_TRUE(fingerAt(Learn().learnFingerStartPos));
    EXPECT_EQ(Learn().learnRoundList[4]->LocalScale().x, 0.0f);
    Step(9);  // 1.8 s: the next round begins
    EXPECT_TRUE(fingerAt(Learn().learnFingerStartPos));
    Step();
    EXPECT_FALSE(fingerAt(Learn().learnFingerStartPos));
    EXPECT_TRUE(Learn().learnRoot->ActiveSelf());

    Learn().StopPlayLearn();
    EXPECT_FALSE(Learn().learnRoot->ActiveSelf());
    const rt::Vec3 stopped = finger.Position();
    Step(60);
    EXPECT_EQ(finger.Position(), stopped);
    EXPECT_EQ(Learn().RunningRoutineCount(), 0u);
}

// In the tutorial a cover onto a cover that does not win is taken back at once.
TEST_F(CoreFixture, PrematureCoverOntoCoverIsTakenBackInTheTutorial) {
    UseNormalLevels(std::vector<Board>(2, Board{{0, 0, 1, -1}}));
    SetNormalPassed(1);
    LoadGame();
    Settle();
    FurnitureController* cover = PieceAt(0, 0);
    ASSERT_EQ(Learn().shownStart, PieceAt(0, 2));

    SlideToward(cover, GAMEDIRECT::RIGHT);
    EXPECT_FALSE(Learn().IsPlaying());
    Step(9);  // landed, and rolling back at once
    EXPECT_GT(Game().LockCnt(), 0);
    EXPECT_TRUE(Game().IsAnimating());
    EXPECT_EQ(cover->GetNode().Parent(), Game().gameUI.furnitureRoot);
    Step(9);
    EXPECT_EQ(Game().LockCnt(), 0);
    EXPECT_TRUE(Level().UnDoFurnitureList().empty());
    EXPECT_FALSE(PageManager::Instance->gamePage->unDOBtn->interactable);
    EXPECT_TRUE(cover->currentRowCol.Equals(cover->initRowCol));
    EXPECT_NEAR(glm::distance(cover->GetNode().LocalPosition(), cover->initLocalPosition), 0.0f, 1e-4f);
    EXPECT_TRUE(Learn().IsPlaying());
    EXPECT_EQ(Learn().shownStart, PieceAt(0, 2));
    EXPECT_EQ(Learn().shownEnd, PieceAt(0, 1));
}

// Level 3: after the furniture has moved only covers stand, so the hint turns to them; an undo
// stops the hint and brings it back for the restored board, and so does a reset at its end.
TEST_F(CoreFixture, HintFollowsFlipsUndoAndReset) {
    UseNormalLevels(std::vector<Board>(3, Board{{0, 0, 1, -1}}));
    SetNormalPassed(2);
    LoadGame();
    Settle();
    FurnitureController* furniture = PieceAt(0, 2);
    ASSERT_EQ(Learn().shownStart, furniture);

    FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
    EXPECT_EQ(Learn().shownStart, PieceAt(0, 0));
    EXPECT_EQ(Learn().shownEnd, PieceAt(0, 1));

    Game().UNDOOption();
    EXPECT_FALSE(Learn().IsPlaying());
    Settle();
    EXPECT_EQ(Learn().shownStart, furniture);

    FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
    ASSERT_EQ(Learn().shownStart, PieceAt(0, 0));
    PageManager::Instance->gamePage->OnResetBtnClick();
    Step(3);
    EXPECT_EQ(Learn().shownStart, PieceAt(0, 0)) << "the reset keeps the old hint while it runs";
    Settle();
    EXPECT_EQ(Learn().shownStart, furniture);
    EXPECT_EQ(Learn().shownEnd, PieceAt(0, 1));
}
