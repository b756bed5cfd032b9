#pragma once
// A cell of the compacted board, and the slide direction: the words the game, the board rules and
// the bots share. Rows grow toward the bottom of the screen, columns to the right.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Math.h"

enum class GAMEDIRECT : std::int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3, UNKNOWN = 4 };

// The four slide directions, in the order the board rules, the tutorial hint and the bots try
// them.
inline constexpr std::array<GAMEDIRECT, 4> kSlideDirections = {GAMEDIRECT::LEFT, GAMEDIRECT::RIGHT,
                                                               GAMEDIRECT::UP, GAMEDIRECT::DOWN};

// "left", "right", "up", "down", or "unknown".
const char* DirectionName(GAMEDIRECT direction);
// The slide direction of that name; nothing for any other word, "unknown" included.
std::optional<GAMEDIRECT> DirectionNamed(std::string_view name);
// One unit toward the direction on screen (x to the right, y up); zero for UNKNOWN.
rt::Vec2 ScreenVector(GAMEDIRECT direction);

class RowColModel {
public:
    RowColModel(std::int32_t row, std::int32_t col) : row(row), col(col) {}

    std::int32_t Row() const { return row; }
    std::int32_t Col() const { return col; }

    RowColModel Left() const { return {row, col - 1}; }
    RowColModel Right() const { return {row, col + 1}; }
    RowColModel Up() const { return {row - 1, col}; }
    RowColModel Down() const { return {row + 1, col}; }
    // Left, Right, Up or Down by the direction; (-1, -1), where no piece ever stands, for UNKNOWN.
    RowColModel Neighbour(GAMEDIRECT direct) const;

    bool Equals(const RowColModel& other) const { return row == other.row && col == other.col; }
    bool operator==(const RowColModel& other) const { return Equals(other); }

    std::string ToString() const;

    // Vertical neighbours name the direction from rowCol toward this cell, horizontal ones the
    // direction from this cell toward rowCol; the rollback relies on exactly this mapping.
    GAMEDIRECT GetDirectWithSelf(const RowColModel& rowCol) const;

private:
    std::int32_t row;
    std::int32_t col;
};
