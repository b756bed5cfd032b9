/*
 * Runs the level-complete page from its opening to the report that leads into the next level. Open
 * takes a bonus level to its two reward choices, and a normal one through the skin's progress to
 * IncreaseCarScheduleCallBack, which offers either coins or the finished skin. The paths end in
 * Close, directly or once FlyReward's coins have landed. Routine handles are kept so that Close
 * can stop what is still running, and the buttons' interactable flags keep a choice from being
 * taken twice.
 */
#include "pages/GamePassPage.h"

#include "ads/AdManager.h"
#include "core/GameManager.h"
#include "pages/FlyCoinManager.h"
#include "pages/FurniturePage.h"
#include "pages/GamePassPageCarGroup.h"
#include "pages/GamePassPageCarTable.h"
#include "pages/PageManager.h"
#include "pages/PageTweens.h"
#include "pages/RewardVideo.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Random.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "scene/GameAudioManager.h"

namespace {

const std::string kBonusRewardPlacement = "bonus_reward";
const std::string kCarRewardPlacement = "car_reward";
// The skin group's buttons come in after the group, their pulse after 0.8 s.
constexpr float kSkinButtonDelay = 0.2f;
constexpr float kSkinButtonGrow = 0.4f;
constexpr float kSkinButtonSettle = 0.6f;
// The choice without a video stays at scale 0 for this long after the video button's entrance has
// ended, then grows to full size.
constexpr float kSecondChoiceDelay = 2.5f;
constexpr float kSecondChoiceSeconds = 0.5f;

// A null node, or one without a button, is passed over.
void SetPressable(const rt::Node* node, bool pressable) {
    if (rt::Button* button = GamePassPage::ButtonOf(node)) button->interactable = pressable;
}

// Asks for activity in the hierarchy, so a button under a hidden group counts as hidden even while
// its own flag is on.
bool Shown(const rt::Node* node) {
    return node && node->ActiveInHierarchy();
}

}  // namespace

std::optional<std::string> GamePassPage::TargetSkin() {
    const std::int32_t index = PlayerProgress().CurrentWillUnlockCarSkinIdx();
    const auto& names = ApplicationModel::CarSkinNameList;
    if (index < 0 || index >= static_cast<std::int32_t>(names.size())) return std::nullopt;
    return names[static_cast<std::size_t>(index)];
}

rt::Button* GamePassPage::ButtonOf(const rt::Node* node) {
    return node ? node->GetComponent<rt::Button>() : nullptr;
}

void GamePassPage::TextFields(std::vector<TextField>& out) const {
    out.push_back({"titleMoney", titleMoney});
    out.push_back({"passGroupRewardMoneyText", passGroupRewardMoneyText});
    // Without a visible widget both entries are still listed, with a null text. The widget is gone
    // altogether once no skin is left to fill.
    const bool widget = carGroup && Shown(&carGroup->GetNode());
    out.push_back({"carNameText", widget ? carGroup->carNameText : nullptr});
    out.push_back({"progressText", widget ? carGroup->progressText : nullptr});
}

// Relies on hidden groups: while the progress climbs, both the pass group and the skin group are
// off, so nothing is found. A button still at scale 0 counts as shown and can be returned before
// its entrance has played.
rt::Button* GamePassPage::NextButton() const {
    for (const rt::Node* way : {passGroupCollectBtn, passGroupBounsNoThanksBtn, scheduleCompleteClaimBtn,
                                scheduleCompleteLoseItBtn})
        if (Shown(way)) return ButtonOf(way);
    return nullptr;
}

void GamePassPage::Open() {
    Open(openedType);
}

void GamePassPage::Open(LEVELTYPE leveType) {
    // A second call during a visit would start the routines again and offer the reward twice.
    if (IsOpen()) return;
    openedType = leveType;
    BasePage::Open();
    titleGroup->SetActive(true);
    carTable->Init();
    // Must come before the branch: with no skin left, OpenNormal shows this group again within the
    // same call.
    passGroup->SetActive(false);
    if (leveType != LEVELTYPE::NORMAL) {
        bonusGroup->SetActive(true);
        carTable->GetNode().SetActive(false);
        SetCarViewActive(false);
        carGroupRoot->SetActive(false);
        started_ = StartRoutine(ShowPassGroupBouseUI());
    } else {
        OpenNormal();
        bonusGroup->SetActive(false);
    }
    titleMoney->text = std::to_string(PlayerProgress().MoneyCount());
    // The last visit's presses left these two off.
    SetPressable(passGroupCollectBtn, true);
    SetPressable(passGroupGetFurnitureBtn, true);
    // Can follow OpenNormal because the skin group is shown no earlier than the 0.8 s wait; the
    // path that skips the wait has no target skin and goes to the coins.
    scheduleCompleteGroup->SetActive(false);
    openEffect->SetActive(true);
    Pages().Audio().PlayCompleted();
}

void GamePassPage::OpenNormal() {
    const std::optional<std::string> target = TargetSkin();
    if (!target) {
        carGroupRoot->SetActive(false);
        carTable->GetNode().SetActive(false);
        SetCarViewActive(false);
        if (carGroup) carGroup->GetNode().Destroy();
        // Cleared so that the callback below finds no widget and offers the coins. This path has
        // no progress to show and skips the opening wait.
        carGroup = nullptr;
        IncreaseCarScheduleCallBack();
        return;
    }
    carGroupRoot->SetActive(true);
    carTable->GetNode().SetActive(true);
    SetCarViewActive(true);
    ShowCarGroup(*target);
    carGroup->Init(*target);
    started_ = StartRoutine(PlayIncreaseCarSchedule());
}

void GamePassPage::ShowCarGroup(const std::string& name) {
    // The same skin often fills over several levels, so its widget is kept and only initialized
    // again by the caller.
    if (carGroup && carGroup->carName == name) return;
    if (carGroup) carGroup->GetNode().Destroy();
    rt::Node* copy = rt::Assets::LoadPrefab(kCarGroupFolder + name).Instantiate(*carGroupRoot);
    carGroup = copy->GetComponent<GamePassPageCarGroup>();
    // OpenNormal uses carGroup right after this, so a template lacking the component has to stop
    // here.
    if (!carGroup) throw rt::AssetError(kCarGroupFolder + name + " has no GamePassPageCarGroup");
    carGroup->BindParts();
}

void GamePassPage::SetCarViewActive(bool active) {
    if (_carCamera) _carCamera->GetNode().SetActive(active);
    if (carView_) carView_->SetActive(active);
}

rt::Routine GamePassPage::PlayIncreaseCarSchedule() {
    co_await rt::WaitSeconds{kStartSeconds};
    // The climb is a routine of its own with its own handle. This one ends as soon as the climb
    // has started, so stopping started_ alone would not stop the climb.
    progress_ = StartRoutine(carGroup->ChangeSkinSchedule([this] { IncreaseCarScheduleCallBack(); }));
}

void GamePassPage::IncreaseCarScheduleCallBack() {
    // The pass group serves both level types, so the bonus level's buttons are turned off here,
    // just as ShowPassGroupBouseUI turns off the normal ones.
    passGroupBounsVideoCollectBtn->SetActive(false);
    passGroupBounsNoThanksBtn->SetActive(false);
    // A full bar with no skin to fill (a save that says so) pays the coins instead.
    if (carGroup && TargetSkin() && PlayerProgress().CurrentCarSkinSchedule() >= 100) {
        // At 100 this branch replaces the coins; at 99 the code goes on to the reward below.
        ScheduleCompleteOption();
        return;
    }
    // Drawn once and kept, because the collect button pays it later: the amount on screen is the
    // amount credited.
    normalLevelRewardMoneyCnt = rt::Random::Range(kNormalRewardMin, kNormalRewardEnd);
    passGroupRewardMoneyText->text = "+" + std::to_string(normalLevelRewardMoneyCnt);
    // Set to zero before the nodes become active, so they don't appear at full size before their
    // entrances.
    passGroupRewardMoney->SetLocalScale(rt::Vec3(0.0f));
    passGroupCollectBtn->SetLocalScale(rt::Vec3(0.0f));
    passGroupRewardMoney->SetActive(true);
    passGroupCollectBtn->SetActive(true);
    passGroup->SetActive(true);

    // Owning exactly the cost is enough: 500 coins against a cost of 500 leaves 0, which passes.
    // The reward on screen is not counted, as it is credited only after its flight.
    const bool affordable =
        PlayerProgress().MoneyCount() - ApplicationModel::GetUnlockFurnitureCostMoney() >= 0;
    if (!affordable) {
        passGroupGetFurnitureBtn->SetActive(false);
        PageTweens::Entrance(*passGroupRewardMoney, 0.4f, 0.4f, kTweenId);
        PageTweens::Entrance(*passGroupCollectBtn, 0.5f, 0.4f, kTweenId)->OnComplete([this] {
            PageTweens::Pulse(*passGroupCollectBtn, kTweenId);
        });
        return;
    }
    // With the book on offer its button takes the pulse, and the collect button comes in without
    // one.
    passGroupGetFurnitureBtn->SetLocalScale(rt::Vec3(0.0f));
    passGroupGetFurnitureBtn->SetActive(true);
    PageTweens::Entrance(*passGroupGetFurnitureBtn, 0.4f, 0.4f, kTweenId)->OnComplete([this] {
        PageTweens::Pulse(*passGroupGetFurnitureBtn, kTweenId);
    });
    PageTweens::Entrance(*passGroupRewardMoney, 0.4f, 0.4f, kTweenId);
    PageTweens::Entrance(*passGroupCollectBtn, 0.5f, 0.4f, kTweenId);
}

void GamePassPage::FlyReward(int amount, const std::string& productType) {
    const OriginCoinModel origin(passGroupRewardMoneyImage, nullptr);
    const AimCoinModel aim(titleMoneyImage, titleMoney, nullptr);
    Pages().flyCoin->FlyCoin(amount, origin, aim, [this, amount, productType] {
        // The balance is read when the coins land, so a change made during the flight is kept: 200
        // coins and a reward of 35 give 235. The credit comes before Close, which leads on to the
        // next level.
        UserDataModel& user = PlayerProgress();
        user.SetMoneyCount(user.MoneyCount() + amount);
        ApplicationModel::LogObtainCoin(amount, productType);
        Close();
    });
}

void GamePassPage::OnNormalCollectBtnClick() {
    SetPressable(passGroupCollectBtn, false);
    // The coins are on their way and the page closes when they land: the book stays shut.
    SetPressable(passGroupGetFurnitureBtn, false);
    Pages().Audio().PlayButton();
    FlyReward(normalLevelRewardMoneyCnt, "game");
}

// Opens the book while this page stays open, with its reward unpaid until collect is pressed. The
// offer stands once per visit, so its button is then hidden.
void GamePassPage::OnFurnitureCollectionClick() {
    SetPressable(passGroupGetFurnitureBtn, false);
    Pages().Audio().PlayButton();
    Pages().furniturePage->Open();
    GetScene()->Tweens().KillTarget(*passGroupCollectBtn);
    // The kill may stop the entrance halfway (at scale 0 the button could not be pressed).
    passGroupCollectBtn->SetLocalScale(rt::Vec3(1.0f));
    passGroupGetFurnitureBtn->SetActive(false);
}

void GamePassPage::ScheduleCompleteOption() {
    scheduleCompleteRewardReady = false;
    carGroup->SkinScheduleCompleteOption();
    // The handle lets Close stop this routine if the page is left before it has finished.
    table_ = StartRoutine(carTable->InstantiateCar(carGroup->carName));
    // This branch pays no coins, so the counter is hidden; the next Open shows it again.
    titleGroup->SetActive(false);
    scheduleCompleteGroup->SetActive(true);
    scheduleCompleteVideoBtn->SetLocalScale(rt::Vec3(0.0f));
    scheduleCompleteLoseItBtn->SetLocalScale(rt::Vec3(0.0f));
    scheduleCompleteVideoBtn->SetActive(true);
    scheduleCompleteLoseItBtn->SetActive(true);
    scheduleCompleteClaimBtn->SetActive(false);

    PageTweens::Entrance(*scheduleCompleteVideoBtn, kSkinButtonGrow, kSkinButtonSettle, kTweenId,
                         kSkinButtonDelay)
        ->OnComplete([this] {
            PageTweens::Pulse(*scheduleCompleteVideoBtn, kTweenId);
            PageTweens::ScaleTo(*scheduleCompleteLoseItBtn, 1.0f, kSecondChoiceSeconds, kTweenId,
                                kSecondChoiceDelay);
        });
    // A press on an earlier visit left these off, so all three are turned on again, including the
    // claim button that is still hidden.
    SetPressable(scheduleCompleteVideoBtn, true);
    SetPressable(scheduleCompleteLoseItBtn, true);
    SetPressable(scheduleCompleteClaimBtn, true);

    rt::Node* marker = RewardVideo::LoadMarker(*scheduleCompleteVideoBtn);
    marker->SetActive(false);
    // The flag and the marker serve the display and the polling; the press handler calls MuteReady
    // instead of reading the flag.
    scheduleCompleteRewardReady = RewardVideo::Ready(Pages().Ads(), kCarRewardPlacement);
    if (!scheduleCompleteRewardReady) {
        marker->SetActive(true);
        checkScheduleCompleteRewardReady = StartRoutine(CheckScheduleCompleteRewardReady());
    }
}

void GamePassPage::OnScheduleCompleteVideoBtnClick() {
    Pages().Audio().PlayButton();
    AdManager& ads = Pages().Ads();
    // Returns before the buttons are turned off, so the player can try again or give the skin up.
    if (!RewardVideo::MuteReady(ads)) return;
    // Taken at the press, so the skin granted afterwards is the one on offer even if the stored
    // index has changed by then.
    const std::int32_t shownSkin = PlayerProgress().CurrentWillUnlockCarSkinIdx();
    // Neither choice may be taken again while the video plays.
    SetPressable(scheduleCompleteVideoBtn, false);
    SetPressable(scheduleCompleteLoseItBtn, false);
    ads.ShowReward(
        kCarRewardPlacement,
        [this, shownSkin](bool complete) {
            SetPressable(scheduleCompleteVideoBtn, false);
            SetPressable(scheduleCompleteLoseItBtn, false);
            // The skin's chance is used up either way; the next one is drawn among the skins
            // still missing once a won skin is owned.
            const rt::StoreBatch outcome(rt::Prefs::Store());
            if (complete) ApplicationModel::UnlockCarByCarIdx(shownSkin);
            ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx();
            if (complete)
                ShowOtainCarVideoCompleteOption();
            else
                Close();
        },
        RewardVideo::kGameType);
    RewardVideo::LogVideoButtonClick(kCarRewardPlacement);
}

// Swaps the two choices for the claim button. The video button may still be pulsing and the other
// may still be waiting to grow, so their tweens are stopped before they are hidden.
void GamePassPage::ShowOtainCarVideoCompleteOption() {
    rt::TweenManager& tweens = GetScene()->Tweens();
    tweens.KillTarget(*scheduleCompleteVideoBtn);
    tweens.KillTarget(*scheduleCompleteLoseItBtn);
    scheduleCompleteVideoBtn->SetActive(false);
    scheduleCompleteLoseItBtn->SetActive(false);
    scheduleCompleteClaimBtn->SetActive(true);
    PageTweens::Entrance(*scheduleCompleteClaimBtn, kSkinButtonGrow, kSkinButtonSettle, kTweenId,
                         kSkinButtonDelay)
        ->OnComplete([this] { PageTweens::Pulse(*scheduleCompleteClaimBtn, kTweenId); });
}

// The skin was granted when the video ended; claiming only closes the page.
void GamePassPage::OnScheduleCompleteClaimBtnClick() {
    Pages().Audio().PlayButton();
    SetPressable(scheduleCompleteClaimBtn, false);
    Close();
}

void GamePassPage::OnScheduleCompleteLoseItBtnClick() {
    Pages().Audio().PlayButton();
    SetPressable(scheduleCompleteVideoBtn, false);
    SetPressable(scheduleCompleteLoseItBtn, false);
    // Giving up also uses the skin's turn, so the next one is drawn before the page closes. The
    // check keeps a press that arrives after closing from drawing once more.
    if (IsOpen()) ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx();
    Close();
}

rt::Routine GamePassPage::ShowPassGroupBouseUI() {
    // Nothing is shown until this wait is over, so a Close during it leaves no half-built reward.
    // After it the routine runs through without another wait.
    co_await rt::WaitSeconds{kStartSeconds};
    bouseLevelRewardReady = false;
    passGroupRewardMoneyText->text = "+" + std::to_string(kBonusReward);
    for (rt::Node* node : {passGroupRewardMoney, passGroupBounsNoThanksBtn, passGroupBounsVideoCollectBtn})
        node->SetLocalScale(rt::Vec3(0.0f));
    passGroupRewardMoney->SetActive(true);
    // Both belong to the normal level's reward and may still be on from an earlier visit.
    passGroupCollectBtn->SetActive(false);
    passGroupGetFurnitureBtn->SetActive(false);
    passGroupBounsVideoCollectBtn->SetActive(true);
    passGroupBounsNoThanksBtn->SetActive(true);
    passGroup->SetActive(true);

    PageTweens::Entrance(*passGroupRewardMoney, 0.4f, 0.4f, kTweenId);
    PageTweens::Entrance(*passGroupBounsVideoCollectBtn, 0.5f, 0.4f, kTweenId)->OnComplete([this] {
        PageTweens::Pulse(*passGroupBounsVideoCollectBtn, kTweenId);
        PageTweens::ScaleTo(*passGroupBounsNoThanksBtn, 1.0f, kSecondChoiceSeconds, kTweenId,
                            kSecondChoiceDelay);
    });

    rt::Node* marker = RewardVideo::LoadMarker(*passGroupBounsVideoCollectBtn);
    marker->SetActive(false);
    // A video that isn't ready leaves the button in place with its loading marker, while a routine
    // polls for it.
    if (RewardVideo::Ready(Pages().Ads(), kBonusRewardPlacement)) {
        bouseLevelRewardReady = true;
    } else {
        marker->SetActive(true);
        checkBouseLevelRewardReady = StartRoutine(CheckBouseLevelRewardReady());
    }
    SetPressable(passGroupBounsVideoCollectBtn, true);
    SetPressable(passGroupBounsNoThanksBtn, true);
}

void GamePassPage::OnPassGroupBounsVideoBtnClick() {
    Pages().Audio().PlayButton();
    AdManager& ads = Pages().Ads();
    // As with the skin's video, a false result leaves both choices open.
    if (!RewardVideo::MuteReady(ads)) return;
    SetPressable(passGroupBounsVideoCollectBtn, false);
    SetPressable(passGroupBounsNoThanksBtn, false);
    ads.ShowReward(
        kBonusRewardPlacement,
        [this](bool complete) {
            // Breaking the video off still pays the 108 coins of the other choice, while watching
            // it to the end pays 540, five times as much.
            if (complete)
                FlyReward(kBonusVideoReward, "bonus_reward");
            else
                FlyReward(kBonusReward, "bonus_nothanks");
        },
        RewardVideo::kGameType);
    RewardVideo::LogVideoButtonClick(kBonusRewardPlacement);
}

void GamePassPage::OnPassGroupBounsNoTnanksBtnClick() {
    Pages().Audio().PlayButton();
    // Both choices go off before the flight starts, so neither can pay a second time while the
    // coins are in the air.
    SetPressable(passGroupBounsVideoCollectBtn, false);
    SetPressable(passGroupBounsNoThanksBtn, false);
    FlyReward(kBonusReward, "bonus_nothanks");
}

rt::Routine GamePassPage::CheckBouseLevelRewardReady() {
    // Hands back the polling routine itself, so the handle its starter keeps is the poll's own and
    // Close can stop it directly.
    return RewardVideo::PollUntilReady(Pages().Ads(), *this, bouseLevelRewardReady,
                                       RewardVideo::LoadMarker(*passGroupBounsVideoCollectBtn));
}

rt::Routine GamePassPage::CheckScheduleCompleteRewardReady() {
    return RewardVideo::PollUntilReady(Pages().Ads(), *this, scheduleCompleteRewardReady,
                                       RewardVideo::LoadMarker(*scheduleCompleteVideoBtn));
}

void GamePassPage::Close() {
    // Stopped first, even if the page is not open: a routine still waiting could otherwise show a
    // reward or place a truck after the page has closed.
    for (rt::RoutineHandle* routine :
         {&checkBouseLevelRewardReady, &checkScheduleCompleteRewardReady, &started_, &progress_, &table_})
        if (routine->IsRunning()) StopRoutine(*routine);
    // Read before BasePage::Close changes it; the rest of the cleanup is done just once per visit,
    // and a repeated call ends at the check below.
    const bool wasOpen = IsOpen();
    if (wasOpen) openEffect->SetActive(false);
    BasePage::Close();
    if (!wasOpen) return;
    SetCarViewActive(false);
    carTable->GetNode().SetActive(false);
    // Nothing of this visit stays in the scene until the next one.
    carTable->Init();
}

void GamePassPage::OnClosed() {
    // Names this page to the manager, which is told of the closing here and not in Close.
    Pages().PassPageClosed(PassPage::LevelComplete);
}
