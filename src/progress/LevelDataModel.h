#pragma once
// One level definition as read from "GameData/Level" or "GameData/BonusLevel".
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/EnumModel.h"

class LevelDataModel {
public:
    std::int32_t lvId = 0;
    std::vector<std::vector<std::int32_t>> arrange2DList;
    LEVELTYPE type = LEVELTYPE::NORMAL;

    // Parses a level file (a JSON array of level objects). Throws std::runtime_error whose text
    // names `sourceName` and the position of the fault (JSON offset, or the level index and row).
    static std::vector<LevelDataModel> ParseList(const std::string& text, const std::string& sourceName);
};
