// The level file reader and the board compaction that follows it at every level start.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/rules/BoardRules.h"
#include "progress/LevelDataModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<LevelDataModel> levels;
    try {
        levels = LevelDataModel::ParseList(text, "GameData/Level");
    } catch (const std::runtime_error&) {
        return 0;  // refused with a message: what the reader promises
    }
    for (const LevelDataModel& level : levels) {
        if (level.type != LEVELTYPE::NORMAL && level.type != LEVELTYPE::BONUS) __builtin_trap();
        for (const auto& row : level.arrange2DList)
            if (row.size() != 4) __builtin_trap();
        try {
            const rules::Board board = rules::Board::FromCompact(rules::Compact(level.arrange2DList));
            (void)board.LegalMoves();
        } catch (const std::invalid_argument&) {
            // More than 24 stacks: the level checker reports it.
        }
    }
    return 0;
}
