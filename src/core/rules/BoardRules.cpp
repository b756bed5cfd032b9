/*
 * Models the board as stacks standing on cells, plays moves on it and searches it for a solution.
 * Compact strips empty rows and columns from a definition, FromCompact turns what is left into
 * stacks, and Apply merges one stack into a neighbour without shifting the others. Base cells
 * therefore never move, which lets the solver work out neighbours once and describe a position by
 * the set of stacks still standing. The solver first marks the reachable sets, then settles their
 * outcomes, and from those tables counts positions and traces a solution.
 */
#include "core/rules/BoardRules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <stdexcept>

namespace rules {

namespace {

constexpr int kDefinitionColumns = 4;

bool CellLess(const RowColModel& a, const RowColModel& b) {
    return a.Row() != b.Row() ? a.Row() < b.Row() : a.Col() < b.Col();
}

// Must run before any column is read: the indexing by column in ColumnIsEmpty and Compact relies
// on each row holding four values.
void RequireFourValues(const std::vector<std::vector<int>>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != kDefinitionColumns) {
            throw std::invalid_argument("row " + std::to_string(r) + " holds " +
                                        std::to_string(rows[r].size()) + " values, expected " +
                                        std::to_string(kDefinitionColumns));
        }
    }
}

// A negative value marks an empty cell. With no rows at all every column counts as empty, so the
// compact board comes out with 0 columns.
bool ColumnIsEmpty(const std::vector<std::vector<int>>& rows, int col) {
    return std::all_of(rows.begin(), rows.end(), [col](const std::vector<int>& row) { return row[col] < 0; });
}

}  // namespace

// Rows {-1,0,-1,2}, {-1,-1,-1,-1}, {-1,3,-1,-1} keep columns 1 and 3 and become {0,2}, {3,-1}.
// Gaps inside a kept row stay negative, while cells separated only by dropped rows or columns
// become neighbours.
CompactBoard Compact(const std::vector<std::vector<int>>& arrange2DList) {
    RequireFourValues(arrange2DList);
    CompactBoard board;
    for (int c = 0; c < kDefinitionColumns; ++c) {
        if (!ColumnIsEmpty(arrange2DList, c)) board.keptColumns.push_back(c);
    }
    board.columns = static_cast<int>(board.keptColumns.size());
    for (const auto& row : arrange2DList) {
        std::vector<int> kept;
        kept.reserve(board.keptColumns.size());
        for (int c : board.keptColumns) kept.push_back(row[c]);
        if (std::any_of(kept.begin(), kept.end(), [](int v) { return v >= 0; })) board.rows.push_back(kept);
    }
    return board;
}

Board Board::FromCompact(const CompactBoard& board) {
    std::vector<Stack> stacks;
    for (std::size_t r = 0; r < board.rows.size(); ++r) {
        for (std::size_t c = 0; c < board.rows[r].size(); ++c) {
            int value = board.rows[r][c];
            if (value < 0) continue;
            stacks.push_back({{static_cast<int>(r), static_cast<int>(c)}, value == 0, 1});
        }
    }
    return FromStacks(std::move(stacks));
}

Board Board::FromStacks(std::vector<Stack> stacks, bool lastMoveCoverOntoCover) {
    // Sorting puts equal bases side by side, so comparing with the previous stack finds each
    // duplicate. It also fixes the order that LegalMoves, Key and the solver's stack numbers
    // follow.
    std::sort(stacks.begin(), stacks.end(),
              [](const Stack& a, const Stack& b) { return CellLess(a.base, b.base); });
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        const Stack& stack = stacks[i];
        std::string where =
            "stack at (" + std::to_string(stack.base.Row()) + "," + std::to_string(stack.base.Col()) + ")";
        if (stack.pieces < 1)
            throw std::invalid_argument(where + " holds " + std::to_string(stack.pieces) + " pieces");
        if (i > 0 && stacks[i - 1].base == stack.base) throw std::invalid_argument(where + " is given twice");
    }
    Board result;
    result.stacks_ = std::move(stacks);
    result.lastCoverOntoCover_ = lastMoveCoverOntoCover;
    return result;
}

// Gives null for an empty cell. The pointer looks into the board's own vector, so a later
// successful Apply can leave it dangling or on another stack.
const Stack* Board::StackAt(const RowColModel& base) const {
    for (const Stack& stack : stacks_) {
        if (stack.base == base) return &stack;
    }
    return nullptr;
}

int Board::TotalPieces() const {
    int total = 0;
    for (const Stack& stack : stacks_) total += stack.pieces;
    return total;
}

std::vector<Move> Board::LegalMoves() const {
    std::vector<Move> moves;
    for (const Stack& stack : stacks_) {
        for (GAMEDIRECT dir : kSlideDirections) {
            if (StackAt(stack.base.Neighbour(dir))) moves.push_back({stack.base, dir});
        }
    }
    return moves;
}

// The target keeps its cell and its base; only its piece count grows. A stack of 2 moved onto a
// stack of 1 leaves 3 pieces at the target's cell. When either cell has no stack the result is
// false and the board is unchanged.
bool Board::Apply(const Move& move) {
    auto moved =
        std::find_if(stacks_.begin(), stacks_.end(), [&](const Stack& s) { return s.base == move.from; });
    if (moved == stacks_.end()) return false;
    const RowColModel targetCell = move.from.Neighbour(move.dir);
    auto target =
        std::find_if(stacks_.begin(), stacks_.end(), [&](const Stack& s) { return s.base == targetCell; });
    if (target == stacks_.end()) return false;
    target->pieces += moved->pieces;
    lastCoverOntoCover_ = moved->baseIsCover && target->baseIsCover;
    stacks_.erase(moved);
    return true;
}

// One stack alone is not enough: a lone cover that no move produced is unsolved unless the board
// was built with the flag set.
bool Board::IsSolved() const {
    return stacks_.size() == 1 && lastCoverOntoCover_;
}

// An empty board also counts as stuck, having no moves and no single stack.
bool Board::IsStuck() const {
    return !IsSolved() && LegalMoves().empty();
}

// A cover-based stack of 2 at (0,0) beside a single other piece at (0,1) gives "0,0C2;0,1F1;". The
// trailing star keeps apart boards with equal stacks whose last moves differ, since IsSolved
// depends on that.
std::string Board::Key() const {
    std::string key;
    for (const Stack& stack : stacks_) {
        key += std::to_string(stack.base.Row()) + "," + std::to_string(stack.base.Col()) +
               (stack.baseIsCover ? "C" : "F") + std::to_string(stack.pieces) + ";";
    }
    if (lastCoverOntoCover_) key += "*";
    return key;
}

bool TakenBackInTutorial(bool tutorialLevel, bool movedOnCover, bool targetOnCover, bool passes) {
    return tutorialLevel && movedOnCover && targetOnCover && !passes;
}

// Tries the move on a copy, because whether it passes is known only after it is made. A move with
// a stack missing at either end is not taken back.
bool TakenBackInTutorial(const Board& board, const Move& move, bool tutorialLevel) {
    const Stack* from = board.StackAt(move.from);
    const Stack* to = board.StackAt(move.from.Neighbour(move.dir));
    if (!from || !to) return false;
    Board after = board;
    after.Apply(move);
    return TakenBackInTutorial(tutorialLevel, from->baseIsCover, to->baseIsCover, after.IsSolved());
}

namespace {

constexpr float kNoSolution = std::numeric_limits<float>::infinity();

// std::popcount compiles to a library call without a target flag; this is the hot loop's own.
int Bits(std::uint32_t x) {
    // Sums bits in pairs, then in fours, then in bytes, and the multiplication gathers the byte
    // sums in the top byte. For 1011 the pairs hold 1 and 2, the group of four 3.
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return static_cast<int>((((x + (x >> 4)) & 0x0f0f0f0fu) * 0x01010101u) >> 24);
}

// Exhaustive search over every position reachable from a board. A position is the set of stacks
// still standing (bit i = stack i of the start board); moving a stack clears its bit whatever its
// target, so each position leads to smaller ones and one pass upward settles them all. Whether the
// tutorial takes a move back depends on the kinds of the two bases and on whether the move leaves
// one stack, all of which the set tells, so the tutorial's positions are the same sets.
class Solver {
public:
    Solver(const Board& board, bool tutorialLevel) : board_(board), tutorial_(tutorialLevel) {
        const auto& stacks = board.Stacks();
        // The tables built in Run have room for every subset of the stacks, so their size doubles
        // with each stack; the neighbour arrays end at kMaxStacks.
        if (stacks.size() > kMaxStacks) {
            throw std::invalid_argument("the solver takes at most " + std::to_string(kMaxStacks) +
                                        " stacks, not " + std::to_string(stacks.size()));
        }
        count_ = static_cast<int>(stacks.size());
        for (int i = 0; i < count_; ++i) {
            std::uint32_t around = 0;
            for (GAMEDIRECT dir : kSlideDirections) {
                int index = IndexOf(stacks[i].base.Neighbour(dir));
                neighbourIndex_[i][static_cast<int>(dir)] = index;
                if (index >= 0) around |= 1u << index;
            }
            neighbours_[i] = around;
            if (stacks[i].baseIsCover) covers_ |= 1u << i;
        }
    }

    SolveResult Run() {
        // The set of stacks cannot tell whether the last move was cover onto cover, so a start of
        // one stack or none asks the board itself.
        if (count_ <= 1) return SingleStack();
        const std::uint32_t start = (1u << count_) - 1u;
        MarkReachable(start);
        SettleOutcomes(start);
        SolveResult result;
        result.solvable = mistakes_[start] != kNoSolution;
        result.difficulty = result.solvable ? mistakes_[start] : std::numeric_limits<double>::infinity();
        CountPositions(start, result);
        if (result.solvable) result.solution = Trace(start);
        return result;
    }

private:
    int IndexOf(const RowColModel& cell) const {
        const auto& stacks = board_.Stacks();
        for (int i = 0; i < count_; ++i) {
            if (stacks[i].base == cell) return i;
        }
        return -1;
    }

    bool Reachable(std::uint32_t mask) const { return (reachable_[mask >> 6] >> (mask & 63)) & 1ULL; }
    void SetReachable(std::uint32_t mask) { reachable_[mask >> 6] |= 1ULL << (mask & 63); }
    bool IsCover(int index) const { return (covers_ >> index) & 1u; }

    // The covers that a cover-based stack moved onto in a position of `stacks` stacks is taken back
    // from; read once per position, since the hot loops ask per stack.
    std::uint32_t CoversTakenBack(int stacks) const {
        // With two stacks left a cover onto a cover passes the level and stands, so nothing is
        // masked; with three or more it is taken back.
        return tutorial_ && TakenBackInTutorial(tutorial_, true, true, stacks == 2) ? covers_ : 0u;
    }
    // The stacks of the position `mask` that the stack `from` can be moved onto so that it stands.
    std::uint32_t Targets(std::uint32_t mask, int from, std::uint32_t coversTakenBack) const {
        const std::uint32_t targets = neighbours_[from] & mask;
        return coversTakenBack != 0 && IsCover(from) ? targets & ~coversTakenBack : targets;
    }

    SolveResult SingleStack() const {
        SolveResult result;
        result.positions = 1;
        result.solvable = board_.IsSolved();
        result.difficulty = result.solvable ? 0.0 : std::numeric_limits<double>::infinity();
        result.deadEnds = result.solvable ? 0 : 1;
        return result;
    }

    // Children are smaller numbers than their parent, so walking down from the start sees every
    // parent before its children.
    void MarkReachable(std::uint32_t start) {
        reachable_.assign((static_cast<std::size_t>(start) >> 6) + 1, 0);
        SetReachable(start);
        for (std::uint32_t mask = start; mask != 0; --mask) {
            if (!Reachable(mask)) continue;
            const int stacks = Bits(mask);
            if (stacks < 2) continue;
            const std::uint32_t takenBack = CoversTakenBack(stacks);
            for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1) {
                int from = std::countr_zero(rest);
                if (Targets(mask, from, takenBack)) SetReachable(mask & ~(1u << from));
            }
        }
    }

    // Expected wrong moves (see SolveResult::difficulty) of every position of two stacks or more;
    // kNoSolution where none exists.
    void SettleOutcomes(std::uint32_t start) {
        mistakes_.assign(static_cast<std::size_t>(start) + 1, kNoSolution);
        // Walking up settles each smaller set before the sets that lead to it. Unreachable sets
        // are settled too; reachability matters just to the count.
        for (std::uint32_t mask = 1; mask <= start; ++mask) {
            int stacks = Bits(mask);
            if (stacks < 2) continue;
            const std::uint32_t takenBack = CoversTakenBack(stacks);
            int legal = 0;
            int winning = 0;
            double winningMistakes = 0.0;
            for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1) {
                int from = std::countr_zero(rest);
                std::uint32_t targets = Targets(mask, from, takenBack);
                if (targets == 0) continue;
                int moves = Bits(targets);
                legal += moves;
                // The last move is judged by its two bases and not looked up, because sets of one
                // stack keep kNoSolution in the table.
                if (stacks == 2) {
                    if (IsCover(from) && (targets & covers_)) winning += moves;
                    continue;
                }
                float next = mistakes_[mask & ~(1u << from)];
                if (next == kNoSolution) continue;
                winning += moves;
                winningMistakes += static_cast<double>(next) * moves;
            }
            // Mean number of losing picks when a legal move is drawn at random and a losing one is
            // drawn again. Take F, C, C in a row, C being a cover: of 4 legal moves only F onto
            // its neighbour wins, with 0 mistakes after it, so (3 + 0) / 1 = 3. In the tutorial
            // the two moves of a cover onto a cover drop out, leaving (1 + 0) / 1 = 1.
            if (winning > 0) {
                mistakes_[mask] =
                    static_cast<float>((static_cast<double>(legal - winning) + winningMistakes) / winning);
            }
        }
    }

    void CountPositions(std::uint32_t start, SolveResult& result) const {
        // Two slots per stack: odd for a final stack made by cover onto cover, even for one made
        // otherwise, so one cell can count as two end positions. The row F, C, C outside the
        // tutorial has 4 positions of two or more stacks and 4 final ones; 3 of the 8 are dead
        // ends.
        std::vector<bool> singleSeen(static_cast<std::size_t>(count_) * 2, false);
        for (std::uint32_t mask = 1; mask <= start; ++mask) {
            int stacks = Reachable(mask) ? Bits(mask) : 0;
            if (stacks < 2) continue;
            const std::uint32_t takenBack = CoversTakenBack(stacks);
            ++result.positions;
            bool anyMove = false;
            for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1) {
                int from = std::countr_zero(rest);
                std::uint32_t targets = Targets(mask, from, takenBack);
                if (targets == 0) continue;
                anyMove = true;
                if (stacks == 2) {
                    int to = std::countr_zero(targets);
                    singleSeen[static_cast<std::size_t>(to) * 2 + (IsCover(from) && IsCover(to) ? 1 : 0)] =
                        true;
                }
            }
            if (!anyMove) ++result.deadEnds;
        }
        for (std::size_t slot = 0; slot < singleSeen.size(); ++slot) {
            if (!singleSeen[slot]) continue;
            ++result.positions;
            if (slot % 2 == 0) ++result.deadEnds;
        }
    }

    bool Wins(std::uint32_t mask, int from, int to) const {
        const int stacks = Bits(mask);
        if (!((Targets(mask, from, CoversTakenBack(stacks)) >> to) & 1u)) return false;
        if (stacks == 2) return IsCover(from) && IsCover(to);
        return mistakes_[mask & ~(1u << from)] != kNoSolution;
    }

    // Follows the first winning move of each position, in the order of Board::LegalMoves.
    std::vector<Move> Trace(std::uint32_t mask) const {
        std::vector<Move> solution;
        while (Bits(mask) > 1) {
            std::optional<Move> next;
            for (std::uint32_t rest = mask; rest != 0 && !next; rest &= rest - 1) {
                int from = std::countr_zero(rest);
                for (GAMEDIRECT dir : kSlideDirections) {
                    int to = neighbourIndex_[from][static_cast<int>(dir)];
                    if (to < 0 || !((mask >> to) & 1u) || !Wins(mask, from, to)) continue;
                    next = Move{board_.Stacks()[from].base, dir};
                    mask &= ~(1u << from);
                    break;
                }
            }
            // Not reached from a solvable start, since each winning move leads to a set that has
            // one of its own; otherwise it keeps the loop from spinning.
            if (!next) break;
            solution.push_back(*next);
        }
        return solution;
    }

    // Held by reference, so the board must outlive the solver; Solve keeps the solver within one
    // call.
    const Board& board_;
    const bool tutorial_;
    int count_ = 0;
    std::array<std::uint32_t, kMaxStacks> neighbours_{};
    std::array<std::array<int, 4>, kMaxStacks> neighbourIndex_{};
    std::uint32_t covers_ = 0;
    std::vector<std::uint64_t> reachable_;
    std::vector<float> mistakes_;
};

}  // namespace

SolveResult Solve(const Board& board, bool tutorialLevel) {
    return Solver(board, tutorialLevel).Run();
}

}  // namespace rules
