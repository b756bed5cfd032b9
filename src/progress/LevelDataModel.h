#pragma once
// One level definition as read from "GameData/Level" or "GameData/BonusLevel".
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "core/vocab/EnumModel.h"

class LevelDataModel {
public:
    std::int32_t lvId = 0;
    std::vector<std::vector<std::int32_t>> arrange2DList;
    LEVELTYPE type = LEVELTYPE::NORMAL;

    // Parses a level file (a JSON array of level objects). A stored "lvId" or "type" that is not
    // a 32-bit integer (0 or 1 for the type) is ignored: both are set when a level is handed out.
    // Throws std::runtime_error whose text names `sourceName` and the position of the fault: the
    // JSON byte offset of a syntax error, or "level 12, row 3" (positions in the file, counting
    // from 0) for a wrong shape.
    static std::vector<LevelDataModel> ParseList(const std::string& text, const std::string& sourceName);
};
