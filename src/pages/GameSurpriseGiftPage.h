#pragma once
// The surprise gift page, offered every few normal levels (when its countdown has run out and its
// video is ready): a gift box turns in a 3D view; a "surprise_gift" video opens it. It holds the
// one furniture piece it offers (always the first box of a player's life while a piece is
// locked, then 19 % of boxes) or 150 coins. A won piece is stored as soon as the box is won, so
// leaving before "claim" loses nothing; coins are credited when their flight lands. Once the
// video has closed, earned or skipped, the interval to the next offer shortens by one (down to
// 4) and the countdown restarts; declining keeps it run out, so the gift comes back after the
// next normal level. Every way out leads on to the level-complete page.
//
// Buttons (node names): videoBtn, noThanksBtn, claimBtn. Texts: titleMoneyText,
// rewardMoneyText, rewardFurnitureName.
#include <cstdint>
#include <string>

#include "pages/BasePage.h"
#include "pages/RewardModelView.h"
#include "runtime/Routine.h"

namespace rt {
class Animator;
class Button;
class Node;
class Text;
class UIAnimation;
class UIParticles;
}  // namespace rt

class GameSurpriseGiftPage : public BasePage {
public:
    enum class RewardSurpriseGiftType { MONEY = 0, FURNITURE = 1 };

    static constexpr int kRewardMoney = 150;
    static constexpr int kLowestInterval = 4;
    static constexpr int kFurnitureDrawAbove = 80;  // of 0..99, once the first box has given furniture
    static constexpr float kStartSeconds = 0.5f;
    static constexpr float kOpenSeconds = 1.5f;
    static inline const std::string kTweenId = "surpriseGiftPage";
    static inline const std::string kPlacement = "surprise_gift";
    static inline const std::string kBoxTemplate = "Prefabs/Pages/SurpriseGiftBox";
    static inline const std::string kCoinClip = "SurpriseGifRewardBouns";
    // The render layers of the gift box's view and the won piece's.
    static constexpr int kGiftLayer = 15;
    static constexpr int kFurnitureLayer = 10;

    GameSurpriseGiftPage() : BasePage({.name = "GameSurpriseGiftPage", .tweenId = kTweenId}) {}

    void BuildContent() override;
    void TextFields(std::vector<TextField>& out) const override;
    // Claim once the box is open, else no thanks.
    rt::Button* NextButton() const override;

    void Open() override;
    void Close() override;

    void OnVideoBtnClick();
    void OnNoThansBtnClick();
    void OnClaimBtnClick();

    rt::Routine OpenShow();
    rt::Routine RewardFurniture();
    rt::Routine RewardMoney();
    bool SetAndCheckExistRewardFurnitureIdx();
    void RewardGiftOption();
    void ChangeFurnitureLayer(rt::Node& furniture);

    // `content` is BasePage's.
    rt::Node* surpriseGiftCamera = nullptr;
    rt::Node* furnitureGiftCamera = nullptr;
    rt::Node* surpriseGiftRoot = nullptr;
    rt::Node* surpriseFurnitureRoot = nullptr;
    rt::Animator* surpriseGiftBoxAnimator = nullptr;
    // On surpriseFurnitureRoot: the won piece turns there.
    rt::Animator* furnitureGiftAnimator = nullptr;
    rt::UIAnimation* uiAnimator = nullptr;
    rt::Button* videoBtn = nullptr;
    rt::Button* noThanksBtn = nullptr;
    rt::Button* claimBtn = nullptr;
    rt::Node* titleMoneyImage = nullptr;
    rt::Text* titleMoneyText = nullptr;
    rt::Node* increaseMoney = nullptr;
    rt::Node* lightParticleEffect = nullptr;
    rt::Node* boomParticleEffect = nullptr;
    RewardSurpriseGiftType rewardType = RewardSurpriseGiftType::MONEY;
    std::int32_t rewardFurnitureIdx = -1;

    // Whether the video was ready at the last poll (the video button's loading marker).
    bool surpriseGiftRewardReady = false;

protected:
    void OnClosed() override;

private:
    void BuildViews(rt::Node& root);
    void BuildRewards(rt::Node& root);
    void BuildButtons(rt::Node& root);
    void PlayIdle();
    void HideOffer();
    // The offer goes and the box opens; 1.5 s later it bursts with light and sound.
    rt::Routine OpenBox();
    void ShowClaim();
    // The counters of the offer once its video has closed, earned or skipped.
    static void RestartCountdown();

    RewardModelView giftView_;
    RewardModelView furnitureView_;
    rt::Node* rewardMoneyRoot_ = nullptr;
    rt::Text* rewardMoneyText_ = nullptr;
    rt::Text* rewardFurnitureName_ = nullptr;
    rt::UIParticles* boom_ = nullptr;
    bool boxOpening_ = false;
    rt::RoutineHandle show_;
    rt::RoutineHandle reward_;
    rt::RoutineHandle poll_;
};
