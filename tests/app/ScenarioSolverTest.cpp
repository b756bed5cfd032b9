#include <gtest/gtest.h>

#include <vector>

#include "app/ScenarioSolver.h"

namespace {

// A full board of furniture with three covers in the top row and one in the far corner: every
// plan of the plain rules starts with a cover onto a cover, which the tutorial takes back.
rules::Board FullBoardWithCoversInARow() {
    std::vector<std::vector<int>> rows(6, std::vector<int>(4, 1));
    rows[0][0] = rows[0][1] = rows[0][2] = rows[5][3] = 0;
    return rules::Board::FromCompact(rules::Compact(rows));
}

}  // namespace

TEST(ScenarioSolverTest, PlansAFullTutorialBoardWithMovesThatStand) {
    const rules::Board board = FullBoardWithCoversInARow();
    ASSERT_EQ(board.Stacks().size(), 24u);
    for (bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial level" : "later level");
        const auto plan = ScenarioSolver::Plan(board, tutorial);
        ASSERT_TRUE(plan);
        rules::Board replay = board;
        bool takenBack = false;
        for (const rules::Move& move : *plan) {
            takenBack = takenBack || rules::TakenBackInTutorial(replay, move, true);
            ASSERT_TRUE(replay.Apply(move));
        }
        EXPECT_TRUE(replay.IsSolved());
        EXPECT_EQ(takenBack, !tutorial)
            << "the plain plan is expected to need a move the tutorial takes back";
    }
}

TEST(ScenarioSolverTest, NoPlanWhereTheTutorialLeavesNoMoveThatStands) {
    const rules::Board threeCovers = rules::Board::FromCompact(rules::Compact({{0, 0, 0, -1}}));
    EXPECT_TRUE(ScenarioSolver::Plan(threeCovers, false));
    EXPECT_FALSE(ScenarioSolver::Plan(threeCovers, true));
}
