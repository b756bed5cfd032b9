/*
 * Moves the camera rig by starting tweens on root and returning, so a move is still running when
 * its method ends. Awake records the pose that ResetOption restores. After GamePassMoveCamera has
 * finished, the inside door's jolt must come first, because it records the rest point from which
 * the other two jolts start.
 */
#include "scene/SceneCameraRoot.h"

#include <cmath>

#include "runtime/Camera.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace {

constexpr float kPassMoveSeconds = 0.5f;
constexpr float kPassHoldDelay = 0.5f;
constexpr float kPassHoldSeconds = 1.0f;
constexpr float kFurnitureRootDelay = 0.3f;
// How far the pile is set back toward the viewer for loading.
constexpr float kPassSetBack = 2.3f;
constexpr float kJoltDistance = 0.15f;
constexpr float kJoltHalfSeconds = 0.1f;
constexpr float kJoltDelay = 0.2f;

}  // namespace

void SceneCameraRoot::Awake() {
    if (!root) root = &GetNode();
    rootInitEulerAngles = root->EulerAngles();
    rootInitPosition = root->Position();
}

void SceneCameraRoot::ResetOption() {
    // The pass move or a door jolt may still be running: the rig comes to rest where it started.
    if (rt::Scene* scene = root->GetScene()) scene->Tweens().KillTarget(*root);
    root->SetEulerAngles(rootInitEulerAngles);
    root->SetPosition(rootInitPosition);
}

void SceneCameraRoot::ChangeCameraRootByCol(int colNumber) {
    // Three columns or fewer share one marker; four or more use the other.
    rt::Node* marker = colNumber < 4 ? cameraThreeCol : cameraFourCol;
    if (!marker || !_camera) return;
    _camera->GetNode().SetPosition(marker->Position());
}

void SceneCameraRoot::GamePassMoveCamera(rt::Node* funitureParent, rt::Node* furnitureRoot,
                                         rt::Vec3& furnitureRootEndPostion) {
    // Both positions are read before anything moves, since the pile's parent is reset below.
    const rt::Vec3 pile = funitureParent->Position();
    const rt::Vec3 rig = root->Position();
    const rt::Vec3 rigTarget = rt::Vec3(pile.x, rig.y, rig.z + pile.z) + passMove;
    const float g = rotatePassCar.y - rotatePass.y;

    furnitureRoot->SetPosition(pile);
    funitureParent->SetLocalPosition(rt::Vec3(0.0f));

    // The down vector turned by -g about x is (0, -cos g, sin g); its height is dropped below.
    const float a = g * rt::kDeg2Rad;
    // With g = 0 the end is (pile.x, 0, pile.z - 2.3); with g = 90 it is (pile.x - 2.3, 0, pile.z
    // + 1).
    const rt::Vec3 offset(-kPassSetBack * std::sin(a), 0.0f, -kPassSetBack * std::cos(a));
    const rt::Vec3 turnedDown(0.0f, -std::cos(a), std::sin(a));
    const rt::Vec3 end = turnedDown + pile + offset;
    furnitureRootEndPostion = rt::Vec3(end.x, 0.0f, end.z);

    rt::tween::LocalRotate(*root, rotatePassCar, kPassMoveSeconds)->SetEase(rt::Ease::Linear);
    rt::tween::Move(*root, rigTarget, kPassMoveSeconds);
    // Starts as the first turn ends and has the same target, so the angle is held until 1.5 s. The
    // furniture moves from 0.3 s to 0.8 s.
    rt::tween::LocalRotate(*root, rotatePassCar, kPassHoldSeconds)->SetDelay(kPassHoldDelay);
    rt::tween::Move(*furnitureRoot, furnitureRootEndPostion, kPassMoveSeconds)->SetDelay(kFurnitureRootDelay);
}

void SceneCameraRoot::PlayRootEffectInsideDoorClose() {
    // Must be read before the jolt starts, or the rest point would include part of the jolt.
    rootPassEndPosition = root->Position();
    StartJolt(rt::tween::LocalMoveZ(*root, root->Position().z + kJoltDistance, kJoltHalfSeconds));
}

void SceneCameraRoot::PlayRootEffectOutSideDoorClose() {
    ReturnToRestPoint();
    StartJolt(rt::tween::LocalMoveZ(*root, rootPassEndPosition.z - kJoltDistance, kJoltHalfSeconds));
}

void SceneCameraRoot::PlayRootEffectBehindDoorClose() {
    ReturnToRestPoint();
    StartJolt(rt::tween::LocalMoveX(*root, rootPassEndPosition.x + kJoltDistance, kJoltHalfSeconds));
}

// Out and back, starting when the door's close sound plays.
void SceneCameraRoot::StartJolt(const rt::TweenHandle& jolt) {
    // Two yoyo loops of 0.1 s end where the jolt began.
    jolt->SetLoops(2, rt::LoopType::Yoyo).SetDelay(kJoltDelay);
}

// Kills a jolt cut short by the next door, so that leftover offsets do not add up.
void SceneCameraRoot::ReturnToRestPoint() {
    if (rt::Scene* scene = root->GetScene()) scene->Tweens().KillTarget(*root);
    root->SetPosition(rootPassEndPosition);
}
