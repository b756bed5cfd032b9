#pragma once
// Plans the moves that pass a level from the position on the board. In tutorial levels the
// game takes back a cover-onto-cover move that does not pass the level, so such plans avoid
// those moves.
#include <optional>
#include <vector>

#include "core/rules/BoardRules.h"

class ScenarioSolver {
public:
    // Nothing when the position cannot be passed. Throws std::invalid_argument for more than
    // rules::kMaxStacks stacks.
    static std::optional<std::vector<rules::Move>> Plan(const rules::Board& board, bool tutorialLevel);
};
