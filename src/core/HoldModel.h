#pragma once
// The stack held by the finger; one for the whole run.
#include "runtime/Math.h"

namespace rt {
class Node;
}
class FurnitureController;

class HoldModel {
public:
    static HoldModel& Instance();

    rt::Node* Furniture() const { return furniture; }
    // Also sets FTContoller to the node's piece component.
    void SetFurniture(rt::Node* node);

    bool isHold = false;
    rt::Node* furniture = nullptr;
    FurnitureController* FTContoller = nullptr;
    rt::Vec3 holdPosition{0.0f};
};
