#pragma once
// The end of a coin flight: usually the coin icon beside a page's coin counter, and the counter,
// which counts up as the coins land. Its world position is taken when the model is made, as for
// the start.
#include "runtime/Math.h"

namespace rt {
class Camera;
class Node;
class Text;
}  // namespace rt

namespace FLYCOIN {

class AimCoinModel {
public:
    // `text` may be none (nothing counts up); `camera` as for the start. Throws
    // std::invalid_argument without an end object.
    AimCoinModel(rt::Node* transform, rt::Text* text, rt::Camera* camera);

    rt::Node* transform = nullptr;
    rt::Vec3 position{0.0f};
    rt::Vec3 localPosition{0.0f};
    rt::Vec3 screenPosition{0.0f};
    rt::Text* text = nullptr;
    rt::Camera* camera = nullptr;
};

}  // namespace FLYCOIN

using FLYCOIN::AimCoinModel;
