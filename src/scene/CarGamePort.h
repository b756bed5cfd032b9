#pragma once
// What the truck of a level tells the game that created it: a door starts closing, a door has
// shut (the clunk caption), the truck has driven off; and which pieces its pile holds. The game
// fills it when it creates the truck. A truck with no game (a display model, a test rig) tells
// nobody and takes its pile holder's own children, lowest first.
#include <vector>

#include "core/vocab/EnumModel.h"

namespace rt {
class Node;
}

class CarGamePort {
public:
    virtual ~CarGamePort() = default;

    virtual void PlayEffectDoorClose(CARDOOR door);
    virtual void PlayGameClunkAnimation();
    virtual void GamePassOption();
    // The pile's pieces in the order the truck lifts them.
    virtual std::vector<rt::Node*> PilePieces(rt::Node& funitureParent);

    // The port of a truck that no game drives.
    static CarGamePort& Nobody();
};
