/*
 * SetFurniture replaces node and component together, null clearing both, in one instance built on
 * first use.
 */
#include "core/HoldModel.h"

#include "core/FurnitureController.h"
#include "runtime/Node.h"

HoldModel& HoldModel::Instance() {
    static HoldModel instance;
    return instance;
}

void HoldModel::SetFurniture(rt::Node* node) {
    furniture = node;
    FTContoller = node != nullptr ? node->GetComponent<FurnitureController>() : nullptr;
}
