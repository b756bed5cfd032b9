#pragma once
// A cell of the compacted board, and the slide direction. Rows grow toward the bottom of the
// screen, columns to the right.
#include <cstdint>
#include <string>

enum class GAMEDIRECT : std::int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3, UNKNOWN = 4 };

class RowColModel {
public:
    RowColModel(std::int32_t row, std::int32_t col) : row(row), col(col) {}

    std::int32_t Row() const { return row; }
    std::int32_t Col() const { return col; }

    RowColModel Left() const { return {row, col - 1}; }
    RowColModel Right() const { return {row, col + 1}; }
    RowColModel Up() const { return {row - 1, col}; }
    RowColModel Down() const { return {row + 1, col}; }

    bool Equals(const RowColModel& other) const { return row == other.row && col == other.col; }
    bool operator==(const RowColModel& other) const { return Equals(other); }

    std::string ToString() const {
        return "{row:" + std::to_string(row) + ",col:" + std::to_string(col) + "}";
    }

    // Vertical neighbours name the direction from rowCol toward this cell, horizontal ones the
    // direction from this cell toward rowCol; the rollback relies on exactly this mapping.
    GAMEDIRECT GetDirectWithSelf(const RowColModel& rowCol) const {
        if (rowCol.row - 1 == row) return GAMEDIRECT::UP;
        if (rowCol.row + 1 == row) return GAMEDIRECT::DOWN;
        if (rowCol.col - 1 == col) return GAMEDIRECT::RIGHT;
        if (rowCol.col + 1 == col) return GAMEDIRECT::LEFT;
        return GAMEDIRECT::UNKNOWN;
    }

private:
    std::int32_t row;
    std::int32_t col;
};
