#include "pages/OriginCoinModel.h"

#include <stdexcept>

#include "runtime/Node.h"

namespace FLYCOIN {

OriginCoinModel::OriginCoinModel(rt::Node* transform, rt::Camera* camera)
    : transform(transform), camera(camera) {
    if (!transform) throw std::invalid_argument("a coin flight needs an object to start from");
    position = transform->Position();
    localPosition = transform->LocalPosition();
}

}  // namespace FLYCOIN
