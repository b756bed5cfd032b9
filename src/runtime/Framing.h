#pragma once
// Framing a camera on meshes: the box around the meshes shown below a node, and a camera pointed
// at a box from given angles, near enough to fill its frame. Headless: the preview tools, the
// picture tests and the pages' 3D views all frame this way.
//
//   rt::Vec3 min, max;
//   if (rt::MeshBounds(*sofa, min, max)) rt::FrameBounds(*camera, min, max, rt::StageView{});
#include "runtime/Math.h"

namespace rt {

class Camera;
class Node;

struct StageView {
    float yaw = -35.0f;         // degrees about the vertical, 0 looking along +z
    float pitch = 28.0f;        // degrees down
    float fieldOfView = 30.0f;  // vertical
    float margin = 1.12f;       // room around the framed bounds
};

// World-space box around the shown meshes below `node`; false when there are none.
bool MeshBounds(const Node& node, Vec3& min, Vec3& max);
// Points the camera at the box from the view's angles, near enough to fill its frame: the
// sphere around the box fits, so the box may turn about its middle and stay in frame.
void FrameBounds(Camera& camera, const Vec3& min, const Vec3& max, const StageView& view);
// FrameBounds on the node's meshes; false when it has none.
bool FrameNode(Camera& camera, const Node& node, const StageView& view);

}  // namespace rt
