/*
 * Records where a coin flight ends, as the icon's world centre and the node's local position,
 * after refusing a null node.
 */
#include "pages/AimCoinModel.h"

#include <stdexcept>

#include "pages/OriginCoinModel.h"
#include "runtime/Node.h"

namespace FLYCOIN {

AimCoinModel::AimCoinModel(rt::Node* transform, rt::Text* text, rt::Camera* camera)
    : transform(transform), text(text), camera(camera) {
    if (!transform) throw std::invalid_argument("a coin flight needs an object to land on");
    position = IconCentre(*transform);
    localPosition = transform->LocalPosition();
}

}  // namespace FLYCOIN
