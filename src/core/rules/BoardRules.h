#pragma once
// The board rules without any scene: compaction of a level definition, stacks, legal flips,
// the solved and stuck tests, and a solver. The game, the level checker and the bots share them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/vocab/RowColModel.h"

namespace rules {

// A level definition after empty columns and rows are removed. rows[r][c]: negative = empty,
// 0 = cover, positive = furniture (or a bonus piece).
struct CompactBoard {
    int columns = 0;
    std::vector<std::vector<int>> rows;
    std::vector<int> keptColumns;  // original column index of each kept column
};

// Drops every column that is negative in all rows, then every row left with no value >= 0.
// Rows must hold exactly four values: otherwise std::invalid_argument naming the row.
CompactBoard Compact(const std::vector<std::vector<int>>& arrange2DList);

struct Stack {
    RowColModel base{0, 0};  // start cell of the base piece
    bool baseIsCover = false;
    int pieces = 1;  // pieces in the stack, the base included
};

struct Move {
    RowColModel from{0, 0};  // base cell of the moved stack
    GAMEDIRECT dir = GAMEDIRECT::UNKNOWN;
    bool operator==(const Move&) const = default;
};

// Stacks standing on the board. A move flips the stack at `from` onto the stack standing in the
// orthogonally adjacent cell in `dir`; the two become one stack on the target's base.
class Board {
public:
    static Board FromCompact(const CompactBoard& board);
    // A position of a game in progress. Throws std::invalid_argument when two stacks share a base
    // cell or a stack holds fewer than one piece.
    static Board FromStacks(std::vector<Stack> stacks, bool lastMoveCoverOntoCover = false);

    const std::vector<Stack>& Stacks() const { return stacks_; }
    const Stack* StackAt(const RowColModel& base) const;
    int TotalPieces() const;
    std::vector<Move> LegalMoves() const;
    // False (board unchanged) when the move is not legal.
    bool Apply(const Move& move);
    // Solved: one stack left and the last move put a cover-based stack onto a cover-based one.
    bool IsSolved() const;
    // No stack can move and the board is not solved.
    bool IsStuck() const;
    bool LastMoveCoverOntoCover() const { return lastCoverOntoCover_; }
    // Canonical text of the whole position (cells, kinds, piece counts and the last-move flag),
    // equal for equal positions whatever order the stacks were given in; for memos of searches.
    std::string Key() const;

private:
    std::vector<Stack> stacks_;
    bool lastCoverOntoCover_ = false;
};

// The tutorial's one rule: in a tutorial level, a move of a cover-based stack onto a cover-based
// stack that does not pass the level is taken back at once.
bool TakenBackInTutorial(bool tutorialLevel, bool movedOnCover, bool targetOnCover, bool passes);
// The same for a move on `board` (false for a move that is not legal).
bool TakenBackInTutorial(const Board& board, const Move& move, bool tutorialLevel);

// Positions are told apart by the cells that still hold a stack (and, once a single stack is left,
// by whether the last move was cover onto cover): how the pieces are shared out between the stacks
// never changes which moves follow.
struct SolveResult {
    bool solvable = false;
    std::vector<Move> solution;  // from the given position to the pass
    std::int64_t positions = 0;  // distinct positions reached
    std::int64_t deadEnds = 0;   // stuck positions reached
    // Expected number of moves into a position with no solution that a player makes who picks
    // uniformly among the legal moves and takes such a move back at once; 0 when no move can go
    // wrong, infinity when the position has no solution.
    double difficulty = 0.0;
};

// The most stacks a level lays out: a full board of 4 columns and 6 rows.
inline constexpr int kMaxStacks = 24;

// Exhaustive search with memo; boards of the game's size (at most 4 x 6) finish quickly. In a
// tutorial level a move the tutorial takes back (TakenBackInTutorial) leaves the position as it
// was: it is no move, so neither the solution, nor the positions, nor the difficulty count it.
// Throws std::invalid_argument for more than kMaxStacks stacks.
SolveResult Solve(const Board& board, bool tutorialLevel = false);

}  // namespace rules
