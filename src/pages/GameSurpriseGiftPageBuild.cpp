// The surprise gift page's widgets: the title with the coin counter, the gift box and the won
// piece in their 3D views with the rays and the burst, the coin reward, and the three buttons.
#include "pages/GameSurpriseGiftPage.h"
#include "pages/RewardFurniture.h"
#include "pages/RewardWidgets.h"
#include "pages/UiKit.h"
#include "runtime/Animator.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UIAnimation.h"
#include "runtime/ui/UIParticles.h"

namespace {

using rt::Vec2;
using rt::Vec3;
using rt::Vec4;

// Gift box and won piece share this centre and size, so a piece shown after the box appears
// exactly where the box stood.
const Vec2 kViewAt{0.0f, 180.0f};
const Vec2 kViewSize{900.0f, 900.0f};
const Vec2 kRewardAt{0.0f, -330.0f};
const Vec2 kVideoAt{0.0f, -570.0f};
const Vec2 kNoThanksAt{0.0f, -735.0f};
const Vec2 kClaimAt{0.0f, -600.0f};
// The two stages lie 100 units apart on x, so the box and the piece never stand inside one another
// in the world.
const Vec3 kGiftStage{4300.0f, 0.0f, 0.0f};
const Vec3 kFurnitureStage{4400.0f, 0.0f, 0.0f};
constexpr float kTurnSeconds = 8.0f;

// The coin reward springs in and settles.
rt::UIAnimationClip CoinClip() {
    // The scale overshoots to 1.25 at 0.3 s, dips to 0.9 at 0.45 s and ends at exactly 1 at 0.6 s,
    // so the plate comes to rest at its laid-out size. The last key has to match `length`, or the
    // settling would be cut off or followed by a pause.
    rt::UIAnimationClip clip;
    clip.name = GameSurpriseGiftPage::kCoinClip;
    clip.length = 0.6f;
    clip.tracks.push_back({"",
                           rt::UIAnimationProperty::Scale,
                           {{0.0f, Vec4(0.0f, 0.0f, 1.0f, 0.0f)},
                            {0.3f, Vec4(1.25f, 1.25f, 1.0f, 0.0f)},
                            {0.45f, Vec4(0.9f, 0.9f, 1.0f, 0.0f)},
                            {0.6f, Vec4(1.0f, 1.0f, 1.0f, 0.0f)}}});
    // Alpha is full at 0.2 s, before the scale peaks at 0.3 s, so the overshoot is seen fully
    // opaque.
    clip.tracks.push_back({"", rt::UIAnimationProperty::Alpha, {{0.0f, Vec4(0.0f)}, {0.2f, Vec4(1.0f)}}});
    return clip;
}

// One slow turn of the won piece, again and again.
rt::AnimationClip TurnClip() {
    rt::AnimationClip clip;
    clip.name = "turn";
    clip.length = kTurnSeconds;
    // From 30 to 390 degrees is exactly one full turn, so the last pose equals the first and a
    // repeat shows no jump. Over 8 s that averages 45 degrees a second. Changing the start angle
    // means moving the end angle by the same amount.
    clip.tracks.push_back({"",
                           rt::AnimationTrack::Property::Rotation,
                           {{0.0f, Vec3(0.0f, 30.0f, 0.0f)}, {kTurnSeconds, Vec3(0.0f, 390.0f, 0.0f)}}});
    return clip;
}

}  // namespace

// Needs `content` to exist already. BuildButtons comes last because it also switches off the two
// views that BuildViews creates.
void GameSurpriseGiftPage::BuildContent() {
    rt::Node& root = *content;
    const RewardWidgets::Counter counter = RewardPageTitle(root, UiKit::Text("gift.title"));
    titleMoneyImage = counter.icon;
    titleMoneyText = counter.text;
    BuildViews(root);
    BuildRewards(root);
    BuildButtons(root);
}

void GameSurpriseGiftPage::BuildViews(rt::Node& root) {
    lightParticleEffect = RewardLight(root, "lightParticleEffect", 1000.0f, kViewAt);
    giftView_ = RewardModelView::Build(root, {.name = "SurpriseGiftView",
                                              .layer = kGiftLayer,
                                              .stageAt = kGiftStage,
                                              .size = kViewSize,
                                              .at = kViewAt,
                                              .distance = 7.5f,
                                              .pitch = 22.0f,
                                              .lookAt = {0.0f, 1.0f, 0.0f}});
    surpriseGiftCamera = &giftView_.camera->GetNode();
    surpriseGiftRoot = giftView_.stage->CreateChild("surpriseGiftRoot");
    surpriseGiftRoot->SetLocalEulerAngles({0.0f, 25.0f, 0.0f});
    // The box hangs under surpriseGiftRoot, so it takes on that node's 25 degree turn while its
    // own clips stay free to move it.
    rt::Node* box = rt::Assets::LoadPrefab(kBoxTemplate).Instantiate(*surpriseGiftRoot);
    // The view is built for kGiftLayer, so the whole instance moves to that layer, child parts
    // included, whatever layers the prefab gave them.
    box->SetLayerInHierarchy(kGiftLayer);
    surpriseGiftBoxAnimator = box->GetComponent<rt::Animator>();
    // Stopping the build here means later code can play the box's clips without checking the
    // pointer.
    if (!surpriseGiftBoxAnimator) throw rt::AssetError(kBoxTemplate + " has no clips");

    // This camera stands closer (3.2 against 7.5) and aims lower (0.45 against 1.0) than the gift
    // view's, which frames a smaller model at the same pitch.
    furnitureView_ = RewardModelView::Build(root, {.name = "FurnitureGiftView",
                                                   .layer = kFurnitureLayer,
                                                   .stageAt = kFurnitureStage,
                                                   .size = kViewSize,
                                                   .at = kViewAt,
                                                   .distance = 3.2f,
                                                   .pitch = 22.0f,
                                                   .lookAt = {0.0f, 0.45f, 0.0f}});
    furnitureGiftCamera = &furnitureView_.camera->GetNode();
    surpriseFurnitureRoot = furnitureView_.stage->CreateChild("surpriseFurnitureRoot");
    // The animator sits on the root and not on a piece, so the same turn serves whichever piece is
    // placed under it. No piece is loaded here and the clip is only registered, not started.
    furnitureGiftAnimator = surpriseFurnitureRoot->AddComponent<rt::Animator>();
    furnitureGiftAnimator->AddClip(TurnClip());

    rt::Node* burst = UiKit::Rect(root, "boomParticleEffect", Vec2(10.0f), {0.5f, 0.5f}, kViewAt);
    boomParticleEffect = burst;
    boom_ = burst->AddComponent<rt::UIParticles>();
    boom_->sprite = "UI/Common/Spark";
    boom_->burstCount = 28;
    boom_->lifetime = 1.0f;
    boom_->speedMin = 400.0f;
    boom_->speedMax = 900.0f;
    boom_->gravity = -700.0f;
    boom_->startSize = 60.0f;
    boom_->startColor = UiKit::kGold;
    // The end colour is the same gold with zero alpha, so the sparks fade out without shifting in
    // hue.
    boom_->endColor = Vec4(UiKit::kGold.r, UiKit::kGold.g, UiKit::kGold.b, 0.0f);
}

void GameSurpriseGiftPage::BuildRewards(rt::Node& root) {
    rt::Image* plate = UiKit::Image(root, "rewardMoney", UiKit::Sprite("Badge"), {460.0f, 170.0f},
                                    UiKit::kCream, {0.5f, 0.5f}, kRewardAt);
    rewardMoneyRoot_ = &plate->GetNode();
    // The coin and the amount are children of this plate, so passing its alpha on makes them fade
    // in together with it.
    plate->alphaToChildren = true;
    rt::Image* coin = UiKit::Image(*rewardMoneyRoot_, "increaseMoney", UiKit::Sprite("Coin"), Vec2(150.0f),
                                   UiKit::kWhite, {0.0f, 0.5f}, {80.0f, 0.0f});
    coin->raycastTarget = false;
    increaseMoney = &coin->GetNode();
    // The text is made from kRewardMoney, giving "+150", so the amount shown follows the constant.
    rewardMoneyText_ = UiKit::Label(*rewardMoneyRoot_, "rewardMoneyText", "+" + std::to_string(kRewardMoney),
                                    96.0f, {280.0f, 150.0f}, UiKit::kInk, {1.0f, 0.5f}, {-150.0f, 0.0f});
    rewardMoneyText_->wrap = false;
    uiAnimator = rewardMoneyRoot_->AddComponent<rt::UIAnimation>();
    // Otherwise merely activating the plate would start the spring; this way it waits for an
    // explicit play.
    uiAnimator->playOnEnable = false;
    uiAnimator->AddClip(CoinClip());

    // The name takes the same spot as the coin plate, since a box gives either coins or furniture.
    // It starts empty because the piece is not known while the page is being built.
    rewardFurnitureName_ =
        RewardWidgets::Heading(root, "rewardFurnitureName", "", {0.5f, 0.5f}, kRewardAt, 80.0f);
}

// Each click handler captures `this`, so the page must outlive its buttons. The video and claim
// buttons are centred only 30 units apart and would overlap, so they are not meant to be visible
// together.
void GameSurpriseGiftPage::BuildButtons(rt::Node& root) {
    videoBtn = RewardWidgets::VideoButton(root, "videoBtn", UiKit::Text("gift.open"), {0.5f, 0.5f}, kVideoAt);
    videoBtn->onClick = [this] { OnVideoBtnClick(); };
    noThanksBtn = RewardWidgets::TextButton(root, "noThanksBtn", UiKit::Text("gift.noThanks"), {0.5f, 0.5f},
                                            kNoThanksAt);
    noThanksBtn->onClick = [this] { OnNoThansBtnClick(); };
    claimBtn = UiKit::WideButton(root, "claimBtn", UiKit::Text("gift.claim"), "", {0.5f, 0.5f}, kClaimAt,
                                 UiKit::kLeaf, {560.0f, 160.0f});
    claimBtn->onClick = [this] { OnClaimBtnClick(); };
    // Both views start switched off, so they must already have been built when this runs.
    giftView_.SetActive(false);
    furnitureView_.SetActive(false);
}
