/*
 * Gives each notification an empty default and orders a pile by height, so a truck can play its
 * full sequence with no game attached.
 */
#include "scene/CarGamePort.h"

#include <algorithm>

#include "runtime/Node.h"

void CarGamePort::PlayEffectDoorClose(CARDOOR /*door*/) {}

void CarGamePort::PlayGameClunkAnimation() {}

void CarGamePort::GamePassOption() {}

std::vector<rt::Node*> CarGamePort::PilePieces(rt::Node& funitureParent) {
    std::vector<rt::Node*> pieces = funitureParent.Children();
    // Sorts a copy, and pieces of equal height keep their child order.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const rt::Node* a, const rt::Node* b) { return a->Position().y < b->Position().y; });
    return pieces;
}

CarGamePort& CarGamePort::Nobody() {
    static CarGamePort nobody;
    return nobody;
}
