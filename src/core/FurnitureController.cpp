/*
 * Keeps one piece's cell and stack heights up to date as pieces are flipped onto each other and
 * rolled back. A flip touches two pieces: Flip changes the cell of the moving one and FlipAimFT
 * adds its heights to the one it lands on, while RollbackFlip and RollBackFlipAimFT undo these.
 * Pieces carried along get their new cell from the flip event, which each piece listens to from
 * Awake until OnDestroy.
 */
#include "core/FurnitureController.h"

#include <utility>

#include "core/GameManager.h"
#include "core/LockHold.h"
#include "core/vocab/GameEventManager.h"
#include "runtime/BoxCollider.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Tween.h"

namespace {

constexpr float kCoverDropHeight = 5.0f;
constexpr float kCoverDropSeconds = 0.5f;
constexpr float kCoverStackPadding = 0.1f;

// Vertical size of the piece's collision box in the piece's local units (the frame stacks are
// measured in): the box may sit on the piece itself or on one of its children, whose own scales
// then count too, but the piece's own scale never does.
float ColliderHeight(rt::Node& piece) {
    auto* box = piece.GetComponent<rt::BoxCollider>();
    if (box != nullptr) return box->size.y;
    box = piece.GetComponentInChildren<rt::BoxCollider>(true);
    if (box == nullptr) return 0.0f;
    // Multiplies the scales from the box's node up to, but not including, the piece: a box 2 high
    // on a child scaled 0.5 gives 1.
    float scale = 1.0f;
    for (rt::Node* n = &box->GetNode(); n != nullptr && n != &piece; n = n->Parent())
        scale *= n->LocalScale().y;
    return box->size.y * scale;
}

}  // namespace

void FurnitureController::Awake() {
    flipSubscription_ = GameEventManager::OnFurnitureFlipEvent.Subscribe(
        [this](const RowColModel& aim, const RowColModel& flip) { OnFurnitureFlipEvent(aim, flip); });
}

void FurnitureController::OnDestroy() {
    GameEventManager::OnFurnitureFlipEvent.Unsubscribe(flipSubscription_);
    flipSubscription_ = 0;
}

void FurnitureController::Init(const RowColModel& initRowCol_, FurnitureType type_,
                               const rt::Vec3& initPosition, bool isNewUnLock_, rt::Node* newLable_) {
    newLable = newLable_;
    initRowCol = initRowCol_;
    currentRowCol = initRowCol_;
    initLocalPosition = initPosition;
    isNewUnLock = isNewUnLock_;
    type = type_;
    heightSelfStackUp = 0.0f;

    height = ColliderHeight(GetNode());
    if (height <= 0.0f)
        rt::Log::Error("Piece " + GetNode().Path() + " has no collision box: it cannot be touched");

    if (type == FurnitureType::COVER) {
        // A cover of height 1 counts as 0.6 in stacking, not 1. It waits 5 units above its cell
        // until PlayCoverLandingAnimation brings it down to initLocalPosition.
        heightSelfStackUp = height * 0.5f + kCoverStackPadding;
        GetNode().SetLocalPosition(initPosition + rt::Vec3(0.0f, kCoverDropHeight, 0.0f));
    } else {
        heightSelfStackUp = height;
        GetNode().SetLocalPosition(initPosition);
    }
    heightTotalStackUp = heightSelfStackUp;
    heightTotal = height;
    game_.SetMaxHeightTotal(height);
    enableFip = true;
}

void FurnitureController::PlayCoverLandingAnimation(std::function<void(int, rt::Vec3)> callBack, int idx,
                                                    float delayTime) {
    rt::TweenHandle drop = rt::tween::LocalMove(GetNode(), initLocalPosition, kCoverDropSeconds);
    drop->SetDelay(delayTime).SetEase(rt::Ease::InQuad);
    WhenComplete(*drop, [this, callBack = std::move(callBack), idx] {
        if (callBack) callBack(idx, initLocalPosition);
    });
}

void FurnitureController::Flip(FurnitureController* aimFTController) {
    currentRowCol = aimFTController->initRowCol;
    parentRowCol = aimFTController->initRowCol;
}

void FurnitureController::FlipAimFT(FurnitureController* flipFTController) {
    heightTotalStackUp += flipFTController->heightTotalStackUp;
    heightTotal += flipFTController->heightTotal;
    game_.SetMaxHeightTotal(heightTotal);
}

// Subtracts the flipped piece's present totals, so they must be what FlipAimFT added: 1 + 2 = 3
// goes back to 1 only if the 2 is unchanged. The level's maximum is not lowered here.
void FurnitureController::RollBackFlipAimFT(FurnitureController* flipFTController) {
    heightTotalStackUp -= flipFTController->heightTotalStackUp;
    heightTotal -= flipFTController->heightTotal;
}

void FurnitureController::RollbackFlip() {
    currentRowCol = initRowCol;
    parentRowCol = initRowCol;
    ChangeChildCurrentRowColWhenRollBackFlip(&GetNode());
}

void FurnitureController::ChangeChildCurrentRowColWhenRollBackFlip(rt::Node* go) {
    for (rt::Node* child : go->Children()) {
        // Pieces below this node travel with it, so they return to this piece's starting cell, not
        // to their own.
        if (auto* piece = child->GetComponent<FurnitureController>()) piece->currentRowCol = initRowCol;
        if (child->ChildCount() > 0) ChangeChildCurrentRowColWhenRollBackFlip(child);
    }
}

void FurnitureController::OnFurnitureFlipEvent(const RowColModel& aimFTInitRowCol,
                                               const RowColModel& flipFTInitRowCol) {
    // Matches every piece now on the flipped cell, not just the base. A piece from (0, 0) carried
    // at (0, 1) moves to (0, 2) when that stack flips there, and its initRowCol stays (0, 0).
    if (currentRowCol.Equals(flipFTInitRowCol)) currentRowCol = aimFTInitRowCol;
}

void FurnitureController::DisableNewLable() {
    if (isNewUnLock && newLable != nullptr) newLable->SetActive(false);
    isNewUnLock = false;
}
