#pragma once
// Local Euler angles (degrees) of a flip's half turn in each slide direction: the top of the
// stack tips toward the slide. The wobble leans 15 degrees that way and a rollback turns back
// through the quarter turn, so both are fractions of this one table.
#include "core/vocab/RowColModel.h"
#include "runtime/Math.h"

inline rt::Vec3 FlipRotation(GAMEDIRECT direction) {
    switch (direction) {
        case GAMEDIRECT::LEFT:
            return {0.0f, 0.0f, 180.0f};
        case GAMEDIRECT::RIGHT:
            return {0.0f, 0.0f, -180.0f};
        case GAMEDIRECT::UP:
            return {180.0f, 0.0f, 0.0f};
        case GAMEDIRECT::DOWN:
            return {-180.0f, 0.0f, 0.0f};
        case GAMEDIRECT::UNKNOWN:
            break;
    }
    return rt::Vec3(0.0f);
}

inline rt::Vec3 WobbleRotation(GAMEDIRECT direction) {
    return FlipRotation(direction) / 12.0f;
}

// First target of the rollback of a flip made in `flip`.
inline rt::Vec3 RollbackRotation(GAMEDIRECT flip) {
    return FlipRotation(flip) * 0.5f;
}
