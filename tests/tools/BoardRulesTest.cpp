/*
 * Checks the stacking rules and the solver on small hand-drawn boards, then holds the solver to an
 * independent search on random ones. A drawing with rows of four values goes through Compact,
 * which drops empty rows and columns, and on to Board::FromCompact; positions in mid-game come
 * from Board::FromStacks. A board counts as solved when one pile is left and the last move laid a
 * stack standing on a cover onto another such stack. Solve is tested by exact counts, by replaying
 * its solution, and against Reference, which walks the same positions through Board's own calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "core/rules/BoardRules.h"

using rules::Board;
using rules::Compact;
using rules::Move;
using rules::Solve;
using rules::Stack;

namespace {

// These values are the encoding that Compact reads, so they can't be renumbered: 0 is a cover, a
// positive value is furniture and a negative one is an empty cell. The one-character names let a
// definition be read as a drawing.
constexpr int C = 0;   // cover
constexpr int F = 1;   // furniture
constexpr int _ = -1;  // empty

// Cells named in the tests are those after compaction: {{_, C, F, _}} puts the cover at (0,0) and
// the furniture at (0,1), not in columns 1 and 2.
Board BoardOf(const std::vector<std::vector<int>>& definition) {
    return Board::FromCompact(Compact(definition));
}

// Plays every line of moves to its end and collects how the lines finish.
void PlayOut(const Board& board, std::set<std::string>& endings) {
    // The recursion ends because each applied move merges two stacks into one, so a board of n
    // stacks is at most n - 1 moves deep.
    auto moves = board.LegalMoves();
    if (moves.empty()) {
        // "neither" is in no expected set, so a board that has no moves left but reports itself as
        // neither solved nor stuck fails the comparison.
        endings.insert(board.IsSolved() ? "solved" : (board.IsStuck() ? "stuck" : "neither"));
        return;
    }
    for (const Move& move : moves) {
        // Each branch moves on its own copy, since all siblings must start from the position that
        // `moves` was computed for.
        Board next = board;
        ASSERT_TRUE(next.Apply(move));
        PlayOut(next, endings);
    }
}

// The board is taken by value, so the caller's stays at its starting position. A solution fails if
// a move is refused, if moves are left over once the board is solved, or if the board ends
// unsolved; an empty one passes only for a board that is solved already.
bool ReplaySolves(Board board, const std::vector<Move>& solution) {
    for (const Move& move : solution) {
        if (board.IsSolved() || !board.Apply(move)) return false;
    }
    return board.IsSolved();
}

}  // namespace

TEST(BoardCompact, DropsEmptyColumnsAndRowsKeepingIndicesContiguous) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> definition;
        int columns;
        // Gives for each new column its index in the definition: with {0, 2, 3}, new column 1 was
        // column 2.
        std::vector<int> keptColumns;
        std::vector<std::vector<int>> rows;
    };
    // The case with 7 and -3 shows that the sign decides what is empty: 7 comes through unchanged,
    // while the column of -3 goes just as one of -1 would.
    const Case cases[] = {
        {"outer columns empty", {{_, C, F, _}, {_, F, C, _}}, 2, {1, 2}, {{C, F}, {F, C}}},
        {"full width",
         {{C, F, F, C}, {F, F, F, F}, {C, F, F, C}},
         4,
         {0, 1, 2, 3},
         {{C, F, F, C}, {F, F, F, F}, {C, F, F, C}}},
        {"empty rows anywhere",
         {{_, _, _, _}, {C, C, _, _}, {_, _, _, _}, {F, _, _, _}, {_, _, _, _}},
         2,
         {0, 1},
         {{C, C}, {F, _}}},
        {"a row empty only after its columns go",
         {{C, C, _, _}, {_, _, _, _}, {F, _, _, _}},
         2,
         {0, 1},
         {{C, C}, {F, _}}},
        {"an empty middle column goes too",
         {{C, _, C, F}, {F, _, F, _}},
         3,
         {0, 2, 3},
         {{C, C, F}, {F, F, _}}},
        {"any positive value stays as given", {{7, 0, 1, -3}}, 3, {0, 1, 2}, {{7, 0, 1}}},
        {"nothing at all", {{_, _, _, _}}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = Compact(c.definition);
        EXPECT_EQ(board.columns, c.columns);
        EXPECT_EQ(board.keptColumns, c.keptColumns);
        EXPECT_EQ(board.rows, c.rows);
    }
}

TEST(BoardCompact, RowsMustHoldFourValues) {
    // The faulty row comes third, after two good ones, and the message has to name it by its
    // zero-based index, hence "row 2". Size 0 is among the cases because a row without values must
    // be refused, not dropped like a row of empty cells.
    for (std::size_t size : {0u, 3u, 5u}) {
        std::vector<std::vector<int>> definition = {{C, C, _, _}, {F, F, F, F}, std::vector<int>(size, F)};
        try {
            Compact(definition);
            ADD_FAILURE() << "a row of " << size << " values was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find("row 2"), std::string::npos) << error.what();
        }
    }
}

TEST(BoardCompact, CompactedCellsAreTheBoardsCells) {
    // After dropping row 1 and column 1 the cover at (2,2) becomes (1,1), next to the one at (0,1).
    Board board = BoardOf({{_, _, C, _}, {_, _, _, _}, {F, _, C, _}});
    ASSERT_EQ(board.Stacks().size(), 3u);
    ASSERT_NE(board.StackAt({1, 1}), nullptr);
    EXPECT_TRUE(board.StackAt({1, 1})->baseIsCover);
    EXPECT_FALSE(board.StackAt({1, 0})->baseIsCover);
    // This move is possible only because the two covers have become neighbours; in the definition
    // an empty row lies between them.
    EXPECT_TRUE(board.Apply({{1, 1}, GAMEDIRECT::UP}));
    EXPECT_EQ(board.StackAt({0, 1})->pieces, 2);
}

TEST(BoardMoves, AnyAdjacentStackIsATargetButNothingElse) {
    Board board = BoardOf({{C, F, _, F}, {_, F, C, _}});
    ASSERT_TRUE(board.Apply({{0, 0}, GAMEDIRECT::RIGHT}));  // cover onto furniture
    ASSERT_TRUE(board.Apply({{0, 1}, GAMEDIRECT::DOWN}));   // a stack of two onto a single piece
    EXPECT_EQ(board.StackAt({1, 1})->pieces, 3);
    EXPECT_EQ(board.TotalPieces(), 5);

    // A refused move has to return false and leave the position as it was, which comparing Key
    // with this copy shows after each attempt. As nothing changes, the refused moves can share one
    // board.
    Board before = board;
    const Move refused[] = {
        {{1, 1}, GAMEDIRECT::UP},    // emptied cell
        {{0, 3}, GAMEDIRECT::LEFT},  // empty neighbour
        {{0, 3}, GAMEDIRECT::UP},    // off the board
        {{1, 2}, GAMEDIRECT::UP},    // empty cell above; the stack at (0,3) is only diagonal
        {{0, 0}, GAMEDIRECT::DOWN},  // no stack at `from` any more
    };
    for (const Move& move : refused) {
        EXPECT_FALSE(board.Apply(move)) << DirectionName(move.dir);
        EXPECT_EQ(board.Key(), before.Key());
    }
    // The stack at (0,3) has no neighbour, so only the pair in row 1 can move. Vectors are
    // compared, so the order counts too: the move from (1,1) comes before the one from (1,2).
    EXPECT_EQ(board.LegalMoves(),
              (std::vector<Move>{{{1, 1}, GAMEDIRECT::RIGHT}, {{1, 2}, GAMEDIRECT::LEFT}}));
}

TEST(BoardSolvedAndStuck, SmallBoardsFromTheRules) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> definition;
        std::set<std::string> endings;
    };
    // Both endings are listed where the choice of moves matters. With the furniture between the
    // covers, no order of moves brings the two covers side by side, so each line gets stuck.
    const Case cases[] = {
        {"cover, cover", {{C, C, _, _}}, {"solved"}},
        {"cover, cover, furniture", {{C, C, F, _}}, {"solved", "stuck"}},
        {"cover, furniture, cover", {{C, F, C, _}}, {"stuck"}},
        {"two stacks apart", {{C, _, _, _}, {_, C, _, _}}, {"stuck"}},
        {"one cover alone", {{_, C, _, _}}, {"stuck"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> endings;
        PlayOut(BoardOf(c.definition), endings);
        EXPECT_EQ(endings, c.endings);
    }
}

TEST(BoardSolvedAndStuck, CoverCoverFurnitureSolvesBothWays) {
    // Once the furniture lies on the middle cover, two stacks with cover bases stand side by side
    // and either may go onto the other. The win depends on the bases, not on the direction or on
    // the heights of 1 and 2.
    for (GAMEDIRECT last : {GAMEDIRECT::LEFT, GAMEDIRECT::RIGHT}) {
        Board board = BoardOf({{C, C, F, _}});
        ASSERT_TRUE(board.Apply({{0, 2}, GAMEDIRECT::LEFT}));
        EXPECT_FALSE(board.IsSolved());
        EXPECT_FALSE(board.IsStuck());
        ASSERT_TRUE(board.Apply(last == GAMEDIRECT::LEFT ? Move{{0, 1}, GAMEDIRECT::LEFT}
                                                         : Move{{0, 0}, GAMEDIRECT::RIGHT}));
        EXPECT_TRUE(board.IsSolved());
        EXPECT_FALSE(board.IsStuck());
        EXPECT_EQ(board.Stacks().at(0).pieces, 3);
    }
}

TEST(BoardSolvedAndStuck, LastMoveDecidesAndCoverFirstIsADeadEnd) {
    Board coversFirst = BoardOf({{C, C, F, _}});
    // Joining the covers while the furniture still stands uses up the only pair: one stack on a
    // cover and one on furniture remain, so the last move can't be cover onto cover.
    ASSERT_TRUE(coversFirst.Apply({{0, 0}, GAMEDIRECT::RIGHT}));
    EXPECT_TRUE(coversFirst.LastMoveCoverOntoCover());
    EXPECT_FALSE(coversFirst.IsSolved());  // two stacks still stand
    ASSERT_TRUE(coversFirst.Apply({{0, 1}, GAMEDIRECT::RIGHT}));
    EXPECT_TRUE(coversFirst.IsStuck());
    EXPECT_FALSE(coversFirst.IsSolved());

    // The two piles are alike in cell, base and height. The second argument says whether the last
    // move was cover onto cover, and that alone separates solved from stuck, so Key has to reflect
    // it as well.
    Board stuckPile = Board::FromStacks({{{0, 0}, true, 4}}, false);
    Board closedPile = Board::FromStacks({{{0, 0}, true, 4}}, true);
    EXPECT_TRUE(stuckPile.IsStuck());
    EXPECT_TRUE(closedPile.IsSolved());
    EXPECT_NE(stuckPile.Key(), closedPile.Key());
}

TEST(BoardFromStacks, RefusesBrokenPositions) {
    EXPECT_THROW(Board::FromStacks({{{0, 0}, true, 1}, {{0, 0}, false, 2}}), std::invalid_argument);
    EXPECT_THROW(Board::FromStacks({{{0, 0}, true, 0}}), std::invalid_argument);
    // Twenty-five stacks on distinct cells, one more than the 24 a board holds. FromStacks and
    // Solve sit in one expression, so the check passes whichever of the two refuses.
    std::vector<Stack> tooMany;
    for (int i = 0; i < 25; ++i) tooMany.push_back({{i / 5, i % 5}, true, 1});
    EXPECT_THROW(Solve(Board::FromStacks(tooMany)), std::invalid_argument);
}

TEST(BoardFromStacks, KeyIgnoresTheOrderGiven) {
    Board a = Board::FromStacks({{{1, 0}, false, 2}, {{0, 1}, true, 1}});
    Board b = Board::FromStacks({{{0, 1}, true, 1}, {{1, 0}, false, 2}});
    EXPECT_EQ(a.Key(), b.Key());
    // Stacks() goes by row before column: (0,1) leads although `a` was given (1,0) first.
    EXPECT_EQ(a.Stacks().front().base, RowColModel(0, 1));
}

TEST(BoardSolve, CountsOfTheSmallestBoards) {
    auto pair = Solve(BoardOf({{C, C, _, _}}));
    EXPECT_TRUE(pair.solvable);
    EXPECT_EQ(pair.solution.size(), 1u);
    EXPECT_EQ(pair.positions, 3);  // the start and a closed pile on either cell
    EXPECT_EQ(pair.deadEnds, 0);
    EXPECT_EQ(pair.difficulty, 0.0);

    // Of the four first moves only furniture onto the middle cover wins; both moves after it do.
    auto row = Solve(BoardOf({{C, C, F, _}}));
    EXPECT_TRUE(row.solvable);
    EXPECT_EQ(row.solution, (std::vector<Move>{{{0, 2}, GAMEDIRECT::LEFT}, {{0, 0}, GAMEDIRECT::RIGHT}}));
    // The 8 positions are the start, the cell pairs {0,1}, {0,2} and {1,2}, and four final piles:
    // closed on 0 or 1, open on 1 or 2. The dead ends are {0,2}, whose stacks are apart, and the
    // two open piles.
    EXPECT_EQ(row.positions, 8);
    EXPECT_EQ(row.deadEnds, 3);
    // Four legal moves with one winner, after which nothing can go wrong: (4 - 1 + 0) / 1 = 3.
    EXPECT_DOUBLE_EQ(row.difficulty, 3.0);

    auto split = Solve(BoardOf({{C, F, C, _}}));
    EXPECT_FALSE(split.solvable);
    EXPECT_TRUE(split.solution.empty());
    EXPECT_TRUE(std::isinf(split.difficulty));

    auto alone = Solve(BoardOf({{_, C, _, _}}));
    EXPECT_FALSE(alone.solvable);
    EXPECT_EQ(alone.positions, 1);
    EXPECT_EQ(alone.deadEnds, 1);
}

TEST(BoardSolve, SolutionsReplayToThePass) {
    const std::vector<std::vector<int>> boards[] = {
        {{C, C, _, _}, {F, F, _, _}},
        {{F, C, F, _}, {F, C, F, _}, {_, F, _, _}},
        {{F, F, F, F}, {F, C, C, F}, {F, F, F, F}, {_, F, F, _}},
        {{C, F, F, C}, {F, F, _, F}, {F, C, F, F}, {F, C, F, F}, {F, _, F, F}, {C, F, F, C}},
    };
    for (const auto& definition : boards) {
        Board board = BoardOf(definition);
        auto result = Solve(board);
        ASSERT_TRUE(result.solvable) << board.Key();
        // Each move takes away exactly one stack, so a solution has n - 1 moves for n stacks,
        // whichever one the solver finds.
        EXPECT_EQ(result.solution.size(), board.Stacks().size() - 1);
        EXPECT_TRUE(ReplaySolves(board, result.solution)) << board.Key();
    }
}

TEST(BoardSolve, FromAGameInProgress) {
    // Two covers far apart with furniture between them, part of it already stacked.
    Board board = Board::FromStacks({{{0, 0}, true, 1}, {{0, 1}, false, 3}, {{0, 2}, true, 1}});
    EXPECT_FALSE(Solve(board).solvable);

    Board rescued = Board::FromStacks({{{0, 0}, true, 1}, {{0, 1}, true, 3}, {{1, 1}, false, 2}});
    auto result = Solve(rescued);
    ASSERT_TRUE(result.solvable);
    EXPECT_TRUE(ReplaySolves(rescued, result.solution));
    // The furniture has to go up first. Joining the two covers uses up the pair, and moving the
    // cover at (0,1) down leaves stacks at (0,0) and (1,1), which touch only diagonally.
    EXPECT_EQ(result.solution.front(), (Move{{1, 1}, GAMEDIRECT::UP}));
}

namespace {

// A plain search over the Board API, to hold the solver to. In a tutorial level a move the tutorial
// takes back leaves the position as it was: it is no move.
struct Reference {
    bool tutorial = false;
    std::map<std::string, double> mistakes;  // by cells still standing; infinity = no solution
    std::set<std::string> positions;
    std::set<std::string> deadEnds;

    std::vector<Move> MovesThatStand(const Board& board) const {
        std::vector<Move> moves;
        for (const Move& move : board.LegalMoves())
            if (!rules::TakenBackInTutorial(board, move, tutorial)) moves.push_back(move);
        return moves;
    }

    // Names a position by the cells that still hold a stack, so cell (1,2) becomes "12". Heights
    // stay out because neither the legal moves nor the win depend on them, and a base stays on its
    // cell until its stack is moved.
    static std::string CellsOf(const Board& board) {
        std::string key;
        for (const Stack& stack : board.Stacks())
            key += std::to_string(stack.base.Row() * 10 + stack.base.Col()) + " ";
        // For a single pile the cell alone doesn't tell a win from a dead end. In cover, cover,
        // furniture the pile on the middle cell is closed if the furniture moved first and open if
        // the first cover did.
        if (board.Stacks().size() == 1) key += board.LastMoveCoverOntoCover() ? "closed" : "open";
        return key;
    }

    // Returns the mean number of losing picks made before the board is solved, when moves are
    // picked evenly at random and a losing pick is counted and then picked again from the same
    // position.
    double Explore(const Board& board) {
        std::string key = CellsOf(board);
        positions.insert(key);
        // Returning here keeps a closed pile, which has no moves either, out of the dead ends.
        if (board.IsSolved()) return 0.0;
        const std::vector<Move> moves = MovesThatStand(board);
        if (moves.empty()) deadEnds.insert(key);
        // Different move orders reach the same cells, so a known value is reused instead of
        // searching again. The sets above are filled first, but inserting a key twice changes
        // nothing.
        if (auto it = mistakes.find(key); it != mistakes.end()) return it->second;
        int legal = 0, winning = 0;
        double sum = 0.0;
        for (const Move& move : moves) {
            Board next = board;
            next.Apply(move);
            double value = Explore(next);
            ++legal;
            if (!std::isinf(value)) ++winning, sum += value;
        }
        // With L legal moves, W winning ones and S the sum of the winners' values, the mean E
        // satisfies L * E = (L - W) * (1 + E) + S, which gives (L - W + S) / W. The case W = 0 is
        // taken out first, as it would divide by zero.
        double value = winning == 0 ? INFINITY : (legal - winning + sum) / winning;
        return mistakes[key] = value;
    }
};

}  // namespace

TEST(BoardSolve, AgreesWithAPlainSearchOnRandomBoards) {
    // The standard fixes this engine's output, so the seed gives the same boards on each run and
    // platform.
    std::mt19937 random(20240611);
    int tutorialOnlyUnsolvable = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<std::vector<int>> definition(3, std::vector<int>(4));
        for (auto& row : definition) {
            for (int& value : row) value = static_cast<int>(random() % 4) - 1;  // empty, cover, furniture x2
        }
        Board board = BoardOf(definition);
        if (board.Stacks().size() < 2) continue;
        for (bool tutorial : {false, true}) {
            Reference reference;
            reference.tutorial = tutorial;
            double mistakes = reference.Explore(board);
            auto result = Solve(board, tutorial);
            SCOPED_TRACE(board.Key() + (tutorial ? " in a tutorial level" : ""));
            EXPECT_EQ(result.solvable, !std::isinf(mistakes));
            EXPECT_EQ(result.positions, static_cast<std::int64_t>(reference.positions.size()));
            EXPECT_EQ(result.deadEnds, static_cast<std::int64_t>(reference.deadEnds.size()));
            if (result.solvable) {
                // The tolerance grows with the value: at a difficulty of 99 it is 0.01.
                EXPECT_NEAR(result.difficulty, mistakes, 1e-4 * (1.0 + mistakes));
                EXPECT_TRUE(ReplaySolves(board, result.solution));
                Board replay = board;
                // Whether a move is taken back depends on the position it is made from, so the
                // check comes before Apply.
                for (const Move& move : result.solution) {
                    EXPECT_FALSE(rules::TakenBackInTutorial(replay, move, tutorial))
                        << DirectionName(move.dir);
                    replay.Apply(move);
                }
            } else {
                EXPECT_TRUE(std::isinf(result.difficulty));
                // Counts the boards that only the tutorial rule makes unsolvable. Without one of
                // them, both runs would agree on solvability everywhere and that effect of the
                // rule would go untested.
                tutorialOnlyUnsolvable += tutorial && Solve(board).solvable;
            }
        }
    }
    EXPECT_GT(tutorialOnlyUnsolvable, 0) << "no board told the two rules apart";
}

TEST(BoardSolve, TheTutorialRuleTakesOutCoverOntoCoverBeforeTheLastMove) {
    auto threeCovers = Solve(BoardOf({{C, C, C, _}}), true);
    EXPECT_FALSE(threeCovers.solvable);
    // Each first move lays a cover on a cover while two stacks remain, so none stands, and the
    // start is both the only position and a dead end.
    EXPECT_EQ(threeCovers.positions, 1);
    EXPECT_EQ(threeCovers.deadEnds, 1);
    EXPECT_TRUE(Solve(BoardOf({{C, C, C, _}})).solvable);

    // Only the furniture onto the middle cover is a move that stands and wins; then either cover.
    auto row = Solve(BoardOf({{C, C, F, _}}), true);
    EXPECT_TRUE(row.solvable);
    EXPECT_EQ(row.solution, (std::vector<Move>{{{0, 2}, GAMEDIRECT::LEFT}, {{0, 0}, GAMEDIRECT::RIGHT}}));
    // Of the 8 positions under the plain rule, {1,2} and the two open piles behind it drop out.
    // Two first moves stand, middle cover onto furniture and furniture onto middle cover, and one
    // of them wins: (2 - 1 + 0) / 1 = 1.
    EXPECT_EQ(row.positions, 5);
    EXPECT_EQ(row.deadEnds, 1);
    EXPECT_DOUBLE_EQ(row.difficulty, 1.0);

    // The last move of two covers passes the level, so the tutorial lets it stand.
    EXPECT_TRUE(Solve(BoardOf({{C, C, _, _}}), true).solvable);
}
