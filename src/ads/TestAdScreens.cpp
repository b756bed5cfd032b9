/*
 * Builds the test ads' banner, interstitial and rewarded-video screens and keeps them in step with
 * TestAdService. Awake creates the nodes once; after that Refresh switches them on and off and
 * updates the countdown from the service's state. Refresh runs on each change the service reports
 * and on each Update. Button presses go the other way, into the service, whose change callback
 * then brings the screens up to date.
 */
#include "ads/TestAdScreens.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "ads/TestAdService.h"
#include "runtime/Graphic.h"
#include "runtime/Math.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/FontLibrary.h"
#include "runtime/ui/RectTransform.h"

namespace {

using rt::Vec2;
using rt::Vec4;

const Vec4 kDim{0.09f, 0.06f, 0.04f, 0.9f};
const Vec4 kCard{1.0f, 0.97f, 0.9f, 1.0f};
const Vec4 kInk{0.36f, 0.23f, 0.12f, 1.0f};
const Vec4 kOrange{0.95f, 0.55f, 0.16f, 1.0f};
const Vec4 kStone{0.62f, 0.56f, 0.5f, 1.0f};
const Vec4 kSky{0.6f, 0.8f, 0.92f, 1.0f};
const Vec4 kWhite{1.0f};
const Vec4 kStrip{0.21f, 0.16f, 0.12f, 1.0f};
const Vec4 kCream{1.0f, 0.95f, 0.86f, 1.0f};

constexpr Vec2 kCardSize{900.0f, 1320.0f};
constexpr Vec2 kPictureSize{780.0f, 560.0f};
// Taken off the time left before rounding up, so float error does not show a second too many:
// 4.0005 s left reads 4, not 5.
constexpr float kCountdownEpsilon = 1e-3f;

// Anchors at opposite corners with a zero size delta make the node cover its parent whatever the
// parent's size.
rt::Node* Stretched(rt::Node& parent, std::string name) {
    rt::Node* node = rt::ui::CreateRectNode(parent, std::move(name), Vec2(0.0f));
    auto* rect = node->GetComponent<rt::RectTransform>();
    rect->SetAnchors(Vec2(0.0f), Vec2(1.0f));
    rect->SetSizeDelta(Vec2(0.0f));
    rect->SetAnchoredPosition(Vec2(0.0f));
    return node;
}

// A graphic that lets the pointer through; sprites of the "UI/Common" atlas.
rt::Image* Shape(rt::Node& parent, std::string name, const std::string& sprite, Vec2 size, const Vec4& color,
                 Vec2 anchor, Vec2 at) {
    rt::Node* node = rt::ui::CreateRectNode(parent, std::move(name), size, at, anchor);
    auto* image = node->AddComponent<rt::Image>();
    image->sprite = sprite;
    image->color = color;
    // Decorations inside a button or on a card must not catch presses meant for what lies beneath
    // them.
    image->raycastTarget = false;
    return image;
}

rt::Text* Label(rt::Node& parent, std::string name, std::string text, float fontSize, Vec2 box,
                const Vec4& color, Vec2 anchor = Vec2(0.5f), Vec2 at = Vec2(0.0f)) {
    rt::Node* node = rt::ui::CreateRectNode(parent, std::move(name), box, at, anchor);
    auto* label = node->AddComponent<rt::Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    return label;
}

// An icon is a Text whose string comes from FontLibrary::Icon, so the font must be switched to
// kIconFont to match. The box is 1.2 times the font size: an icon of 60 gets a box of 72.
rt::Text* Icon(rt::Node& parent, std::string_view icon, float size, Vec2 anchor = Vec2(0.5f),
               Vec2 at = Vec2(0.0f)) {
    rt::Text* text =
        Label(parent, "Icon", rt::ui::FontLibrary::Icon(icon), size, Vec2(size * 1.2f), kWhite, anchor, at);
    text->font = rt::ui::FontLibrary::kIconFont;
    return text;
}

// A wide button with an icon before its label, or a round one with an icon alone.
rt::Button* AddButton(rt::Node& parent, std::string name, Vec2 size, const Vec4& color, Vec2 anchor, Vec2 at,
                      std::string_view icon, const std::string& label, std::function<void()> onClick) {
    // An empty label selects the round form, as CloseBtn does; its icon is 0.6 of the width, 78
    // for a button 130 wide.
    const bool round = label.empty();
    rt::Node* node = rt::ui::CreateRectNode(parent, std::move(name), size, at, anchor);
    // The image is added directly and not through Shape, which would turn off raycastTarget and
    // let presses pass through the button.
    auto* image = node->AddComponent<rt::Image>();
    image->sprite = round ? "UI/Common/RoundButton" : "UI/Common/Button";
    image->color = color;
    if (round) {
        Icon(*node, icon, size.x * 0.6f);
    } else {
        // The label takes the middle of what the icon leaves.
        constexpr float kIconRoom = 120.0f;
        constexpr float kEdge = 20.0f;
        Icon(*node, icon, 60.0f, Vec2(0.0f, 0.5f), Vec2(32.0f, 0.0f));
        // For a button 380 wide the label box is 380 - 120 - 20 = 240 wide and its centre moves
        // right by 50. It then spans 120 to 360, clear of the icon on the left and 20 short of the
        // right edge.
        Label(*node, "Label", label, 46.0f, Vec2(size.x - kIconRoom - kEdge, size.y), kWhite, Vec2(0.5f),
              Vec2((kIconRoom - kEdge) * 0.5f, 0.0f));
    }
    auto* button = node->AddComponent<rt::Button>();
    button->onClick = std::move(onClick);
    return button;
}

// A full-screen dim that stops the pointer, and a card on it with the "AD" tag, a title and a
// picture; returns the card.
rt::Node* FullScreenCard(rt::Node& screen, const std::string& title) {
    // Added as a plain Image because Shape would let the pointer through. It is created before the
    // card, so that the card lies over it.
    auto* dim = Stretched(screen, "Dim")->AddComponent<rt::Image>();
    dim->color = kDim;
    rt::Node& card =
        Shape(screen, "Card", "UI/Common/Panel", kCardSize, kCard, Vec2(0.5f), Vec2(0.0f))->GetNode();
    rt::Node& tag = Shape(card, "AdTag", "UI/Common/Pill", Vec2(120.0f, 60.0f), kOrange, Vec2(0.0f, 1.0f),
                          Vec2(44.0f, -44.0f))
                        ->GetNode();
    Label(tag, "Text", "AD", 40.0f, Vec2(120.0f, 60.0f), kWhite);
    Label(card, "Title", title, 68.0f, Vec2(800.0f, 90.0f), kInk, Vec2(0.5f, 1.0f), Vec2(0.0f, -130.0f));
    // BuildRewarded looks this node up by the name "Picture", so a rename must be made in both
    // places.
    rt::Image* picture =
        Shape(card, "Picture", "", kPictureSize, kSky, Vec2(0.5f, 1.0f), Vec2(0.0f, -250.0f));
    picture->style = rt::ui::ShapeStyle{.cornerRadius = 36.0f};
    Shape(picture->GetNode(), "Truck", "UI/Common/TruckSilhouette", Vec2(360.0f, 240.0f),
          Vec4(1.0f, 1.0f, 1.0f, 0.9f), Vec2(0.5f), Vec2(0.0f, -10.0f));
    return &card;
}

}  // namespace

TestAdScreens::TestAdScreens(std::shared_ptr<TestAdService> service) : service_(std::move(service)) {}

TestAdScreens::~TestAdScreens() {
    Unbind();
}

void TestAdScreens::Awake() {
    // The screens are built before the callback is set and before the first Refresh, which needs
    // all three and hides those that are not showing. The build order also sets the stacking: the
    // rewarded screen comes last and lies over the interstitial.
    auto* canvas = GetNode().AddComponent<rt::Canvas>();
    canvas->sortOrder = kSortOrder;
    BuildBanner(GetNode());
    BuildInterstitial(GetNode());
    BuildRewarded(GetNode());
    // The service holds a single callback, so one service should drive one set of screens. Without
    // a service the screens are still built but stay hidden.
    if (service_) service_->SetOnChange([this] { Refresh(); });
    Refresh();
}

void TestAdScreens::BuildInterstitial(rt::Node& canvas) {
    interstitialScreen = Stretched(canvas, "InterstitialScreen");
    rt::Node* card = FullScreenCard(*interstitialScreen, "Test ad");
    Label(*card, "Body", "An ad would play here. Close it to get back to the game.", 44.0f,
          Vec2(760.0f, 160.0f), kInk, Vec2(0.5f, 1.0f), Vec2(0.0f, -850.0f));
    AddButton(*card, "LearnMoreBtn", Vec2(460.0f, 130.0f), kOrange, Vec2(0.5f, 0.0f), Vec2(0.0f, 70.0f),
              "open_in_new", "Learn more", [this] { OnLearnMoreBtnClick(); });
    // Anchored to the card's top right corner and moved 36 units outward both ways, so the button
    // sticks out over the corner.
    AddButton(*card, "CloseBtn", Vec2(130.0f), kStone, Vec2(1.0f), Vec2(36.0f), "close", "",
              [this] { OnCloseBtnClick(); });
}

void TestAdScreens::BuildRewarded(rt::Node& canvas) {
    rewardedScreen = Stretched(canvas, "RewardedScreen");
    rt::Node* card = FullScreenCard(*rewardedScreen, "Rewarded video");
    rt::Node* picture = card->FindChild("Picture");
    rt::Node& badge =
        Shape(*picture, "Countdown", "UI/Common/RoundButton", Vec2(150.0f), kOrange, Vec2(1.0f), Vec2(-24.0f))
            ->GetNode();
    // The text starts empty, and Refresh fills it in while the video shows.
    countdownText = Label(badge, "CountdownText", "", 72.0f, Vec2(150.0f), kWhite);
    rt::Node& track = Shape(*picture, "ProgressTrack", "UI/Common/Pill", Vec2(700.0f, 24.0f),
                            Vec4(1.0f, 1.0f, 1.0f, 0.5f), Vec2(0.5f, 0.0f), Vec2(0.0f, 32.0f))
                          ->GetNode();
    // The fill has the same size as its track, so a fill amount of 1 covers the track completely.
    progressFill =
        Shape(track, "ProgressFill", "UI/Common/Pill", Vec2(700.0f, 24.0f), kOrange, Vec2(0.5f), Vec2(0.0f));
    Label(*card, "Body", "Watch to the end for your reward.", 44.0f, Vec2(760.0f, 160.0f), kInk,
          Vec2(0.5f, 1.0f), Vec2(0.0f, -850.0f));
    // The two buttons sit 210 either side of the centre and are 380 wide, so they span -400 to -20
    // and 20 to 400, leaving a gap of 40 inside the 900 wide card.
    AddButton(*card, "SkipBtn", Vec2(380.0f, 130.0f), kStone, Vec2(0.5f, 0.0f), Vec2(-210.0f, 70.0f),
              "skip_next", "Skip", [this] { OnSkipBtnClick(); });
    AddButton(*card, "LearnMoreBtn", Vec2(380.0f, 130.0f), kOrange, Vec2(0.5f, 0.0f), Vec2(210.0f, 70.0f),
              "open_in_new", "Learn more", [this] { OnLearnMoreBtnClick(); });
}

void TestAdScreens::BuildBanner(rt::Node& canvas) {
    bannerStrip = rt::ui::CreateRectNode(canvas, "BannerStrip", Vec2(0.0f, kBannerHeight), Vec2(0.0f),
                                         Vec2(0.5f, 0.0f));
    // The anchors run along the whole bottom edge, so the width of 0 given above means the full
    // parent width, while the height stays kBannerHeight.
    bannerStrip->GetComponent<rt::RectTransform>()->SetAnchors(Vec2(0.0f), Vec2(1.0f, 0.0f));
    auto* strip = bannerStrip->AddComponent<rt::Image>();
    strip->color = kStrip;
    rt::Node& tag = Shape(*bannerStrip, "AdTag", "UI/Common/Pill", Vec2(90.0f, 48.0f), kOrange,
                          Vec2(0.0f, 0.5f), Vec2(24.0f, 0.0f))
                        ->GetNode();
    Label(tag, "Text", "AD", 32.0f, Vec2(90.0f, 48.0f), kWhite);
    Label(*bannerStrip, "BannerText", "Test banner", 38.0f, Vec2(800.0f, kBannerHeight), kCream);
}

void TestAdScreens::Update(float) {
    // Polling each frame is needed because the service reports starts and ends but not the passing
    // of time, and the countdown must move in between. The frame time is ignored, since the
    // service keeps the timers.
    Refresh();
}

void TestAdScreens::Refresh() {
    // Refresh is public and may be called before Awake has built the screens.
    if (!interstitialScreen || !rewardedScreen || !bannerStrip) return;
    const bool inter = service_ && service_->IsShowing(AdUnit::Inter);
    const bool video = service_ && service_->IsShowing(AdUnit::Reward);
    interstitialScreen->SetActive(inter);
    rewardedScreen->SetActive(video);
    bannerStrip->SetActive(service_ && service_->BannerShown());
    // Past this line service_ cannot be null, because video is true only with a service.
    if (!video) return;
    const float left = service_->SecondsLeft(AdUnit::Reward);
    const float length = service_->ShowSeconds(AdUnit::Reward);
    countdownText->text =
        std::to_string(static_cast<int>(std::ceil(std::max(left - kCountdownEpsilon, 0.0f))));
    // The bar shows the part already watched: with 2 s left of 5 it is 1 - 2 / 5 = 0.6, and the
    // text reads 2. A zero length gives an empty bar instead of a division by zero.
    progressFill->SetFillAmount(length > 0.0f ? 1.0f - left / length : 0.0f);
}

bool TestAdScreens::IsButtonName(std::string_view name) {
    // These names must match the ones given to AddButton, or ShownButton will not find the button.
    return name == "CloseBtn" || name == "SkipBtn" || name == "LearnMoreBtn";
}

rt::Button* TestAdScreens::ShownButton(std::string_view name) const {
    if (!IsButtonName(name)) return nullptr;
    // The video's card lies over the interstitial's.
    for (const rt::Node* screen : {rewardedScreen, interstitialScreen}) {
        if (!screen || !screen->ActiveInHierarchy()) continue;
        for (rt::Button* button : screen->GetComponentsInChildren<rt::Button>())
            if (button->GetNode().Name() == name) return button;
    }
    return nullptr;
}

void TestAdScreens::OnCloseBtnClick() {
    if (service_) service_->CloseInter();
}

void TestAdScreens::OnSkipBtnClick() {
    if (service_) service_->SkipReward();
}

void TestAdScreens::OnLearnMoreBtnClick() {
    if (!service_) return;
    // The video takes precedence, as in ShownButton. If neither ad is showing, Inter is passed and
    // Click ignores it.
    service_->Click(service_->IsShowing(AdUnit::Reward) ? AdUnit::Reward : AdUnit::Inter);
}

void TestAdScreens::OnDestroy() {
    Unbind();
}

void TestAdScreens::Unbind() {
    // The callback holds a bare pointer to this component, and the shared service may outlive it,
    // so the callback must be cleared first. OnDestroy and the destructor both come here; a second
    // call does no harm.
    if (service_) service_->SetOnChange(nullptr);
}

// The component shares ownership of the service, so the service lives at least as long as the
// screens, even if the caller lets its own pointer go.
TestAdScreens* CreateTestAdScreens(rt::Scene& persistentScene, std::shared_ptr<TestAdService> service) {
    return persistentScene.CreateNode("AdScreens")->AddComponent<TestAdScreens>(std::move(service));
}
