#pragma once
// One chest of the key reward page: closed until chosen, then it opens over 0.8 s (its clip
// "Take 004", a burst, the reward growing in) and hands its coins or its furniture piece to the
// page. While the page raises its "open" event a chest not yet chosen takes presses; its "disable"
// event makes every chest deaf. A chest listens to both while it is enabled.
//
// The chest itself is a 3D model (`box`, "Prefabs/Pages/KeyRewardBox") in the page's chest view;
// the button, the highlight, the reward displays and the burst are the page's UI over it.
#include <string>

#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Routine.h"

namespace rt {
class Animator;
class Button;
class Image;
class Node;
class Text;
class UIParticles;
}  // namespace rt
class GameKeyRewardPage;

class KeyRewardBoxController : public rt::Component {
public:
    static constexpr const char* kIdleClip = "Take 001";
    static constexpr const char* kOpenClip = "Take 004";
    static constexpr float kOpenSeconds = 0.4f;
    static constexpr float kRevealSeconds = 0.4f;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // `furnitureSprite` names the piece the furniture chest holds.
    void Init(int idx, int coinNumber, bool isFurniture, const std::string& furnitureSprite);
    void OnBoxBtnClick();
    void OnKeyOpenBoxClickEvent();
    void OnKeyDisableBoxClickEvent();
    rt::Routine PlayOpenBox();

    rt::Button* boxBtn = nullptr;
    rt::Node* box = nullptr;
    rt::Node* selectedBg = nullptr;
    rt::Node* moneyRewardRoot = nullptr;
    rt::Text* moneyNumberText = nullptr;
    rt::Node* rewardFurnitureRoot = nullptr;
    rt::Image* furnitureImage = nullptr;
    // The piece's name under its picture.
    rt::Text* furnitureNameText = nullptr;
    rt::Animator* boxAnimator = nullptr;
    rt::UIParticles* openBoxEffect = nullptr;
    GameKeyRewardPage* keyRewardController = nullptr;
    int idx = 0;
    bool isFurniture = false;
    int moneyNumber = 0;
    bool isClicked = false;

private:
    // The reward display this chest holds.
    rt::Node* RewardDisplay() const;
    void Unsubscribe();

    void PlayIdle();

    rt::RoutineHandle opening_;
    rt::SubscriptionId openSub_ = 0;
    rt::SubscriptionId disableSub_ = 0;
};
