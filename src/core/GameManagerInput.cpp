// Touch handling: picking up the touched stack, the slide and its direction, the target stack.
#include <glm/geometric.hpp>

#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "core/HoldModel.h"
#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/EventSystem.h"

namespace {

constexpr float kPickRayLength = 1000.0f;
constexpr std::uint32_t kPieceLayerMask = 1u << 11;
constexpr float kSlideThreshold = 50.0f;
constexpr int kPrimaryButton = 0;

bool Between(float value, float low, float high) {
    return low < value && value < high;
}

}  // namespace

// A gesture that began on the UI (a HUD button, a page over the board) is the UI's, from its
// press to its release: the board never sees it.
void GameManager::MouseOption() {
    if (rt::ui::EventSystem::PointerTaken()) return;
    const rt::Vec3 position = rt::Input::MousePosition();
    if (rt::Input::GetMouseButtonDown(kPrimaryButton))
        TouchBegin(position);
    else
        TouchMove(position);
    if (rt::Input::GetMouseButtonUp(kPrimaryButton)) TouchEnd();
}

void GameManager::TouchOption() {
    if (rt::Input::TouchCount() <= 0 || rt::ui::EventSystem::PointerTaken()) return;
    const rt::Touch touch = rt::Input::GetTouch(0);
    const rt::Vec3 position(touch.position, 0.0f);
    switch (touch.phase) {
        case rt::TouchPhase::Began:
            TouchBegin(position);
            break;
        case rt::TouchPhase::Moved:
            TouchMove(position);
            break;
        case rt::TouchPhase::Ended:
            TouchEnd();
            break;
        case rt::TouchPhase::Stationary:
        case rt::TouchPhase::Canceled:
            break;
    }
}

void GameManager::TouchBegin(const rt::Vec3& fingerPosition) {
    HoldModel& hold = HoldModel::Instance();
    if (hold.isHold || !level || LockCnt() > 0 || PassGame()) return;
    rt::Camera* camera = GetScene()->MainCamera();
    if (camera == nullptr) return;

    const rt::Ray ray = camera->ScreenPointToRay(rt::Vec2(fingerPosition));
    const auto hit = GetScene()->Raycast(ray, kPickRayLength, kPieceLayerMask);
    if (!hit) return;
    FurnitureController* touched = PieceOfNode(hit->node);
    if (touched == nullptr) return;
    FurnitureController* base = FindPieceByInitRowCol(touched->currentRowCol);
    if (base == nullptr) return;

    hold.SetFurniture(&base->GetNode());
    hold.holdPosition = fingerPosition;
    hold.isHold = true;
}

void GameManager::TouchMove(const rt::Vec3& fingerPosition) {
    HoldModel& hold = HoldModel::Instance();
    if (!hold.isHold || hold.FTContoller == nullptr) return;
    const rt::Vec3 slide = fingerPosition - hold.holdPosition;
    if (glm::length(slide) < kSlideThreshold) return;
    // A stack picked up before a rollback began (a second finger on undo or reset) does not move
    // while the rollback runs: the slide is refused and the rest of the touch ignored.
    if (IsRollingBack()) {
        hold.isHold = false;
        return;
    }

    float angle = rt::AngleBetween(slide, rt::Vec3(0.0f, 1.0f, 0.0f));
    if (fingerPosition.x < hold.holdPosition.x) angle = -angle;
    GAMEDIRECT direction = GAMEDIRECT::DOWN;
    FurnitureController* aim = GetAimFurniture(direction, angle);
    if (aim != nullptr)
        FlipHoldFurniture(direction, aim);
    else
        SlipHoldFingerNotFindAim(direction);
    hold.isHold = false;
}

FurnitureController* GameManager::GetAimFurniture(GAMEDIRECT& slipDirect, float angle) {
    const RowColModel origin = HoldModel::Instance().FTContoller->currentRowCol;
    RowColModel target(-1, -1);
    if (Between(angle, -40.0f, 40.0f)) {
        slipDirect = GAMEDIRECT::UP;
        target = origin.Up();
    } else if (Between(angle, 50.0f, 130.0f)) {
        slipDirect = GAMEDIRECT::RIGHT;
        target = origin.Right();
    } else if (Between(angle, -130.0f, -50.0f)) {
        slipDirect = GAMEDIRECT::LEFT;
        target = origin.Left();
    } else if (angle < -140.0f || angle > 140.0f) {
        slipDirect = GAMEDIRECT::DOWN;
        target = origin.Down();
    }
    return FindBaseAt(target);
}

void GameManager::TouchEnd() {
    HoldModel& hold = HoldModel::Instance();
    if (hold.isHold) hold.isHold = false;
}
