#include "pages/GamePage.h"

#include <string>

#include "core/GameManager.h"
#include "core/vocab/GameEventManager.h"
#include "pages/FurniturePage.h"
#include "pages/PageManager.h"
#include "pages/SettingPage.h"
#include "scene/GameAudioManager.h"

namespace {

constexpr float kFingerSeconds = 0.5f;

}  // namespace

void GamePage::Awake() {
    BasePage::Awake();
    startSub_ = GameEventManager::OnGameStartEvent.Subscribe(
        [this](std::int32_t lvId, LEVELTYPE type) { OnGameStartEvent(lvId, type); });
    loadSub_ =
        GameEventManager::OnFurnitureLoadFinshedEvent.Subscribe([this] { OnFurnitureLoadFinshedEvent(); });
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

void GamePage::FlyKey(const rt::Vec3& screenPosition) {
    ++keysFlown;
    keyFlownFrom = screenPosition;
}

void GamePage::OnGameStartEvent(std::int32_t lvId, LEVELTYPE type) {
    levelTextShown = type != LEVELTYPE::BONUS;
    bonusImgShown = type == LEVELTYPE::BONUS;
    levelText = "STAGE\n" + std::to_string(lvId);
    shownLevel = lvId;
    shownType = type;
    passGameFingerShown = false;
    passGamePromptShown = false;
    passButtonShown = false;
    undoInteractable = false;
    resetAnimationOn = false;
}

void GamePage::OnFurnitureLoadFinshedEvent() {
    passButtonShown = true;
    passGamePromptShown = true;
    passGameFingerCor = StartRoutine(PassGameFinger());
}

rt::Routine GamePage::PassGameFinger() {
    passGameFingerShown = true;
    bool pressed = false;
    while (passGameFingerShown) {
        passGameFingerPressed = pressed;
        pressed = !pressed;
        co_await rt::WaitSeconds{kFingerSeconds};
    }
}

bool GamePage::BoardAtRest() const {
    const GameManager& game = Pages().Game();
    return game.LockCnt() <= 0 && !game.PassGame();
}

void GamePage::OnUNDOBtnClick() {
    Pages().Game().UNDOOption();
    Pages().Audio().PlayButton();
}

void GamePage::OnResetBtnClick() {
    GameManager& game = Pages().Game();
    StartRoutine(game.ResetOption());
    Pages().Audio().PlayButton();
}

void GamePage::OnFurnitureBtnClick() {
    Pages().Audio().PlayButton();
    if (BoardAtRest()) Pages().furniturePage->Open();
}

void GamePage::OnSettingBtnClick() {
    if (!BoardAtRest()) return;
    Pages().Audio().PlayButton();
    Pages().settingPage->Open();
}

void GamePage::OnPassGameBtnClick() {
    if (passButtonShown) passGamePromptShown = false;
    if (passGameFingerCor.IsRunning()) StopRoutine(passGameFingerCor);
    passGameFingerShown = false;
    Pages().Game().CloseCarDoor();
}
