#pragma once
// The start of a coin flight: usually a reward's coin icon. Its world position is taken when the
// model is made (the middle of its rectangle for a UI node, wherever its pivot is); the flight
// works out where that is in the coin layer.
#include "runtime/Math.h"

namespace rt {
class Camera;
class Node;
}  // namespace rt

namespace FLYCOIN {

class OriginCoinModel {
public:
    // `camera` sees the start object when it lies outside the UI (none for a UI icon). Throws
    // std::invalid_argument without a start object.
    OriginCoinModel(rt::Node* transform, rt::Camera* camera);

    rt::Node* transform = nullptr;
    rt::Vec3 position{0.0f};
    rt::Vec3 localPosition{0.0f};
    rt::Camera* camera = nullptr;
    rt::Vec3 screenPosition{0.0f};
};

// The world point a flight leaves from or lands on: the middle of a UI node's rectangle, or the
// node's position.
rt::Vec3 IconCentre(const rt::Node& icon);

}  // namespace FLYCOIN

using FLYCOIN::OriginCoinModel;
