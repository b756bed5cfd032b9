// The flip of a held stack onto its neighbour, its bookkeeping and landing, the wobble, and the
// flattening of the pile.
#include <algorithm>

#include "core/FlipRotation.h"
#include "core/FurnitureController.h"
#include "core/GameLearnController.h"
#include "core/GameManager.h"
#include "core/HoldModel.h"
#include "core/HudPort.h"
#include "core/rules/BoardRules.h"
#include "core/vocab/GameEventManager.h"
#include "runtime/Camera.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "scene/GameAudioManager.h"
#include "scene/GameEffectsModel.h"
#include "scene/GameHaptics.h"

namespace {

// A flip is two linear steps of this length, so a stack lands 0.3 s after the slide.
constexpr float kFlipStepSeconds = 0.15f;
constexpr float kPulseScale = 1.05f;
constexpr float kPulseSeconds = 0.1f;

// A wobble or a landing pulse may still be playing on a stack that is picked up again; a flip
// starts from the upright, full-size pose so that those tweens cannot undo its half turn.
void PutAtRest(rt::Node& node) {
    node.GetScene()->Tweens().KillTarget(node);
    node.SetLocalRotation(rt::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    node.SetLocalScale(rt::Vec3(1.0f));
}

}  // namespace

void GameManager::PlayFlipFeedback() {
    GameHaptics::MediumImpact();
    audio_->PlayFlip();
}

// Needs a stack in HoldModel and a target that is not null, which TouchMove sees to. The game
// state changes at once, before the first frame of the animation; the tweens only show it, and
// OnFlipLanded deals with the consequences.
void GameManager::FlipHoldFurniture(GAMEDIRECT slipDirect, FurnitureController* aimFTController) {
    // Shared with the landing callback, so the input stays locked after this method returns, until
    // OnFlipLanded releases it.
    auto flipHold = std::make_shared<LockHold>(HoldInput());
    FurnitureController* hold = HoldModel::Instance().FTContoller;
    rt::Node& holdNode = hold->GetNode();
    rt::Node& aimNode = aimFTController->GetNode();

    PutAtRest(holdNode);

    // Read while the stack still has its old parent and before Flip and FlipAimFT are told of the
    // move. With y 0 and heights of 0.4 and 0.2 the landing is at 0.6, which is then used as a
    // position local to the target, centred on it by the zero x and z.
    const float landingY =
        holdNode.LocalPosition().y + hold->heightTotalStackUp + aimFTController->heightTotalStackUp;
    const rt::Vec3 landing(0.0f, landingY, 0.0f);
    holdNode.SetParent(&aimNode, true);
    // A target still pulsing from its last landing must not shrink the stack put onto it.
    holdNode.SetLocalScale(rt::Vec3(1.0f));
    // Taken after the change of parent, so x and z are relative to the target and the first step
    // rises without sideways travel.
    const rt::Vec3 local = holdNode.LocalPosition();
    const float arcTopY = holdNode.Position().y + hold->heightTotal + aimFTController->heightTotal;
    const rt::Vec3 arcTop(local.x, arcTopY, local.z);

    // Both controllers record the flip before AddUnDoFurnitureList, which judges from the current
    // cells which pieces can still move.
    hold->Flip(aimFTController);
    aimFTController->FlipAimFT(hold);
    // The target goes first and the flipped piece second, both named by the cells they started the
    // level in.
    GameEventManager::SendOnFurnitureFlipEvent(aimFTController->initRowCol, hold->initRowCol);
    AddUnDoFurnitureList(hold, aimFTController);

    const rt::Vec3 rotation = FlipRotation(slipDirect);
    // The turn goes through its half-way pose because two poses half a turn apart can be joined
    // either way round; the stop in the middle settles the side.
    rt::tween::LocalRotate(holdNode, rotation * 0.5f, kFlipStepSeconds)->SetEase(rt::Ease::Linear);
    rt::tween::LocalRotate(holdNode, rotation, kFlipStepSeconds)
        ->SetDelay(kFlipStepSeconds)
        .SetEase(rt::Ease::Linear);
    // The rise shares its timing with the first half of the turn and the descent with the second,
    // so the stack is at the top of its arc when it is half turned.
    rt::tween::LocalMove(holdNode, arcTop, kFlipStepSeconds)->SetEase(rt::Ease::Linear);
    rt::TweenHandle land = rt::tween::LocalMove(holdNode, landing, kFlipStepSeconds);
    land->SetDelay(kFlipStepSeconds).SetEase(rt::Ease::Linear);
    WhenComplete(*land, [this, hold, aimFTController, landing, flipHold] {
        OnFlipLanded(hold, aimFTController, landing, *flipHold);
    });
}

// Records the flip and works out what it leads to: play goes on, the level is solved, or the board
// is stuck and the HUD points to reset.
void GameManager::AddUnDoFurnitureList(FurnitureController* furniture, FurnitureController* aimFTController) {
    auto& pieces = level->FurnitureList();
    auto& undo = level->UnDoFurnitureList();
    undo.push_back(furniture);
    // Here the flag is only ever cleared: a piece loses it once no other piece is left beside its
    // cell.
    for (FurnitureController* piece : pieces)
        if (piece->enableFip && !CheckFunitureEnableSlip(piece)) piece->enableFip = false;

    const bool anyCanMove =
        std::any_of(pieces.begin(), pieces.end(), [](const FurnitureController* p) { return p->enableFip; });
    if (!anyCanMove) {
        // Each flip joins two stacks, so n pieces form one pile after n - 1 flips: six pieces with
        // five entries in the undo list. This holds only while the list has one entry for each
        // flip still standing.
        const bool onePile = pieces.size() == undo.size() + 1;
        // One pile is not enough: the last flip must also put a cover onto a cover. A single pile
        // closed by any other pair counts as stuck.
        if (onePile && furniture->type == FurnitureType::COVER &&
            aimFTController->type == FurnitureType::COVER)
            level->SetPassGame(true);
        else
            hud_->EnableResetAnimation(true);
    }
    if (IsLearnLevel()) gameLearn->StopPlayLearn();
    hud_->InteractableUnDo(true);
}

// Compares current cells, not starting ones, and diagonals do not count: a piece at (1, 1) has
// neighbours only at (0, 1), (2, 1), (1, 0) and (1, 2).
bool GameManager::CheckFunitureEnableSlip(FurnitureController* fuiture) {
    const RowColModel& cell = fuiture->currentRowCol;
    const RowColModel neighbours[] = {cell.Left(), cell.Right(), cell.Up(), cell.Down()};
    for (const FurnitureController* piece : level->FurnitureList())
        for (const RowColModel& n : neighbours)
            if (piece->currentRowCol.Equals(n)) return true;
    return false;
}

// Runs when the last move tween completes. The pass flag was already set when the flip began, so
// this only picks the follow-up.
void GameManager::OnFlipLanded(FurnitureController* hold, FurnitureController* aim, const rt::Vec3& landing,
                               LockHold& flipHold) {
    rt::Node& aimNode = aim->GetNode();
    rt::tween::Scale(aimNode, kPulseScale, kPulseSeconds);
    rt::tween::Scale(aimNode, 1.0f, kPulseSeconds)->SetDelay(kPulseSeconds);
    gameUI.gameEffects->PlayEffectFlip(aimNode.TransformPoint(landing), level->Type());
    // Released before the follow-ups: a take-back raises a hold of its own, and after a pass
    // TouchBegin refuses touches by the pass flag.
    flipHold.Release();
    hold->DisableNewLable();
    aim->DisableNewLable();
    CheckAndFlyFurnitrueObatinKey(aim, hold);

    // The pass is tested first because a winning flip is also a cover put onto a cover, which is
    // what the tutorial rule is asked about.
    if (PassGame())
        StartGamePassSequence(aim);
    else if (rules::TakenBackInTutorial(IsLearnLevel(), hold->type == FurnitureType::COVER,
                                        aim->type == FurnitureType::COVER, PassGame()))
        TakeBackLearnCoverMove();
    else if (IsLearnLevel())
        ShowLearnHint();
    PlayFlipFeedback();
}

// Undoes the flip that has just landed, so the undo list cannot be empty here. The reset animation
// is switched off because that same flip may have started it.
void GameManager::TakeBackLearnCoverMove() {
    auto hold = std::make_shared<LockHold>(HoldInput());
    hud_->EnableResetAnimation(false);
    // The undo entry goes only after the rollback has completed, and the new hint is chosen on the
    // restored board before input opens. If the rollback ends otherwise, the callback is dropped
    // together with its hold of the lock.
    RollBackFurniture(level->UnDoFurnitureList().back(), [this, hold] {
        RemoveLastUnDoFurnitureList();
        ShowLearnHint();
        hold->Release();
    });
}

void GameManager::CheckAndFlyFurnitrueObatinKey(FurnitureController* aimFurniture,
                                                FurnitureController* holdFurinture) {
    FurnitureController* keyPiece = aimFurniture->isKeyFurniture    ? aimFurniture
                                    : holdFurinture->isKeyFurniture ? holdFurinture
                                                                    : nullptr;
    if (keyPiece == nullptr) return;
    if (keyPiece->key != nullptr) keyPiece->key->SetActive(false);
    // Clearing the flag keeps later landings of the same piece from counting the key again. The
    // key stays in the level's own count until GamePassOption adds it to the player's.
    keyPiece->isKeyFurniture = false;
    level->SetObtainKey(level->ObtainKey() + 1);
    hud_->FlyKey(gameUI.gameCamera->WorldToScreenPoint(keyPiece->GetNode().Position()));
}

// Takes no input lock, so the stack can be picked up in mid-wobble; PutAtRest covers that case for
// a flip.
void GameManager::SlipHoldFingerNotFindAim(GAMEDIRECT slipDirect) {
    rt::Node& node = HoldModel::Instance().FTContoller->GetNode();
    GetScene()->Tweens().KillTarget(node);
    // The landing pulse may be among the stopped tweens.
    node.SetLocalScale(rt::Vec3(1.0f));
    const rt::Vec3 wobble = WobbleRotation(slipDirect);
    rt::tween::LocalRotate(node, wobble, 0.15f)->SetEase(rt::Ease::InOutQuad).OnComplete([this] {
        audio_->PlayShake();
    });
    // The tilt ends at 0.15 s and the return runs to 0.30 s; a counter-tilt of half the size runs
    // from 0.25 to 0.35 s, and the last return from 0.40 to 0.50 s.
    rt::tween::LocalRotate(node, rt::Vec3(0.0f), 0.15f)->SetDelay(0.15f).SetEase(rt::Ease::OutQuad);
    rt::tween::LocalRotate(node, wobble * -0.5f, 0.1f)->SetDelay(0.25f).SetEase(rt::Ease::Linear);
    rt::tween::LocalRotate(node, rt::Vec3(0.0f), 0.1f)->SetDelay(0.4f).SetEase(rt::Ease::Linear);
}

// Flips leave the pieces nested under each other's nodes; this makes them all direct children of
// the given parent. The level's list is sorted by world height, lowest first, and pieces of equal
// height keep their former order.
void GameManager::ChangeFurnitureParents(rt::Node* parent) {
    std::vector<FurnitureController*> sorted = level->FurnitureList();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FurnitureController* a, const FurnitureController* b) {
                         return a->GetNode().Position().y < b->GetNode().Position().y;
                     });
    level->SetFurnitureList(sorted);
    auto& pieces = level->FurnitureList();
    for (std::size_t i = pieces.size(); i-- > 0;) {
        pieces[i]->GetNode().SetParent(parent, true);
        // The order is the index from the bottom: in a pile of six the lowest piece gets 0 and the
        // top one 5.
        pieces[i]->order = static_cast<int>(i);
    }
}
