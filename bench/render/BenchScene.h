#pragma once
// The scene the renderer's figures are taken on: a full board of 4 x 6 stacks of furniture and
// cover boxes, a tall pile lifted into a truck, and dust bursting, seen by a camera that
// looks over the board at the truck, as during the truck sequence.
#include "runtime/Scene.h"

namespace benchscene {

struct BenchScene {
    rt::Camera* camera = nullptr;
    int pieces = 0;
};

// Loads the prefabs from the asset root that is set. Throws rt::AssetError.
BenchScene Build(rt::Scene& scene);
// One frame of motion at `time` seconds: the pile bobs, the truck rolls, dust bursts.
void Animate(rt::Scene& scene, double time);

}  // namespace benchscene
