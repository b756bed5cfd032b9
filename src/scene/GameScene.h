#pragma once
// The game scene "GAME", built in code: the board root and its templates, the camera rig, the
// truck root, the effects, the tutorial finger, the pages and the puzzle controller.
#include "runtime/Math.h"

namespace rt {
class Scene;
}

namespace GameSceneLayout {
// Chosen so that a 4 x 6 board fills a 720 x 1280 portrait screen with a margin and the truck
// view frames the truck (values filled in with the scene).
}

// Builds the whole game scene into `scene` (the puzzle controller starts the first level when
// the scene first updates).
void BuildGameScene(rt::Scene& scene);
