/*
 * Runs the chest page where keys are spent on boxes that hold coins or one piece of furniture.
 * Opening it draws the prize, fills the boxes and raises the event that lets them be clicked. An
 * opened box reports to OpenBoxOption, which takes a key and either flies coins or shows the
 * furniture pop-up; both ways end in OpenBoxCallBack, which continues while keys last, then offers
 * a video for more keys or shows the next button. The stored key count and lockBoxNumber steer
 * that choice, so both must be up to date before OpenBoxCallBack runs.
 */
#include "pages/GameKeyRewardPage.h"

#include "ads/AdManager.h"
#include "core/GameManager.h"
#include "pages/FlyCoinManager.h"
#include "pages/GamePageKey.h"
#include "pages/KeyRewardBoxController.h"
#include "pages/PageManager.h"
#include "pages/PageTweens.h"
#include "pages/RewardFurniture.h"
#include "pages/RewardVideo.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Random.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "runtime/ui/Button.h"
#include "scene/GameAudioManager.h"

namespace {

constexpr float kGrowSeconds = 0.5f;
constexpr float kFadeSeconds = 0.4f;
constexpr float kPopDelay = 0.5f;
constexpr float kHiddenScale = 0.01f;

// A node counts as shown only if its parents are active too; null counts as hidden.
bool Shown(const rt::Node* node) {
    return node && node->ActiveInHierarchy();
}

// The coins of an ordinary chest: 50 (41 %), 80 (40 %), 100 (15 %) or 200 (4 %).
int DrawChestCoins() {
    // The bounds are inclusive, so 40 still gives 50 coins, 41 gives 80, 81 gives 100 and 96 to 99
    // give the top prize.
    const int r = rt::Random::Range(0, 100);
    if (r <= 40) return 50;
    if (r <= 80) return 80;
    if (r <= 95) return 100;
    return GameKeyRewardPage::kBigCoins;
}

}  // namespace

// A hidden text keeps its entry in the list but with a null pointer, so its name stays known while
// its old content is not reported.
void GameKeyRewardPage::TextFields(std::vector<TextField>& out) const {
    out.push_back({"titleMoneyNumber", titleMoneyNumber});
    out.push_back({"bestMoneyNumber", Shown(bestMoneyRoot) ? bestMoneyNumber : nullptr});
    out.push_back({"bestFurnitureName", Shown(bestFurintureRoot) ? bestFurnitureName_ : nullptr});
    out.push_back({"rewardFurnitureName", Shown(rewardFurniturePop) ? rewardFurnitureName_ : nullptr});
}

// The order of the checks matters: the pop-up covers everything else, and the two leaving buttons
// come before the chests. The result may be a button that is still hidden, as when the last reward
// is on its way.
rt::Button* GameKeyRewardPage::NextButton() const {
    if (Shown(rewardFurniturePop)) return rewardFurniturePopOkBtn;
    if (Shown(&nextButton->GetNode())) return nextButton;
    if (Shown(&noThranksButton->GetNode())) return noThranksButton;
    // While a key is left the way on is a chest; while one opens, the chest being opened.
    for (KeyRewardBoxController* box : boxControllerList)
        if (box->isClicked && Shown(box->box)) return box->boxBtn;
    // With the keys spent the way on comes once the last chest's reward is in (hidden till then).
    if (PlayerProgress().KeyCount() <= 0) return nextButton;
    for (KeyRewardBoxController* box : boxControllerList)
        if (!box->isClicked) return box->boxBtn;
    return nextButton;
}

// Leaves rewardFurnitureIdx untouched when nothing can be drawn; Open then sets it to -1.
bool GameKeyRewardPage::SetRewardFurnitureIdx() {
    const std::optional<std::int32_t> drawn = RewardFurniture::Draw();
    if (!drawn) return false;
    rewardFurnitureIdx = *drawn;
    return true;
}

void GameKeyRewardPage::Open() {
    // A second call while open would draw new prizes and reset the box count in the middle of a
    // round.
    if (IsOpen()) return;
    BasePage::Open();
    titleMoneyNumber->text = std::to_string(PlayerProgress().MoneyCount());
    lockBoxNumber = kBoxCount;
    for (rt::Node* hidden :
         {&obtainButton->GetNode(), &noThranksButton->GetNode(), &nextButton->GetNode(), rewardFurniturePop})
        hidden->SetActive(false);
    noThanksText->SetAlpha(0.0f);
    popView_.SetActive(false);

    // -1 matches no box index, so whichever of the two stays -1 marks no box. One is set per
    // opening: the furniture box if a piece was drawn, otherwise the box with the big coin prize.
    int furnitureBox = -1, bigCoinBox = -1;
    RewardFurniture::ClearModels(*bannerFurnitureRoot_);
    if (SetRewardFurnitureIdx()) {
        furnitureBox = rt::Random::Range(0, kBoxCount);
        furnitureSprite = RewardFurniture::Name(rewardFurnitureIdx);
        bestFurnitureName_->text = furnitureSprite;
        RewardFurniture::ShowModel(*bannerFurnitureRoot_, rewardFurnitureIdx, kBannerLayer);
        bestFurintureRoot->SetActive(true);
        bannerView_.SetActive(true);
        bestMoneyRoot->SetActive(false);
    } else {
        rewardFurnitureIdx = -1;
        furnitureSprite.clear();
        // The banner names the best chest's own coins.
        bestMoneyNumber->text = "+" + std::to_string(kBigCoins);
        bestMoneyRoot->SetActive(true);
        bestFurintureRoot->SetActive(false);
        bannerView_.SetActive(false);
        bigCoinBox = rt::Random::Range(0, kBoxCount);
    }
    chestView_.SetActive(true);
    // Must follow the draw above, because the furniture box is given furnitureSprite.
    InitBoxes(furnitureBox, bigCoinBox);
    for (GamePageKey* key : keyList) key->Init();
    ShowKeyRoot();
    OpenBoxClickEvent();
}

// The furniture box gets 0 coins, as its reward goes by the flag and not the amount. Ordinary
// boxes draw independently, so amounts can repeat and the top amount can turn up in more than one
// box.
void GameKeyRewardPage::InitBoxes(int furnitureBox, int bigCoinBox) {
    for (int i = 0; i < kBoxCount; ++i) {
        KeyRewardBoxController& box = *boxControllerList[static_cast<std::size_t>(i)];
        if (i == furnitureBox)
            box.Init(i, 0, true, furnitureSprite);
        else if (i == bigCoinBox)
            box.Init(i, kBigCoins, false, "");
        else
            box.Init(i, DrawChestCoins(), false, "");
    }
}

void GameKeyRewardPage::ShowKeyRoot() {
    keyRoot->SetActive(true);
    keyRoot->SetLocalScale(rt::Vec3(0.0f));
    PageTweens::ScaleTo(*keyRoot, 1.0f, kGrowSeconds, kTweenId, 0.0f, rt::Ease::OutBack);
}

void GameKeyRewardPage::OpenBoxClickEvent() {
    // Without a key the event is not raised, so callers may call this at any time without checking
    // the count first.
    if (PlayerProgress().KeyCount() > 0 && OnKeyOpenBoxClickEvent.Count() > 0)
        OnKeyOpenBoxClickEvent.Invoke();
}

void GameKeyRewardPage::DisableBoxBtnInteractive() {
    if (OnKeyDisableBoxClickEvent.Count() > 0) OnKeyDisableBoxClickEvent.Invoke();
}

void GameKeyRewardPage::ReflashKeyUI() {
    for (GamePageKey* key : keyList) key->Reflash();
}

// Handles one opened box. The key is taken at once, before the reward is shown, so the count is
// already right when OpenBoxCallBack decides how to go on.
void GameKeyRewardPage::OpenBoxOption(int idx, int moneyNumber, bool isFurniture, rt::Node* moneyImage) {
    (void)idx;
    if (!IsOpen()) return;
    UserDataModel& user = PlayerProgress();
    user.SetKeyCount(user.KeyCount() - 1);
    --lockBoxNumber;
    ReflashKeyUI();
    if (!isFurniture) {
        FlyChestCoins(moneyNumber, moneyImage);
        return;
    }
    rewardFurnitureRoot->SetLocalScale(rt::Vec3(0.0f));
    RewardFurniture::ClearModels(*rewardFurnitureRoot);
    RewardFurniture::ShowModel(*rewardFurnitureRoot, rewardFurnitureIdx, kPopLayer);
    rewardFurnitureName_->text = RewardFurniture::Name(rewardFurnitureIdx);
    rewardFurniturePop->SetActive(true);
    popView_.SetActive(true);
    rewardFurniturePopOkBtn->interactable = true;
    PageTweens::Pulse(rewardFurniturePopOkBtn->GetNode(), kTweenId);
    // The piece starts growing 0.5 s after the pop-up appears and is full size at 1 s; the OK
    // button works from the start.
    PageTweens::ScaleTo(*rewardFurnitureRoot, 1.0f, kGrowSeconds, kTweenId, kPopDelay);
    // The piece is unlocked here already and not on OK, so closing the pop-up only continues the
    // round.
    ApplicationModel::UnLockFurniture(rewardFurnitureIdx);
}

void GameKeyRewardPage::FlyChestCoins(int moneyNumber, rt::Node* moneyImage) {
    const OriginCoinModel origin(moneyImage, nullptr);
    const AimCoinModel aim(titleMoneyImage, titleMoneyNumber, nullptr);
    // The coins are added to the balance in the callback, not when the box opens. It adds them
    // without asking whether the page is still open; only OpenBoxCallBack checks that.
    Pages().flyCoin->FlyCoin(moneyNumber, origin, aim, [this, moneyNumber] {
        UserDataModel& user = PlayerProgress();
        user.SetMoneyCount(user.MoneyCount() + moneyNumber);
        ApplicationModel::LogObtainCoin(moneyNumber, kPlacement);
        OpenBoxCallBack();
    });
}

void GameKeyRewardPage::OnRewardFurniturePopOkBtnClick() {
    // Disabled first so that a second click cannot continue the round twice.
    rewardFurniturePopOkBtn->interactable = false;
    rt::TweenManager& tweens = GetScene()->Tweens();
    // OK can be clicked while the button pulses and the piece still grows. Both tweens are
    // stopped, and the button's scale is put back to 1 because the pulse may have left it in
    // between.
    tweens.KillTarget(rewardFurniturePopOkBtn->GetNode());
    tweens.KillTarget(*rewardFurnitureRoot);
    rewardFurniturePopOkBtn->GetNode().SetLocalScale(rt::Vec3(1.0f));
    Pages().Audio().PlayButton();
    rewardFurniturePop->SetActive(false);
    popView_.SetActive(false);
    OpenBoxCallBack();
}

// Decides the next step after each reward. It can reach the video offer more than once per
// opening, since a refill lets the keys run out again, so the offer's buttons and text are reset
// each time.
void GameKeyRewardPage::OpenBoxCallBack() {
    if (!IsOpen()) return;
    if (PlayerProgress().KeyCount() > 0) {
        OpenBoxClickEvent();
        return;
    }
    if (!CheckOpenObtainKey()) {
        ShowNextBtn();
        return;
    }
    rt::Node& obtain = obtainButton->GetNode();
    obtain.SetActive(true);
    noThranksButton->GetNode().SetActive(true);
    noThanksText->SetAlpha(0.0f);
    noThranksButton->interactable = false;
    obtainButton->interactable = false;
    if (rt::Node* marker = RewardVideo::LoadMarker(obtain)) marker->SetActive(false);
    obtain.SetLocalScale(rt::Vec3(kHiddenScale));
    // The steps are chained: the keys shrink for 0.5 s, then the video button grows for 0.5 s, and
    // only then does it pulse and accept clicks. The wait for the refusal button also starts
    // there, so it counts from the end of the animation.
    PageTweens::ScaleTo(*keyRoot, 0.0f, kGrowSeconds, kTweenId, 0.0f, rt::Ease::OutSine)->OnComplete([this] {
        keyRoot->SetActive(false);
        PageTweens::ScaleTo(obtainButton->GetNode(), 1.0f, kGrowSeconds, kTweenId, 0.0f, rt::Ease::OutBack)
            ->OnComplete([this] {
                PageTweens::Pulse(obtainButton->GetNode(), kTweenId);
                noThanks_ = StartRoutine(OpenNoThanks());
                obtainButton->interactable = true;
            });
    });
}

bool GameKeyRewardPage::CheckOpenObtainKey() {
    // With 3 boxes left the offer can still be made; with 2 or fewer the round ends, even if a
    // video is ready.
    return lockBoxNumber > 2 && RewardVideo::Ready(Pages().Ads(), kPlacement);
}

rt::Routine GameKeyRewardPage::OpenNoThanks() {
    co_await rt::WaitSeconds{kNoThanksDelay};
    // The button accepts clicks as soon as the wait is over, while its text is still fading in.
    noThranksButton->interactable = true;
    rt::tween::Fade(*noThanksText, 1.0f, kFadeSeconds)->SetEase(rt::Ease::Linear).SetId(kTweenId);
}

void GameKeyRewardPage::ShowNextBtn() {
    keyRoot->SetActive(false);
    noThranksButton->GetNode().SetActive(false);
    obtainButton->GetNode().SetActive(false);
    rt::Node& next = nextButton->GetNode();
    next.SetActive(true);
    next.SetLocalScale(rt::Vec3(0.0f));
    PageTweens::ScaleTo(next, 1.0f, kGrowSeconds, kTweenId);
}

void GameKeyRewardPage::OnObtainBtnClick() {
    AdManager& ads = Pages().Ads();
    // The video was ready when the offer was made but may not be any more, so it is asked again;
    // if not, the round ends with the next button.
    if (!RewardVideo::MuteReady(ads)) {
        ShowNextBtn();
        return;
    }
    Pages().Audio().PlayButton();
    noThranksButton->interactable = false;
    obtainButton->interactable = false;
    // Otherwise the wait could end during the video and enable the refusal button again.
    if (noThanks_.IsRunning()) StopRoutine(noThanks_);
    ads.ShowReward(
        kPlacement,
        [this](bool complete) {
            // The answer comes later, when the page may have been closed; a closed page must not
            // refill keys or show buttons. An unfinished video gives no keys and leads to the next
            // button.
            if (!IsOpen()) return;
            if (complete)
                RewardAdComplete();
            else
                ShowNextBtn();
        },
        RewardVideo::kGameType);
    RewardVideo::LogVideoButtonClick(kPlacement);
}

void GameKeyRewardPage::RewardAdComplete() {
    PlayerProgress().SetKeyCount(kRefilledKeys);
    ReflashKeyUI();
    noThranksButton->interactable = false;
    noThranksButton->GetNode().SetActive(false);
    rt::Node& obtain = obtainButton->GetNode();
    // Stops the pulse, which would otherwise work on the same scale as the shrinking below.
    GetScene()->Tweens().KillTarget(obtain);
    PageTweens::ScaleTo(obtain, 0.0f, kGrowSeconds, kTweenId, 0.0f, rt::Ease::OutSine)->OnComplete([this] {
        obtainButton->GetNode().SetActive(false);
        ShowKeyRoot();
    });
    // Boxes can be clicked again right away, while the button is still shrinking; the new key
    // count set above is what lets the event through.
    OpenBoxClickEvent();
}

void GameKeyRewardPage::OnNoThankBtnClick() {
    Pages().Audio().PlayButton();
    Close();
}

void GameKeyRewardPage::OnNextBtnClick() {
    Pages().Audio().PlayButton();
    Close();
}

void GameKeyRewardPage::ChangeFurnitureLayer(rt::Node& furniture) {
    furniture.SetLayerInHierarchy(kPopLayer);
}

void GameKeyRewardPage::Close() {
    if (noThanks_.IsRunning()) StopRoutine(noThanks_);
    // Remembered before the base class closes, so that closing a page that was not open ends
    // without touching the views and models.
    const bool wasOpen = IsOpen();
    BasePage::Close();
    if (!wasOpen) return;
    chestView_.SetActive(false);
    bannerView_.SetActive(false);
    popView_.SetActive(false);
    // The banner's and the pop-up's pieces are copied again at the next opening.
    RewardFurniture::ClearModels(*bannerFurnitureRoot_);
    RewardFurniture::ClearModels(*rewardFurnitureRoot);
}

void GameKeyRewardPage::OnClosed() {
    Pages().PassPageClosed(PassPage::KeyReward);
}
