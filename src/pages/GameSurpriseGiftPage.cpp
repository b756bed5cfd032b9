/*
 * Runs a visit to the gift page, from a closed box with a video offer to a reward of furniture or
 * coins. OpenShow resets the view and brings in the buttons; a completed video leads through
 * RewardGiftOption to one of the two reward routines, which open the box and then show the claim
 * button. Furniture is unlocked before the box opens, while coins are added only when their flight
 * to the counter ends. The handles show_, reward_ and poll_ hold the running routines, and Close
 * stops them before it hides anything.
 */
#include "pages/GameSurpriseGiftPage.h"

#include "ads/AdManager.h"
#include "core/GameManager.h"
#include "pages/FlyCoinManager.h"
#include "pages/PageManager.h"
#include "pages/PageTweens.h"
#include "pages/RewardFurniture.h"
#include "pages/RewardVideo.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Animator.h"
#include "runtime/Graphic.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Node.h"
#include "runtime/Random.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UIAnimation.h"
#include "runtime/ui/UIParticles.h"
#include "scene/GameAudioManager.h"

namespace {

constexpr float kVideoGrowSeconds = 0.5f;
// Counted from the start of the growth, so settling begins 0.1 s before the growth's 0.5 s are
// over and ends at 0.6 s.
constexpr float kVideoSettleDelay = 0.4f;
constexpr float kSettleSeconds = 0.2f;
// Counted from the end of the settling: the button starts to grow 3.1 s after the video button did
// and is full size at 3.6 s.
constexpr float kNoThanksDelay = 2.5f;
constexpr float kNoThanksSeconds = 0.5f;
constexpr float kFurnitureScale = 1.5f;
constexpr float kFurnitureGrowSeconds = 0.4f;
constexpr float kClaimDelay = 0.4f;
const char* const kIdleClip = "idle";
const char* const kOpenClip = "anim";
const char* const kTurnClip = "turn";

// A node under an inactive parent counts as hidden, and so does a null pointer.
bool Shown(const rt::Node* node) {
    return node && node->ActiveInHierarchy();
}

}  // namespace

// Hidden texts keep their entry with a null pointer, so the list has the same names in the same
// order whatever the page shows.
void GameSurpriseGiftPage::TextFields(std::vector<TextField>& out) const {
    out.push_back({"titleMoneyText", titleMoneyText});
    out.push_back({"rewardMoneyText", Shown(rewardMoneyRoot_) ? rewardMoneyText_ : nullptr});
    out.push_back(
        {"rewardFurnitureName", Shown(&rewardFurnitureName_->GetNode()) ? rewardFurnitureName_ : nullptr});
}

// Claim goes first because it ends a visit that has a reward. Only the active flag counts, so the
// no-thanks button is returned even while its scale is still zero.
rt::Button* GameSurpriseGiftPage::NextButton() const {
    if (Shown(&claimBtn->GetNode())) return claimBtn;
    if (Shown(&noThanksBtn->GetNode())) return noThanksBtn;
    return nullptr;
}

void GameSurpriseGiftPage::Open() {
    if (IsOpen()) return;
    show_ = StartRoutine(OpenShow());
}

rt::Routine GameSurpriseGiftPage::OpenShow() {
    BasePage::Open();
    // Clears what the last visit may have left showing, before the views are switched on again.
    for (rt::Node* hidden : {lightParticleEffect, boomParticleEffect, &claimBtn->GetNode(),
                             surpriseFurnitureRoot, rewardMoneyRoot_, &rewardFurnitureName_->GetNode()})
        hidden->SetActive(false);
    giftView_.SetActive(true);
    furnitureView_.SetActive(true);
    surpriseGiftRoot->SetActive(true);
    surpriseGiftBoxAnimator->GetNode().SetActive(true);
    for (rt::Button* button : {videoBtn, noThanksBtn}) {
        // Active at zero scale: the buttons are in place but invisible until their tweens run.
        button->GetNode().SetLocalScale(rt::Vec3(0.0f));
        button->GetNode().SetActive(true);
    }
    for (rt::Button* button : {videoBtn, noThanksBtn, claimBtn}) button->interactable = true;
    titleMoneyText->text = std::to_string(PlayerProgress().MoneyCount());
    boxOpening_ = false;
    PlayIdle();

    // The opener found the video ready; should it be gone meanwhile the button says it is coming.
    rt::Node* marker = RewardVideo::LoadMarker(videoBtn->GetNode());
    surpriseGiftRewardReady = RewardVideo::MuteReady(Pages().Ads());
    marker->SetActive(!surpriseGiftRewardReady);
    if (!surpriseGiftRewardReady)
        poll_ =
            StartRoutine(RewardVideo::PollUntilReady(Pages().Ads(), *this, surpriseGiftRewardReady, marker));

    co_await rt::WaitSeconds{kStartSeconds};
    rt::Node& video = videoBtn->GetNode();
    PageTweens::ScaleTo(video, PageTweens::kEntranceScale, kVideoGrowSeconds, kTweenId, 0.0f,
                        rt::Ease::Linear);
    PageTweens::ScaleTo(video, 1.0f, kSettleSeconds, kTweenId, kVideoSettleDelay, rt::Ease::InQuad)
        ->OnComplete([this] {
            // The pulse waits for the settling to end, so that both do not drive the same scale at
            // once.
            PageTweens::Pulse(videoBtn->GetNode(), kTweenId);
            PageTweens::ScaleTo(noThanksBtn->GetNode(), 1.0f, kNoThanksSeconds, kTweenId, kNoThanksDelay);
        });
}

// The closed box bobs until the video opens it.
void GameSurpriseGiftPage::PlayIdle() {
    // The clip restarts itself from its own end callback. The loop stops when the box starts to
    // open or the page is closed.
    surpriseGiftBoxAnimator->Play(kIdleClip, [this] {
        if (!boxOpening_ && IsOpen()) PlayIdle();
    });
}

void GameSurpriseGiftPage::OnVideoBtnClick() {
    Pages().Audio().PlayButton();
    AdManager& ads = Pages().Ads();
    // Checked again at the tap, since the video may have gone after the page opened. Without one
    // the page closes and no reward is given.
    if (!RewardVideo::MuteReady(ads)) {
        Close();
        return;
    }
    // Both buttons are locked before the video starts, so a second tap can neither request another
    // one nor close the page beneath it.
    noThanksBtn->interactable = false;
    videoBtn->interactable = false;
    ads.ShowReward(
        kPlacement,
        [this](bool complete) {
            // Comes before the checks below, so the countdown restarts even when the video was cut
            // short or the page has closed in the meantime.
            RestartCountdown();
            if (!IsOpen()) return;
            if (complete)
                RewardGiftOption();
            else
                Close();
        },
        RewardVideo::kGameType);
    RewardVideo::LogVideoButtonClick(kPlacement);
}

// The interval shrinks by one at each call until it reaches the lowest value. With a lowest value
// of 2 and an interval of 4, three calls give 3, 2 and 2.
void GameSurpriseGiftPage::RestartCountdown() {
    if (ApplicationModel::showSurpriseGiftPassLevelCnt > kLowestInterval)
        --ApplicationModel::showSurpriseGiftPassLevelCnt;
    ApplicationModel::showSurpriseGiftLastPassLevelCnt = ApplicationModel::showSurpriseGiftPassLevelCnt;
}

// An index of -1 stands for no piece drawn, so it must not be used unless this returns true.
bool GameSurpriseGiftPage::SetAndCheckExistRewardFurnitureIdx() {
    const std::optional<std::int32_t> drawn = ::RewardFurniture::Draw();
    rewardFurnitureIdx = drawn.value_or(-1);
    return drawn.has_value();
}

// Until a piece has been won from a box, furniture is certain whenever one can be drawn; after
// that a random number decides as well. The opened flag is set only with furniture, so a first box
// that falls back to coins leaves the next one with the same certainty.
void GameSurpriseGiftPage::RewardGiftOption() {
    const bool exists = SetAndCheckExistRewardFurnitureIdx();
    UserDataModel& user = PlayerProgress();
    bool furniture = false;
    if (user.OpenedSurpriseGiftBox())
        furniture = rt::Random::Range(0, 100) > kFurnitureDrawAbove && exists;
    else
        furniture = exists;
    if (!furniture) {
        reward_ = StartRoutine(RewardMoney());
        return;
    }
    {
        // The piece is the player's from this moment, whatever happens before "claim".
        const rt::StoreBatch won(rt::Prefs::Store());
        if (!user.OpenedSurpriseGiftBox()) user.SetOpenedSurpriseGiftBox(true);
        ApplicationModel::UnLockFurniture(rewardFurnitureIdx);
    }
    reward_ = StartRoutine(RewardFurniture());
}

void GameSurpriseGiftPage::HideOffer() {
    rt::TweenManager& tweens = GetScene()->Tweens();
    for (rt::Button* button : {videoBtn, noThanksBtn}) {
        // The no-thanks button's growth may still be waiting for its delay and the video button
        // may be pulsing, so their tweens are ended along with the offer.
        tweens.KillTarget(button->GetNode());
        button->GetNode().SetActive(false);
    }
    if (poll_.IsRunning()) StopRoutine(poll_);
}

rt::Routine GameSurpriseGiftPage::OpenBox() {
    HideOffer();
    // Set before the opening clip plays, so the end callback of the idle clip cannot start the
    // bobbing again over it.
    boxOpening_ = true;
    surpriseGiftBoxAnimator->Play(kOpenClip);
    co_await rt::WaitSeconds{kOpenSeconds};
    Pages().Audio().PlayGift02();
    lightParticleEffect->SetActive(true);
    boomParticleEffect->SetActive(true);
    boom_->Play();
}

rt::Routine GameSurpriseGiftPage::RewardFurniture() {
    rewardType = RewardSurpriseGiftType::FURNITURE;
    ::RewardFurniture::ClearModels(*surpriseFurnitureRoot);
    co_await OpenBox();
    // An earlier visit may have left the root at 1.5, so it goes back to 1 for the growth to be
    // seen again.
    surpriseFurnitureRoot->SetLocalScale(rt::Vec3(1.0f));
    surpriseFurnitureRoot->SetActive(true);
    ::RewardFurniture::ShowModel(*surpriseFurnitureRoot, rewardFurnitureIdx, kFurnitureLayer);
    furnitureGiftAnimator->Play(kTurnClip);
    rewardFurnitureName_->text = ::RewardFurniture::Name(rewardFurnitureIdx);
    rewardFurnitureName_->GetNode().SetActive(true);
    PageTweens::ScaleTo(*surpriseFurnitureRoot, kFurnitureScale, kFurnitureGrowSeconds, kTweenId, 0.0f,
                        rt::Ease::InQuad);
    ShowClaim();
}

rt::Routine GameSurpriseGiftPage::RewardMoney() {
    rewardType = RewardSurpriseGiftType::MONEY;
    // Waits for the whole opening, so the coins appear only after the sound and the particles have
    // started.
    co_await OpenBox();
    rewardMoneyRoot_->SetActive(true);
    uiAnimator->Play(kCoinClip);
    ShowClaim();
}

// The button is active at once but has no size for 0.4 s, then grows within 0.2 s and begins to
// pulse.
void GameSurpriseGiftPage::ShowClaim() {
    rt::Node& claim = claimBtn->GetNode();
    claim.SetLocalScale(rt::Vec3(0.0f));
    claim.SetActive(true);
    PageTweens::ScaleTo(claim, 1.0f, kSettleSeconds, kTweenId, kClaimDelay, rt::Ease::InQuad)
        ->OnComplete([this] { PageTweens::Pulse(claimBtn->GetNode(), kTweenId); });
}

void GameSurpriseGiftPage::OnClaimBtnClick() {
    Pages().Audio().PlayButton();
    // A second tap would start another flight and add the coins twice.
    claimBtn->interactable = false;
    // The piece was unlocked before the box opened, so there is nothing left to give.
    if (rewardType == RewardSurpriseGiftType::FURNITURE) {
        Close();
        return;
    }
    const OriginCoinModel origin(increaseMoney, nullptr);
    const AimCoinModel aim(titleMoneyImage, titleMoneyText, nullptr);
    // The balance is read when the flight ends and not when it starts, so a change made in between
    // is kept.
    Pages().flyCoin->FlyCoin(kRewardMoney, origin, aim, [this] {
        UserDataModel& user = PlayerProgress();
        user.SetMoneyCount(user.MoneyCount() + kRewardMoney);
        ApplicationModel::LogObtainCoin(kRewardMoney, kPlacement);
        Close();
    });
}

// Declining gives nothing and, unlike the end of a video, does not restart the countdown here.
void GameSurpriseGiftPage::OnNoThansBtnClick() {
    noThanksBtn->interactable = false;
    videoBtn->interactable = false;
    Pages().Audio().PlayButton();
    Close();
}

void GameSurpriseGiftPage::ChangeFurnitureLayer(rt::Node& furniture) {
    furniture.SetLayerInHierarchy(kFurnitureLayer);
}

void GameSurpriseGiftPage::Close() {
    // The routines stop first, so none of them can wake up later and show parts of a closed page.
    for (rt::RoutineHandle* routine : {&show_, &reward_, &poll_})
        if (routine->IsRunning()) StopRoutine(*routine);
    // On a page that is already closed the view is left alone, but the base class is still called.
    const bool wasOpen = IsOpen();
    if (wasOpen) {
        giftView_.SetActive(false);
        furnitureView_.SetActive(false);
        surpriseGiftRoot->SetActive(false);
        surpriseFurnitureRoot->SetActive(false);
        // Nothing of this visit stays in the view until the next one.
        ::RewardFurniture::ClearModels(*surpriseFurnitureRoot);
    }
    BasePage::Close();
}

// Reports back to the page manager which of the pages after a level has ended.
void GameSurpriseGiftPage::OnClosed() {
    Pages().PassPageClosed(PassPage::SurpriseGift);
}
