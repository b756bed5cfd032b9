#pragma once
// The in-game HUD: level number, key slots, undo, reset, book and settings buttons, and the
// door button once the truck is loaded. Until the HUD has widgets, their state is kept here.
#include <cstdint>
#include <string>

#include "core/HudPort.h"
#include "core/vocab/EnumModel.h"
#include "pages/BasePage.h"
#include "runtime/Event.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"

class GamePage : public BasePage, public HudPort {
public:
    GamePage() : BasePage({.name = "GamePage"}) {}
    void Awake() override;  // subscribes to the game start and load finished events
    void OnDestroy() override;
    ~GamePage() override;

    // What the puzzle controller asks of the HUD.
    void EnableResetAnimation(bool enable) override;
    void InteractableUnDo(bool interactable) override;
    void FlyKey(const rt::Vec3& screenPosition) override;

    // The game events.
    void OnGameStartEvent(std::int32_t lvId, LEVELTYPE type);
    void OnFurnitureLoadFinshedEvent();

    // The buttons.
    void OnUNDOBtnClick();
    // Runs the reset routine on this page's object.
    void OnResetBtnClick();
    void OnFurnitureBtnClick();
    void OnSettingBtnClick();
    // The door button (shown after the truck is loaded): each press closes the truck's next door.
    void OnPassGameBtnClick();

    // The finger pointing at the door button, alternating its pictures every 0.5 s while shown.
    rt::Routine PassGameFinger();

    std::string levelText;  // "STAGE\n" and the level number
    bool levelTextShown = true;
    bool bonusImgShown = false;
    bool resetAnimationOn = false;
    bool undoInteractable = false;
    bool passButtonShown = false;
    bool passGamePromptShown = false;
    bool passGameFingerShown = false;
    bool passGameFingerPressed = false;  // the pressed picture, else the lifted one
    std::int32_t shownLevel = 0;
    LEVELTYPE shownType = LEVELTYPE::NORMAL;
    int keysFlown = 0;
    rt::Vec3 keyFlownFrom{0.0f};  // screen point of the last key flight
    rt::RoutineHandle passGameFingerCor;

private:
    void Unsubscribe();
    // No lock is held and the level is not passed: the book and the settings may open.
    bool BoardAtRest() const;

    rt::SubscriptionId startSub_ = 0;
    rt::SubscriptionId loadSub_ = 0;
};
