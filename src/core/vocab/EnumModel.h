/*
 * Fixes the 32-bit values for kinds of level and furniture, and words a level type, with
 * everything but BONUS reading as "normal".
 */
#pragma once
#include <cstdint>
#include <string>

enum class LEVELTYPE : std::int32_t { NORMAL = 0, BONUS = 1 };
enum class FurnitureType : std::int32_t { NORMAL = 0, BONUS = 1, COVER = 2 };
enum class CARDOOR : std::int32_t { INSITE = 0, OUTSITE = 1, BEHIND = 2 };

class EnumModel {};

// "normal" / "bonus", as analytics reports a level type.
inline std::string LevelTypeName(LEVELTYPE type) {
    return type == LEVELTYPE::BONUS ? "bonus" : "normal";
}
