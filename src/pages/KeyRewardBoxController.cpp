/*
 * Takes one chest from its idle loop to its opened reward. Init resets it for a round and leaves
 * it deaf; the page's open event then enables the button. A press locks the choice through
 * isClicked and starts PlayOpenBox, which ends by reporting the reward to the page. isClicked ties
 * these together: it stops the idle loop, blocks a second press and keeps later open events from
 * enabling the button.
 */
#include "pages/KeyRewardBoxController.h"

#include "pages/GameKeyRewardPage.h"
#include "pages/PageManager.h"
#include "runtime/Animator.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UIParticles.h"
#include "scene/GameAudioManager.h"

void KeyRewardBoxController::OnEnable() {
    // A nonzero openSub_ means the chest already listens, so enabling twice does not subscribe
    // twice. The page pointer must be set before enabling, or nothing is subscribed.
    if (!keyRewardController || openSub_ != 0) return;
    openSub_ = keyRewardController->OnKeyOpenBoxClickEvent.Subscribe([this] { OnKeyOpenBoxClickEvent(); });
    disableSub_ =
        keyRewardController->OnKeyDisableBoxClickEvent.Subscribe([this] { OnKeyDisableBoxClickEvent(); });
}

void KeyRewardBoxController::OnDisable() {
    Unsubscribe();
}

void KeyRewardBoxController::OnDestroy() {
    Unsubscribe();
}

// Disabling and destroying both end here; zeroing the ids makes the second call do nothing.
void KeyRewardBoxController::Unsubscribe() {
    if (!keyRewardController) return;
    if (openSub_ != 0) keyRewardController->OnKeyOpenBoxClickEvent.Unsubscribe(openSub_);
    if (disableSub_ != 0) keyRewardController->OnKeyDisableBoxClickEvent.Unsubscribe(disableSub_);
    openSub_ = disableSub_ = 0;
}

rt::Node* KeyRewardBoxController::RewardDisplay() const {
    return isFurniture ? rewardFurnitureRoot : moneyRewardRoot;
}

void KeyRewardBoxController::Init(int index, int coinNumber, bool furniture,
                                  const std::string& furnitureSprite) {
    // An opening left over from an earlier round would otherwise go on to hide the fresh box and
    // report a reward.
    if (opening_.IsRunning()) StopRoutine(opening_);
    isClicked = false;
    boxBtn->interactable = false;
    idx = index;
    moneyNumber = coinNumber;
    isFurniture = furniture;
    if (isFurniture && furnitureNameText) furnitureNameText->text = furnitureSprite;
    moneyNumberText->text = std::to_string(coinNumber);
    box->SetActive(true);
    for (rt::Node* hidden : {selectedBg, moneyRewardRoot, rewardFurnitureRoot, &openBoxEffect->GetNode()})
        hidden->SetActive(false);
    // The reward grows in from nothing once the lid is up.
    moneyRewardRoot->SetLocalScale(rt::Vec3(0.0f));
    rewardFurnitureRoot->SetLocalScale(rt::Vec3(0.0f));
    PlayIdle();
}

// The closed chest breathes until it is chosen.
void KeyRewardBoxController::PlayIdle() {
    // Each finished clip starts the next from its callback, so the loop ends by itself once the
    // chest is chosen or hidden.
    boxAnimator->Play(kIdleClip, [this] {
        if (!isClicked && box->ActiveInHierarchy()) PlayIdle();
    });
}

void KeyRewardBoxController::OnKeyOpenBoxClickEvent() {
    if (!isClicked) boxBtn->interactable = true;
}

void KeyRewardBoxController::OnKeyDisableBoxClickEvent() {
    boxBtn->interactable = false;
}

void KeyRewardBoxController::OnBoxBtnClick() {
    if (isClicked) return;
    if (PageManager::Instance) PageManager::Instance->Audio().PlayButton();
    isClicked = true;
    selectedBg->SetActive(true);
    // Still invisible at this point, because Init left the display at scale zero.
    RewardDisplay()->SetActive(true);
    keyRewardController->DisableBoxBtnInteractive();
    opening_ = StartRoutine(PlayOpenBox());
}

rt::Routine KeyRewardBoxController::PlayOpenBox() {
    boxAnimator->Play(kOpenClip);
    co_await rt::WaitSeconds{kOpenSeconds};
    openBoxEffect->GetNode().SetActive(true);
    openBoxEffect->Play();
    rt::Node& display = *RewardDisplay();
    display.SetActive(true);
    // The tween carries the page's id, so stopping the page's tweens by that id includes this one.
    rt::tween::Scale(display, 1.0f, kRevealSeconds)->SetId(GameKeyRewardPage::kTweenId);
    co_await rt::WaitSeconds{kRevealSeconds};
    // The model goes only after the reward has reached full size, and the page hears of the reward
    // last.
    box->SetActive(false);
    keyRewardController->OpenBoxOption(idx, moneyNumber, isFurniture, rewardFurnitureRoot);
}
