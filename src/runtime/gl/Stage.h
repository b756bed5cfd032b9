#pragma once
// A stage to look at prefabs on, for the preview tool, picture tests and benchmarks: the
// prefab stands on the scene's ground under its light, and a camera frames it.
//
//   rt::Scene scene("Stage");
//   rt::Node* sofa = rt::PlaceOnStage(scene, "Prefabs/Cubes/Sofa");   // throws AssetError
//   rt::Camera* camera = rt::AddStageCamera(scene);
//   rt::FrameNode(*camera, *sofa, rt::StageView{});
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/Framing.h"

namespace rt {

class Scene;

// Registers a component that does nothing for every type the prefab's JSON names that has no
// factory, so that a prefab can be shown without the game that drives it.
void RegisterInertComponents(const nlohmann::json& prefab);
// Instantiates the prefab under the scene's root, shown even when it comes up hidden.
Node* PlaceOnStage(Scene& scene, const std::string& assetPath);
// A camera on a new node "StageCamera".
Camera* AddStageCamera(Scene& scene);

}  // namespace rt
