/*
 * Runs a purchase as a timed sequence: Open picks a locked piece, ShowOpen charges for it and
 * unlocks it, and OpenBox, Reveal and ShowPiece follow with waits between them. rewardFurnitureIdx
 * is shared by these steps: it first names the bought piece and later the one offered for a video,
 * so a routine copies it before waiting. An earned video unlocks the offered piece and replaces
 * the running routine with ShowVideoObtainFurniture. Close stops the routines, reports a purchase
 * not yet logged and empties the view. BuildContent has to run before Open, which uses its widgets
 * unchecked.
 */
#include "pages/FurnitureGiftPage.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "pages/PageManager.h"
#include "pages/PageView3D.h"
#include "pages/UiKit.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Animator.h"
#include "runtime/Assets.h"
#include "runtime/Graphic.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Random.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UIAnimation.h"
#include "scene/GameAudioManager.h"

namespace {

using rt::Vec2;
using rt::Vec4;

const std::string kGameType = "default";
const std::string kVideoPlacement = "extra_furniture";
const std::string kMute = "mute";
const Vec2 kViewSize{900.0f, 900.0f};
// The height the other widgets are placed from: with a view 900 high the title sits at 120 + 450 +
// 60 = 630, the name at 120 - 450 - 40 = -370 and the video button at -590.
constexpr float kViewY = 120.0f;
constexpr float kBurstSize = 1100.0f;
constexpr float kBurstSpinSeconds = 12.0f;
constexpr float kStateSeconds = 0.3f;

rt::UIAnimationTrack Track(const char* path, rt::UIAnimationProperty property,
                           std::vector<rt::UIAnimationKey> keys) {
    return {path, property, std::move(keys)};
}

rt::UIAnimationKey Key(float time, float x, float y = 0.0f, float z = 0.0f) {
    return {time, Vec4(x, y, z, 0.0f)};
}

// A UI state: the video offer shown or not, the piece's name faded in or out.
rt::UIAnimationClip State(const char* name, bool offer, bool nameShown) {
    using P = rt::UIAnimationProperty;
    rt::UIAnimationClip clip;
    clip.name = name;
    clip.length = kStateSeconds;
    clip.tracks.push_back(Track("videoBtn", P::Active, {Key(0.0f, offer ? 1.0f : 0.0f)}));
    // A hidden button needs no scale keys. A shown one pops from 0.6 to 1.08 at 0.3 * 0.7 = 0.21 s
    // and settles at 1 at 0.3 s.
    if (offer)
        clip.tracks.push_back(
            Track("videoBtn", P::Scale,
                  {Key(0.0f, 0.6f, 0.6f, 1.0f), Key(kStateSeconds * 0.7f, 1.08f, 1.08f, 1.0f),
                   Key(kStateSeconds, 1.0f, 1.0f, 1.0f)}));
    // The first key is the opposite of the target, so a state that shows the name fades it in from
    // 0 whatever its alpha was before.
    const float from = nameShown ? 0.0f : 1.0f, to = nameShown ? 1.0f : 0.0f;
    clip.tracks.push_back(Track("nameText", P::Alpha, {Key(0.0f, from), Key(kStateSeconds, to)}));
    return clip;
}

void LogEvent(const std::string& id, const std::optional<EventAttributes>& attributes = std::nullopt) {
    // Without a statistics controller the event is dropped and the page carries on.
    if (StatisticsController::Instance) StatisticsController::Instance->LogEvent(id, attributes);
}

}  // namespace

// ---- widgets ----

void FurnitureGiftPage::BuildContent() {
    rt::Image* dim = UiKit::Fill(*content, "bg")->AddComponent<rt::Image>();
    dim->color = Vec4(0.1f, 0.06f, 0.03f, 0.82f);
    UiKit::Label(*content, "Title", UiKit::Text("furnitureGift.title"), 96.0f, {1000.0f, 140.0f}, UiKit::kGold,
                 {0.5f, 0.5f}, {0.0f, kViewY + kViewSize.y * 0.5f + 60.0f})
        ->wrap = false;

    rt::Image* burst =
        UiKit::Image(*content, "obtainFurnitureEffect", UiKit::Sprite("Burst"), Vec2(kBurstSize),
                     Vec4(1.0f, 0.86f, 0.42f, 0.28f), {0.5f, 0.5f}, {0.0f, kViewY});
    burst->raycastTarget = false;
    obtainFurnitureEffect = &burst->GetNode();
    obtainFurnitureEffect->SetActive(false);

    BuildStage();

    nameText = UiKit::Label(*content, "nameText", "", 84.0f, {1000.0f, 120.0f}, UiKit::kWhite, {0.5f, 0.5f},
                            {0.0f, kViewY - kViewSize.y * 0.5f - 40.0f});
    nameText->wrap = false;

    videoBtn =
        UiKit::WideButton(*content, "videoBtn", UiKit::Text("furnitureGift.more"), "smart_display", {0.5f, 0.5f},
                          {0.0f, kViewY - kViewSize.y * 0.5f - 260.0f}, UiKit::kLeaf, {640.0f, 170.0f});
    videoBtn->onClick = [this] { OnVideoBtnClick(); };
    rt::Image* badge = UiKit::Image(videoBtn->GetNode(), "LoadRewardAd", UiKit::Sprite("Badge"), Vec2(84.0f),
                                    UiKit::kTerracotta, {1.0f, 1.0f}, {12.0f, 12.0f});
    badge->raycastTarget = false;
    UiKit::Icon(badge->GetNode(), "Icon", "hourglass_top", 54.0f);
    videoBtnLoadReward = &badge->GetNode();
    videoBtnLoadReward->SetActive(false);
    // Stays hidden until the kObtainState clip activates it; the other two states switch it off
    // again.
    videoBtn->GetNode().SetActive(false);

    closeBtn = UiKit::IconButton(*content, "closeBtn", "close", {1.0f, 1.0f}, {-40.0f, -40.0f},
                                 UiKit::kTerracotta, 130.0f);
    closeBtn->onClick = [this] { OnCloseBtnClick(); };

    BuildStates();
}

void FurnitureGiftPage::BuildStage() {
    PageView3D::Options options;
    options.turnDegreesPerSecond = kTurnDegreesPerSecond;
    giftView = PageView3D::Create(*content, "giftView", kViewSize, options, {0.5f, 0.5f}, {0.0f, kViewY});
    giftCamera = &giftView->CameraNode();
    rewardFurnitureRoot = &giftView->ModelRoot();
    giftBoxRoot = giftView->Stage().CreateChild("giftBoxRoot");
    giftBoxRoot->SetLayerInHierarchy(PageView3D::kLayer);
    // One box serves every opening. HideModels and the video routine call ClearModels and OpenBox
    // then uses the same box, so it hangs from a root of its own and not from the model root.
    rt::Node* box = giftView->AddPrefab(kGiftBoxTemplate, giftBoxRoot);
    giftBoxAnimator = box->GetComponent<rt::Animator>();
    // Fails while building, because OpenBox and Reveal use the animator without a check.
    if (!giftBoxAnimator) throw rt::AssetError(std::string(kGiftBoxTemplate) + " has no clips");
    box->SetActive(false);
    giftBoxRoot->SetActive(false);
}

void FurnitureGiftPage::BuildStates() {
    contentAnimator = content->AddComponent<rt::UIAnimation>();
    // The routines choose the state by name, so none may start merely because the content is
    // shown.
    contentAnimator->playOnEnable = false;
    contentAnimator->AddClip(State(kObtainState, true, true));
    contentAnimator->AddClip(State(kVideoObtainState, false, true));
    contentAnimator->AddClip(State(kVideoCompleteState, false, false));
}

void FurnitureGiftPage::TextFields(std::vector<TextField>& out) const {
    out.push_back({"nameText", nameText});
}

// ---- choosing ----

bool FurnitureGiftPage::SetRewardFurnitureIdx() {
    const std::vector<std::int32_t>& owned = UserDataModel::Instance()->UnlockFurnitureList();
    std::vector<int> locked;
    // Collects indices into furnitureList in ascending order. With five pieces of which 1 and 3
    // are owned, locked is {0, 2, 4}, and a pick of 1 means piece 2.
    for (int i = 0; i < static_cast<int>(ApplicationModel::furnitureList.size()); ++i)
        if (std::find(owned.begin(), owned.end(), i) == owned.end()) locked.push_back(i);
    // rewardFurnitureIdx keeps its old value here, so a caller has to look at the result before
    // using it.
    if (locked.empty()) return false;
    const int pick = locked.size() == 1 ? 0 : rt::Random::Range(0, static_cast<int>(locked.size()) - 1);
    rewardFurnitureIdx = locked[static_cast<std::size_t>(pick)];
    return true;
}

// ---- opening ----

void FurnitureGiftPage::Open() {
    // IsOpen is tested first: picking again on an open page would swap the piece its video button
    // offers.
    if (IsOpen() || !SetRewardFurnitureIdx()) return;
    BasePage::Open();
    giftCamera->SetActive(true);
    HideModels();
    videoBtn->GetNode().SetActive(false);
    videoBtnLoadReward->SetActive(false);
    nameText->text = ApplicationModel::furnitureList[static_cast<std::size_t>(rewardFurnitureIdx)];
    // The text is set now but stays invisible until the state played after the reveal fades it in,
    // so the name does not give the piece away.
    nameText->SetAlpha(0.0f);
    // One handle serves both show routines, and the old one is stopped first so that two can never
    // drive the box together.
    StopRoutine(show_);
    show_ = StartRoutine(ShowOpen());
    videoBtn->interactable = true;
    closeBtn->interactable = true;
}

void FurnitureGiftPage::HideModels() {
    giftView->ClearModels();
    shownFurnitureIdx = -1;
    obtainFurnitureEffect->SetActive(false);
    giftBoxRoot->SetActive(false);
}

void FurnitureGiftPage::OpenBox() {
    obtainFurnitureEffect->SetActive(false);
    giftBoxRoot->SetActive(true);
    rt::Node& box = giftBoxAnimator->GetNode();
    // Reveal switches off the box node and HideModels switches off its root, so both have to be
    // turned on again.
    box.SetActive(true);
    giftView->ResetTurn();
    Pages().Audio().PlayGift();
    // Framed in the clip's first pose, the lid shut.
    giftBoxAnimator->Play(kBoxClip);
    giftView->Frame(box);
}

void FurnitureGiftPage::Reveal() {
    giftBoxAnimator->GetNode().SetActive(false);
    obtainFurnitureEffect->SetActive(true);
    rt::TweenManager& tweens = GetScene()->Tweens();
    // The burst spins without end, so the tweens of an earlier reveal are removed before its pose
    // is reset; otherwise they would go on turning it beside the new ones.
    tweens.KillTarget(*obtainFurnitureEffect);
    obtainFurnitureEffect->SetLocalEulerAngles(rt::Vec3(0.0f));
    obtainFurnitureEffect->SetLocalScale(rt::Vec3(0.4f));
    rt::tween::Scale(*obtainFurnitureEffect, 1.0f, kRevealSeconds)
        ->SetEase(rt::Ease::OutBack)
        .SetId(kTweenId);
    // A turn to -360 degrees ends in the pose it starts from, so the mode must be one that makes
    // the whole turn. Over 12 s that is 30 degrees a second, repeated until the tween is killed.
    rt::tween::LocalRotate(*obtainFurnitureEffect, rt::Vec3(0.0f, 0.0f, -360.0f), kBurstSpinSeconds,
                           rt::RotateMode::FastBeyond360)
        ->SetLoops(-1)
        .SetEase(rt::Ease::Linear)
        .SetId(kTweenId);
    Pages().Audio().PlayGift02();
}

void FurnitureGiftPage::ShowPiece(int furnitureIdx) {
    const std::string& name = ApplicationModel::furnitureList[static_cast<std::size_t>(furnitureIdx)];
    // A piece whose prefab fails to load is logged and the sequence goes on: it is already
    // unlocked, and the name, the offer and the purchase report must still follow.
    try {
        rt::Node* piece = giftView->ShowPrefab(kPieceFolder + name);
        ChangeFurnitureLayer(*piece);
    } catch (const rt::AssetError& e) {
        rt::Log::Error(e.what());
    }
    rewardFurnitureRoot->SetActive(true);
    shownFurnitureIdx = furnitureIdx;
}

void FurnitureGiftPage::ChangeFurnitureLayer(rt::Node& furniture) {
    furniture.SetLayerInHierarchy(PageView3D::kLayer);
}

// The purchase is made before anything is shown: leaving the page at any moment keeps it.
rt::Routine FurnitureGiftPage::ShowOpen() {
    UserDataModel* user = UserDataModel::Instance();
    const int price = ApplicationModel::GetUnlockFurnitureCostMoney();
    // Copied because the pick further down overwrites rewardFurnitureIdx before this routine ends.
    const int bought = rewardFurnitureIdx;
    user->SetMoneyCount(user->MoneyCount() - price);
    user->SetUserUnlockFurnitureTimeInFurnitruePage(user->UserUnlockFurnitureTimeInFurnitruePage() + 1);
    ApplicationModel::UnLockFurniture(bought);
    // Set before the first wait, so that Close can report the purchase even if the box never
    // finishes opening.
    unloggedPrice_ = price;

    OpenBox();
    co_await rt::WaitSeconds{kBoxSeconds};
    Reveal();
    co_await rt::WaitSeconds{kRevealSeconds};
    ShowPiece(bought);

    // Now picks the piece for the video offer. The video is asked about only if a piece is left;
    // when none is, the index still names the bought piece, but the state without the button is
    // played.
    const bool offer = SetRewardFurnitureIdx() && Pages().Ads().IsRewardReady(kVideoPlacement, kGameType);
    contentAnimator->Play(offer ? kObtainState : kVideoObtainState);
    giftBoxAnimator->GetNode().SetActive(false);
    LogSpend();
}

void FurnitureGiftPage::LogSpend() {
    // The optional doubles as the flag for a report still owed: ShowOpen and Close both call this,
    // and the second call finds it empty.
    if (!unloggedPrice_) return;
    ApplicationModel::LogConsumeCoin(*unloggedPrice_, "random_furniture");
    unloggedPrice_.reset();
}

// ---- the video ----

void FurnitureGiftPage::OnVideoBtnClick() {
    Pages().Audio().PlayButton();
    if (!Pages().Ads().IsRewardReady(kMute, kGameType)) {
        // Not ready after all: the badge shows until it is.
        videoBtnLoadReward->SetActive(true);
        // Repeated presses while waiting share one poll.
        if (!poll_.IsRunning()) poll_ = StartRoutine(WaitForVideo());
        return;
    }
    videoBtn->interactable = false;
    closeBtn->interactable = false;
    // Captured by value, so the callback unlocks the piece that was offered at the press even if
    // rewardFurnitureIdx has changed by then.
    const int offered = rewardFurnitureIdx;
    Pages().Ads().ShowReward(
        kVideoPlacement,
        [this, offered](bool earned) {
            if (!earned) return;
            // Kept at once: leaving before the box has opened loses nothing.
            ApplicationModel::UnLockFurniture(offered);
            // On a closed page the unlock stands, but there is no view left to play the second box
            // in.
            if (!IsOpen()) return;
            StopRoutine(show_);
            show_ = StartRoutine(ShowVideoObtainFurniture());
        },
        kGameType);
    closeBtn->interactable = true;
    LogEvent("game_video_button_click", EventAttributes{{"name", kVideoPlacement}});
}

rt::Routine FurnitureGiftPage::WaitForVideo() {
    while (IsOpen()) {
        // Waits before asking, since the press that started this has just found no video ready.
        co_await rt::WaitSeconds{kPollSeconds};
        if (Pages().Ads().IsRewardReady(kMute, kGameType)) {
            videoBtnLoadReward->SetActive(false);
            break;
        }
    }
}

rt::Routine FurnitureGiftPage::ShowVideoObtainFurniture() {
    const int second = rewardFurnitureIdx;
    giftView->ClearModels();
    obtainFurnitureEffect->SetActive(false);
    contentAnimator->Play(kVideoCompleteState);
    OpenBox();
    co_await rt::WaitSeconds{kBoxSeconds};
    Reveal();
    co_await rt::WaitSeconds{kRevealSeconds};
    ShowPiece(second);
    // The complete state fades the old name out in 0.3 s and the box and burst take 1.5 s, so the
    // text changes while it is invisible.
    nameText->text = ApplicationModel::furnitureList[static_cast<std::size_t>(second)];
    // This state has no video button, so an opening gives at most one extra piece.
    contentAnimator->Play(kVideoObtainState);
}

// ---- closing ----

void FurnitureGiftPage::OnCloseBtnClick() {
    Pages().Audio().PlayButton();
    if (IsOpen()) Close();
}

void FurnitureGiftPage::Close() {
    if (IsOpen()) {
        // The routines go first: one that resumed after HideModels would put a box or piece back
        // into the emptied view.
        StopRoutine(show_);
        StopRoutine(poll_);
        LogSpend();
        contentAnimator->Stop();
        HideModels();
        giftCamera->SetActive(false);
    }
    BasePage::Close();
}
