#pragma once
// Scene references the puzzle controller works with; set by the game scene, read by the code.
#include <vector>

namespace rt {
class Node;
class Prefab;
class Camera;
class Image;
}  // namespace rt
class GameEffectsModel;
class SceneCameraRoot;

struct GameUIModel {
    rt::Node* furnitureRoot = nullptr;
    const rt::Prefab* furnitureCover = nullptr;
    const rt::Prefab* keyTemplate = nullptr;
    const rt::Prefab* newLableFurnitureTemplate = nullptr;
    GameEffectsModel* gameEffects = nullptr;
    SceneCameraRoot* gameSceneCamera = nullptr;
    rt::Node* carRoot = nullptr;
    std::vector<const rt::Prefab*> bonusCubeList;
    rt::Image* gameClunk = nullptr;
    rt::Camera* gameCamera = nullptr;
    rt::Node* adBreak = nullptr;
};
