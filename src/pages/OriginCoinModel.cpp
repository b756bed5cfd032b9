/*
 * Records where a coin flight starts, as a snapshot that does not follow the node if it moves
 * later.
 */
#include "pages/OriginCoinModel.h"

#include <stdexcept>

#include "runtime/Node.h"
#include "runtime/ui/RectTransform.h"

namespace FLYCOIN {

OriginCoinModel::OriginCoinModel(rt::Node* transform, rt::Camera* camera)
    : transform(transform), camera(camera) {
    if (!transform) throw std::invalid_argument("a coin flight needs an object to start from");
    position = IconCentre(*transform);
    localPosition = transform->LocalPosition();
}

rt::Vec3 IconCentre(const rt::Node& icon) {
    const auto* rect = icon.GetComponent<rt::RectTransform>();
    // A 100 by 100 rectangle with its pivot at the lower left has its centre at local (50, 50).
    return rect ? icon.TransformPoint(rt::Vec3(rect->LocalRect().Center(), 0.0f)) : icon.Position();
}

}  // namespace FLYCOIN
