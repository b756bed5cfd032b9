/*
 * Turns a slide direction into its name, its screen vector or the neighbouring cell, and turns
 * names and cell pairs back into directions. The name lookup compares against DirectionName, so
 * both ways share one spelling. Board rows grow downward while screen y grows upward, so UP means
 * row - 1 on the board but y + 1 on screen.
 */
#include "core/vocab/RowColModel.h"

const char* DirectionName(GAMEDIRECT direction) {
    switch (direction) {
        case GAMEDIRECT::LEFT:
            return "left";
        case GAMEDIRECT::RIGHT:
            return "right";
        case GAMEDIRECT::UP:
            return "up";
        case GAMEDIRECT::DOWN:
            return "down";
        case GAMEDIRECT::UNKNOWN:
            break;
    }
    return "unknown";
}

std::optional<GAMEDIRECT> DirectionNamed(std::string_view name) {
    for (GAMEDIRECT direction : kSlideDirections)
        if (name == DirectionName(direction)) return direction;
    return std::nullopt;
}

rt::Vec2 ScreenVector(GAMEDIRECT direction) {
    switch (direction) {
        case GAMEDIRECT::LEFT:
            return {-1.0f, 0.0f};
        case GAMEDIRECT::RIGHT:
            return {1.0f, 0.0f};
        case GAMEDIRECT::UP:
            return {0.0f, 1.0f};
        case GAMEDIRECT::DOWN:
            return {0.0f, -1.0f};
        case GAMEDIRECT::UNKNOWN:
            break;
    }
    return rt::Vec2(0.0f);
}

RowColModel RowColModel::Neighbour(GAMEDIRECT direct) const {
    switch (direct) {
        case GAMEDIRECT::LEFT:
            return Left();
        case GAMEDIRECT::RIGHT:
            return Right();
        case GAMEDIRECT::UP:
            return Up();
        case GAMEDIRECT::DOWN:
            return Down();
        case GAMEDIRECT::UNKNOWN:
            break;
    }
    return {-1, -1};
}

std::string RowColModel::ToString() const {
    return "{row:" + std::to_string(row) + ",col:" + std::to_string(col) + "}";
}

// Rows are tested first and the column is then ignored, so a diagonal neighbour also reads as UP
// or DOWN. From cell (2,1), rowCol (3,1) gives UP and (2,2) gives RIGHT.
GAMEDIRECT RowColModel::GetDirectWithSelf(const RowColModel& rowCol) const {
    if (rowCol.row - 1 == row) return GAMEDIRECT::UP;
    if (rowCol.row + 1 == row) return GAMEDIRECT::DOWN;
    if (rowCol.col - 1 == col) return GAMEDIRECT::RIGHT;
    if (rowCol.col + 1 == col) return GAMEDIRECT::LEFT;
    return GAMEDIRECT::UNKNOWN;
}
