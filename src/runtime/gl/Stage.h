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

#include "runtime/Math.h"

namespace rt {

class Camera;
class Node;
class Scene;

struct StageView {
    float yaw = -35.0f;         // degrees about the vertical, 0 looking along +z
    float pitch = 28.0f;        // degrees down
    float fieldOfView = 30.0f;  // vertical
    float margin = 1.12f;       // room around the framed bounds
};

// World-space box around the shown meshes below `node`; false when there are none.
bool MeshBounds(const Node& node, Vec3& min, Vec3& max);
// Points the camera at the box from the view's angles, near enough to fill its frame.
void FrameBounds(Camera& camera, const Vec3& min, const Vec3& max, const StageView& view);
// FrameBounds on the node's meshes; false when it has none.
bool FrameNode(Camera& camera, const Node& node, const StageView& view);
// Registers a component that does nothing for every type the prefab's JSON names that has no
// factory, so that a prefab can be shown without the game that drives it.
void RegisterInertComponents(const nlohmann::json& prefab);
// Instantiates the prefab under the scene's root, shown even when it comes up hidden.
Node* PlaceOnStage(Scene& scene, const std::string& assetPath);
// A camera on a new node "StageCamera".
Camera* AddStageCamera(Scene& scene);

}  // namespace rt
