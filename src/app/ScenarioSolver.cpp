/*
 * Hands on the moves the rules solver found, or nothing when the board is unsolvable.
 */
#include "app/ScenarioSolver.h"

std::optional<std::vector<rules::Move>> ScenarioSolver::Plan(const rules::Board& board, bool tutorialLevel) {
    rules::SolveResult result = rules::Solve(board, tutorialLevel);
    if (!result.solvable) return std::nullopt;
    return std::move(result.solution);
}
