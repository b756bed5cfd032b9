#pragma once
// The in-game HUD: the level label (or the bonus badge), the undo, reset, book and settings
// buttons, the key row, and, once the truck is loaded, the door button with its prompt and a
// finger pointing at it.
//
// Buttons (node names): unDOBtn, ResetBtn, FurnitureBtn, SettingBtn, passGameButton.
// Texts: levelText.
#include <cstdint>
#include <string>

#include "core/HudPort.h"
#include "core/vocab/EnumModel.h"
#include "pages/BasePage.h"
#include "runtime/Event.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"

namespace rt {
class Button;
class CanvasGroup;
class Camera;
class Image;
class Node;
class Text;
class UIAnimation;
}  // namespace rt
class GamePageKeys;

class GamePage : public BasePage, public HudPort {
public:
    static constexpr float kFingerSeconds = 0.5f;
    static constexpr float kPromptFadeSeconds = 0.3f;
    static inline const std::string kFlyKeyTemplate = "UI/FlyKey";
    static constexpr float kHudFadeSeconds = 0.2f;

    GamePage() : BasePage({.name = "GamePage"}) {}
    void Awake() override;  // subscribes to the game start and load finished events
    void OnDestroy() override;
    // Fades the HUD out while a page of the chain after a pass lies over it, and back in after.
    void Update(float deltaTime) override;
    ~GamePage() override;

    void BuildContent() override;
    void TextFields(std::vector<TextField>& out) const override;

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

    // Shows the prompt and fades it in over 0.3 s.
    void PlayPassGamePromp();
    // The finger pointing at the door button: the lifted picture first, then the pressed one
    // with a burst of sparks, in turn every 0.5 s while the finger is shown.
    rt::Routine PassGameFinger();

    rt::Camera* uiCamera = nullptr;
    rt::Node* passGameFinger = nullptr;
    std::string passGameFingerPress;
    std::string passGameFingerLiftUp;
    rt::Text* levelText = nullptr;
    rt::Node* bonusImg = nullptr;
    rt::Image* passGamePrompt = nullptr;
    rt::Node* passGameButton = nullptr;
    rt::Button* unDOBtn = nullptr;
    rt::UIAnimation* resetAnimation = nullptr;
    rt::Image* resetCover = nullptr;
    GamePageKeys* keyGroup = nullptr;
    rt::Node* enableBuyFurnitureLable = nullptr;
    rt::RoutineHandle passGameFingerCor;

private:
    rt::CanvasGroup* hudGroup_ = nullptr;
    void Unsubscribe();
    // No lock is held and the level is not passed: the book and the settings may open.
    bool BoardAtRest() const;
    // Where a screen point lies on the HUD's canvas, in world space.
    rt::Vec3 ScreenToUiWorld(const rt::Vec3& screenPosition) const;
    static void PassTouchesThroughDecorations(rt::Node& node);
    void BuildTopBar(rt::Node& content);
    void BuildKeyRow(rt::Node& content);
    void BuildBottomBar(rt::Node& content);
    void BuildDoor(rt::Node& content);

    rt::SubscriptionId startSub_ = 0;
    rt::SubscriptionId loadSub_ = 0;
};
