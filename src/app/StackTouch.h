#pragma once
// Where a finger goes to touch a stack, worked out the way the game's pick ray sees the board.
#include <optional>
#include <vector>

#include "core/vocab/RowColModel.h"
#include "runtime/Math.h"

namespace rt {
class Scene;
}
class FurnitureController;

class StackTouch {
public:
    // The top centre of the stack's highest piece on screen first, then a grid over the part of
    // the stack's outline that is on screen, nearest to that point first. Empty when the scene
    // has no main camera or no piece of the stack is on screen.
    static std::vector<rt::Vec2> Candidates(const rt::Scene& scene,
                                            const std::vector<FurnitureController*>& stack);
    // The first candidate whose pick ray hits the stack at `cell` itself, and not the UI.
    static std::optional<rt::Vec2> Visible(const rt::Scene& scene,
                                           const std::vector<FurnitureController*>& stack,
                                           const RowColModel& cell);
    // Visible, or else the first candidate (a stack in front then takes the touch, as it would).
    static std::optional<rt::Vec2> Point(const rt::Scene& scene,
                                         const std::vector<FurnitureController*>& stack,
                                         const RowColModel& cell);
};
