#pragma once
// The game scene "GAME", built in code: the UI's event system, the board root and its templates,
// the camera rig, the truck root, the effects, the tutorial finger, the UI camera and canvas with
// the door caption, the ad break and the pages, and the puzzle controller. Everything it shows is
// in it: a renderer draws its cameras, then its canvases (runtime/gl/UiDrawer.h).
#include "runtime/Math.h"

namespace rt {
class Scene;
}

namespace GameSceneLayout {
// Chosen so that a 4 x 6 board fills a 720 x 1280 portrait screen with a margin and the truck
// view frames the truck.

// The rig's root rests at the origin, unturned; the camera is its child, pitched down.
inline const rt::Vec3 kRigRootPosition{0.0f, 0.0f, 0.0f};
inline const rt::Vec3 kRigRootEulerAngles{0.0f, 0.0f, 0.0f};
inline constexpr float kCameraPitch = 58.0f;
inline constexpr float kCameraFieldOfView = 60.0f;
// World camera positions for boards of four columns and of one to three columns.
inline const rt::Vec3 kCameraFourCol{0.0f, 8.2f, -4.2f};
inline const rt::Vec3 kCameraThreeCol{0.0f, 7.2f, -4.2f};
// The truck view: the rig turns by rotatePassCar.y - rotatePass.y and moves by passMove.
inline const rt::Vec3 kRotatePass{0.0f, 0.0f, 0.0f};
inline const rt::Vec3 kRotatePassCar{0.0f, -20.0f, 0.0f};
inline const rt::Vec3 kPassMove{0.9f, 1.8f, -3.4f};
// The truck root rides on the furniture root, so a truck driving to its local origin meets the
// pile wherever the pile was gathered; the truck prefabs park the truck behind the board.
inline const rt::Vec3 kCarRootLocalPosition{0.0f, 0.0f, 0.0f};
// The tutorial dots lie flat, so the hint's dots stand right above the two pieces.
inline constexpr float kLearnDotTilt = 90.0f;
// Each dot grows to half its size, 0.15 across: a bead with room between it and the next.
inline constexpr float kLearnDotSize = 0.3f;
inline const rt::Vec4 kLearnDotColor{1.0f, 0.97f, 0.9f, 1.0f};
// The look around the board: warm sandy ground that runs to the horizon, a concrete loading pad
// with a painted edge under the board (where the truck backs up), and a low sun from behind the
// player's left shoulder whose shadows fall forward and to the right.
inline const rt::Vec3 kFloorColor{0.74f, 0.64f, 0.52f};
inline const rt::Vec3 kSkyTop{0.55f, 0.74f, 0.90f};
inline const rt::Vec3 kSkyHorizon{0.98f, 0.91f, 0.80f};
inline const rt::Vec4 kPadColor{0.69f, 0.66f, 0.61f, 1.0f};
inline const rt::Vec4 kPadEdgeColor{0.86f, 0.66f, 0.26f, 1.0f};
// The pad covers a 4 x 6 board with a margin; its middle is that of such a board.
inline const rt::Vec3 kPadSize{4.6f, 0.02f, 6.6f};
inline const rt::Vec3 kPadCentre{0.0f, 0.0f, 0.8f};
inline constexpr float kPadEdge = 0.1f;
inline const rt::Vec3 kSunEulerAngles{52.0f, 28.0f, 0.0f};
// Ambient and sun add up to about full light on a top face, so pale tape and paint keep their tint.
inline constexpr float kSunIntensity = 0.66f;
inline const rt::Vec3 kAmbientSky{0.50f, 0.52f, 0.58f};
inline const rt::Vec3 kAmbientGround{0.46f, 0.41f, 0.36f};
inline constexpr int kBonusTemplateCount = 4;
}  // namespace GameSceneLayout

// Builds the whole game scene into `scene` and wires its parts to each other and to the ad,
// analytics and sound services (the puzzle controller starts the first level when the scene first
// updates). Throws rt::AssetError naming a template that cannot be loaded, std::logic_error
// naming what is missing when the ad or analytics service is not there yet.
void BuildGameScene(rt::Scene& scene);
