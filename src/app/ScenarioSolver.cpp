#include "app/ScenarioSolver.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace {

class TakeBackFreeSearch {
public:
    std::optional<std::vector<rules::Move>> Run(const rules::Board& board) {
        if (Search(board)) {
            std::reverse(path_.begin(), path_.end());
            return path_;
        }
        return std::nullopt;
    }

private:
    bool Search(const rules::Board& board) {
        if (board.IsSolved()) return true;
        if (!seen_.insert(board.Key()).second) return false;
        for (const rules::Move& move : board.LegalMoves()) {
            if (rules::TakenBackInTutorial(board, move, true)) continue;
            rules::Board next = board;
            if (!next.Apply(move)) continue;
            if (Search(next)) {
                path_.push_back(move);
                return true;
            }
        }
        return false;
    }

    std::unordered_set<std::string> seen_;
    std::vector<rules::Move> path_;  // filled from the pass backwards
};

}  // namespace

std::optional<std::vector<rules::Move>> ScenarioSolver::Plan(const rules::Board& board, bool tutorialLevel) {
    const rules::SolveResult result = rules::Solve(board);
    if (!result.solvable) return std::nullopt;
    rules::Board replay = board;
    bool usable = true;
    for (const rules::Move& move : result.solution) {
        if (rules::TakenBackInTutorial(replay, move, tutorialLevel) || !replay.Apply(move)) {
            usable = false;
            break;
        }
    }
    if (usable) return result.solution;
    return TakeBackFreeSearch().Run(board);
}
