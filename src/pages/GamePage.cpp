#include "pages/GamePage.h"

#include "core/GameEventManager.h"
#include "core/GameManager.h"

void GamePage::Awake() {
    startSub_ = GameEventManager::OnGameStartEvent.Subscribe(
        [this](std::int32_t lvId, LEVELTYPE type) { OnGameStart(lvId, type); });
    loadSub_ = GameEventManager::OnFurnitureLoadFinshedEvent.Subscribe([this] { OnFurnitureLoadFinshed(); });
}

void GamePage::OnDestroy() {
    Unsubscribe();
}

GamePage::~GamePage() {
    Unsubscribe();
}

void GamePage::Unsubscribe() {
    if (startSub_) GameEventManager::OnGameStartEvent.Unsubscribe(startSub_);
    if (loadSub_) GameEventManager::OnFurnitureLoadFinshedEvent.Unsubscribe(loadSub_);
    startSub_ = 0;
    loadSub_ = 0;
}

void GamePage::EnableResetAnimation(bool enable) {
    resetAnimationOn = enable;
}

void GamePage::InteractableUnDo(bool interactable) {
    undoInteractable = interactable;
}

void GamePage::FlyKey(const rt::Vec3& /*screenPosition*/) {
    ++keysFlown;
}

void GamePage::OnGameStart(std::int32_t lvId, LEVELTYPE type) {
    shownLevel = lvId;
    shownType = type;
    passButtonShown = false;
    undoInteractable = false;
    resetAnimationOn = false;
}

void GamePage::OnFurnitureLoadFinshed() {
    passButtonShown = true;
}

void GamePage::OnPassBtnClick() {
    if (GameManager::Instance) GameManager::Instance->CloseCarDoor();
}
