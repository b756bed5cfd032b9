// Taking flips back: the rollback of one flip, the undo button and the reset routine.
#include "core/FlipRotation.h"
#include "core/FurnitureController.h"
#include "core/GameLearnController.h"
#include "core/GameManager.h"
#include "core/HudPort.h"
#include "runtime/Node.h"
#include "runtime/Tween.h"
#include "scene/GameAudioManager.h"
#include "scene/GameHaptics.h"

namespace {

constexpr float kRollbackStepSeconds = 0.15f;

// GetDirectWithSelf names a vertical flip by the opposite direction; turn it back into the flip.
GAMEDIRECT FlipDirectionOf(const FurnitureController& moved) {
    const GAMEDIRECT seen = moved.initRowCol.GetDirectWithSelf(moved.currentRowCol);
    if (seen == GAMEDIRECT::UP) return GAMEDIRECT::DOWN;
    if (seen == GAMEDIRECT::DOWN) return GAMEDIRECT::UP;
    return seen;
}

}  // namespace

void GameManager::RollBackFurniture(FurnitureController* fTController, std::function<void()> callBack) {
    StartRollBack(fTController, std::move(callBack));
}

// False when the target stack of the flip is not found: then nothing moves and no callback comes.
bool GameManager::StartRollBack(FurnitureController* fTController, std::function<void()> callBack) {
    auto hold = std::make_shared<LockHold>(HoldInput(LockHold::Kind::Rollback));
    FurnitureController* aim =
        fTController->parentRowCol ? FindPieceByInitRowCol(*fTController->parentRowCol) : nullptr;
    if (aim == nullptr) return false;
    const rt::Vec3 firstRotation = RollbackRotation(FlipDirectionOf(*fTController));

    rt::Node& node = fTController->GetNode();
    node.SetParent(gameUI.furnitureRoot, true);
    // The target may still pulse from the landing: the stack comes off it at its own size.
    node.SetLocalScale(rt::Vec3(1.0f));
    const float liftedFrom = node.LocalPosition().y;
    const rt::Vec3 home = fTController->initLocalPosition;
    const rt::Vec3 overHome(home.x, liftedFrom + fTController->height, home.z);

    fTController->RollbackFlip();
    aim->RollBackFlipAimFT(fTController);

    rt::tween::LocalRotate(node, firstRotation, kRollbackStepSeconds)->SetEase(rt::Ease::Linear);
    rt::tween::LocalRotate(node, rt::Vec3(0.0f), kRollbackStepSeconds)
        ->SetDelay(kRollbackStepSeconds)
        .SetEase(rt::Ease::Linear);
    rt::tween::LocalMove(node, overHome, kRollbackStepSeconds)->SetEase(rt::Ease::Linear);
    rt::TweenHandle land = rt::tween::LocalMove(node, home, kRollbackStepSeconds);
    land->SetDelay(kRollbackStepSeconds).SetEase(rt::Ease::Linear);
    WhenComplete(*land, [this, hold, callBack = std::move(callBack)] {
        GameHaptics::MediumImpact();
        audio_->PlayFlip();
        if (callBack) callBack();
        hold->Release();
    });
    return true;
}

void GameManager::RemoveLastUnDoFurnitureList() {
    auto& undo = level->UnDoFurnitureList();
    if (!undo.empty()) undo.pop_back();
    for (FurnitureController* piece : level->FurnitureList())
        if (!piece->enableFip && CheckFunitureEnableSlip(piece)) piece->enableFip = true;
    if (undo.empty()) hud_->InteractableUnDo(false);
}

void GameManager::UNDOOption() {
    if (!level || level->UnDoFurnitureList().empty() || LockCnt() > 0 || PassGame()) return;
    LockHold request = HoldInput();
    hud_->EnableResetAnimation(false);
    const bool learnLevel = IsLearnLevel();
    if (learnLevel) gameLearn->StopPlayLearn();
    RollBackFurniture(level->UnDoFurnitureList().back(), [this, learnLevel] {
        RemoveLastUnDoFurnitureList();
        if (learnLevel) ShowLearnHint();
    });
}

rt::Routine GameManager::ResetOption() {
    if (!level || level->UnDoFurnitureList().empty() || LockCnt() > 0 || PassGame()) {
        co_await rt::NextFrame();
        co_return;
    }
    // The lock stays raised for the whole reset so that no stack is picked up between rollbacks;
    // a reset stopped halfway lets it go with its frame. A reset whose level has been left (its
    // hold no longer holds) ends without touching the next one.
    LockHold reset = HoldInput(LockHold::Kind::Rollback);
    hud_->EnableResetAnimation(false);
    rollbackRunning_ = false;

    while (true) {
        if (rollbackRunning_) {
            co_await rt::NextFrame();
            if (!reset.Holds()) co_return;
            continue;
        }
        if (level->UnDoFurnitureList().empty()) break;
        rollbackRunning_ = true;
        const bool started = StartRollBack(level->UnDoFurnitureList().back(), [this] {
            RemoveLastUnDoFurnitureList();
            rollbackRunning_ = false;
        });
        // A flip whose target is gone cannot be rolled back; dropping it keeps the reset going.
        if (!started) {
            RemoveLastUnDoFurnitureList();
            rollbackRunning_ = false;
        }
    }

    if (IsLearnLevel()) ShowLearnHint();
    LogLevelEvent("game_reset_button_click");
    reset.Release();
}
