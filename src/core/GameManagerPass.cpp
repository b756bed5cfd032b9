// Level completion: the pile goes to the truck, the doors close, the pass is booked and the next
// page is chosen.
#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "core/PassNavigator.h"
#include "core/vocab/GameEventManager.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Graphic.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Random.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "scene/CarController.h"
#include "scene/SceneCameraRoot.h"

namespace {

// The caption grows from this scale and shrinks back to it.
constexpr float kClunkStartScale = 0.8f;
const char* const kPileHolderName = "FurnitureParent";

}  // namespace

// Gathers the solved pile under one holder that the camera move and the truck can carry as a unit.
void GameManager::StartGamePassSequence(FurnitureController* pileBase) {
    // Read before the camera move is started, which is given the root itself; the truck gets this
    // same resting position.
    rt::Vec3 rootPosition = gameUI.furnitureRoot->Position();
    rt::Node* pileHolder = gameUI.furnitureRoot->CreateChild(kPileHolderName);
    // The holder is placed at the pile's base while still empty, so setting its position drags no
    // piece along.
    pileHolder->SetPosition(pileBase->GetNode().Position());
    pileBase->GetNode().SetParent(pileHolder, true);
    ChangeFurnitureParents(pileHolder);
    gameUI.gameSceneCamera->GamePassMoveCamera(pileHolder, gameUI.furnitureRoot, rootPosition);

    CarController* car = level->Car();
    if (car == nullptr) {
        rt::Log::Error("Level " + std::to_string(level->LvId()) + " is solved but has no truck to load");
        return;
    }
    car->GetNode().SetActive(true);
    car->PlayMoveIn(pileHolder, rootPosition, [this] {
        // Set before the event goes out, so that a listener closing the doors at once gets past
        // the check in CloseCarDoor.
        pileLoaded_ = true;
        GameEventManager::SendOnFurnitureLoadFinshedEvent();
    });
}

// The doors close once the pile is in the truck, when the HUD offers its door button.
void GameManager::CloseCarDoor() {
    // A call before the truck has loaded the pile, or without a level or a truck, does nothing.
    if (level && pileLoaded_ && level->Car() != nullptr) level->Car()->CloseDoor();
}

void GameManager::PlayEffectDoorClose(CARDOOR door) {
    SceneCameraRoot* rig = gameUI.gameSceneCamera;
    switch (door) {
        case CARDOOR::INSITE:
            rig->PlayRootEffectInsideDoorClose();
            break;
        case CARDOOR::OUTSITE:
            rig->PlayRootEffectOutSideDoorClose();
            break;
        case CARDOOR::BEHIND:
            rig->PlayRootEffectBehindDoorClose();
            break;
    }
}

// The fades run on the image and the scaling on its node, so both targets have to be stopped.
void GameManager::StopGameClunk() {
    rt::Image* image = gameUI.gameClunk;
    rt::TweenManager& tweens = image->GetNode().GetScene()->Tweens();
    tweens.KillTarget(*image);
    tweens.KillTarget(image->GetNode());
}

void GameManager::PlayGameClunkAnimation() {
    rt::Image* image = gameUI.gameClunk;
    rt::Node& node = image->GetNode();
    // A fade-out still running from an earlier door would otherwise hide the caption in the middle
    // of its new showing.
    StopGameClunk();

    const int angle = rt::Random::Range(-30, 30);
    const float endScale = rt::Random::Range(1.2f, 1.8f);
    const float x = rt::Random::Range(-100.0f, 100.0f);
    const int y = rt::Random::Range(-100, 300);

    node.SetLocalPosition(rt::Vec3(x, static_cast<float>(y), 0.0f));
    node.SetLocalScale(rt::Vec3(kClunkStartScale));
    node.SetLocalEulerAngles(rt::Vec3(0.0f, 0.0f, static_cast<float>(angle)));
    if (!node.ActiveSelf()) node.SetActive(true);

    // The caption grows and fades in for 0.2 s, stands until 0.4 s, then shrinks and fades out
    // until 0.9 s, when its node is switched off.
    rt::tween::Scale(node, endScale, 0.2f)->SetEase(rt::Ease::InQuad);
    rt::tween::Fade(*image, 1.0f, 0.2f);
    rt::tween::Scale(node, kClunkStartScale, 0.5f)->SetDelay(0.4f).SetEase(rt::Ease::Linear);
    rt::tween::Fade(*image, 0.0f, 0.5f)->SetDelay(0.4f).SetEase(rt::Ease::Linear).OnComplete([&node] {
        node.SetActive(false);
    });
}

void GameManager::GamePassOption() {
    // The pass type, the keys and the pass count reach the save together or not at all.
    const rt::StoreBatch pass(rt::Prefs::Store());
    UserDataModel& user = PlayerProgress();
    const LEVELTYPE type = level->Type();
    user.SetLastPassLevelType(type);
    // Keys found in the level reach the player only here: two saved keys and one found make three.
    // A level left unsolved adds none.
    user.SetKeyCount(user.KeyCount() + level->ObtainKey());

    // Bonus and normal passes have separate counters, and only a normal pass brings the surprise
    // gift count down.
    if (type == LEVELTYPE::BONUS) {
        ApplicationModel::IncreaseStopOneBounsPassLevel();
    } else {
        ApplicationModel::IncreaseStepNormalPassLevel();
        --ApplicationModel::showSurpriseGiftLastPassLevelCnt;
    }
    // The page is chosen after the counters have moved, so the choice is made with this pass
    // already booked.
    passPages_->OpenPassPage(NextPassStep(std::nullopt, CurrentPassFacts(type, *ads_)));
    // The time logged is that spent in this level: started at 60 s and passed at 95 s gives 35.
    LogLevelEvent("game_finish", GetScene()->TimeSinceLoad() - static_cast<double>(level->StartGameTime()));
}

// Without a level the port's own default answers. After a pass the list runs from the bottom of
// the pile to the top, because ChangeFurnitureParents has sorted it.
std::vector<rt::Node*> GameManager::PilePieces(rt::Node& funitureParent) {
    if (!level) return CarGamePort::PilePieces(funitureParent);
    std::vector<rt::Node*> pieces;
    for (FurnitureController* piece : GetFurnitureList()) pieces.push_back(&piece->GetNode());
    return pieces;
}
