/*
 * Builds and runs a panel that slides over a dim, with two switches whose state lives in
 * ApplicationModel. BuildContent must have run before Open, because Open places nodes that it
 * creates. Both touch relays, one on the dim and one on the panel, feed the same three drag
 * handlers, so a drag may start on either. Every way out ends in Close, where closing_ covers the
 * time until the tweens have finished and BasePage::Close runs.
 */
#include "pages/SettingPage.h"

#include "pages/PageCanvas.h"
#include "pages/PageManager.h"
#include "pages/UiKit.h"
#include "progress/ApplicationModel.h"
#include "runtime/Graphic.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "scene/GameAudioManager.h"
#include "scene/GameHaptics.h"
#include "util/UITouch.h"

namespace {

using rt::Vec2;
using rt::Vec4;

// Measured down from the panel's top, the rows fill 210 to 380 and 410 to 580 of its 800 units,
// which leaves the bottom strip to the hint.
const Vec2 kPanelSize{900.0f, 800.0f};
const Vec2 kRowSize{760.0f, 170.0f};

// A setting's row: its icon and name, and the switch picture on the right; the row is the button.
rt::Image* SwitchRow(rt::Node& panel, const char* button, const char* icon, const char* textKey, float y) {
    // Hung from the panel's top centre, so y is negative downwards.
    rt::Image* row =
        UiKit::Image(panel, button, UiKit::Sprite("Row"), kRowSize, UiKit::kSand, {0.5f, 1.0f}, {0.0f, y});
    UiKit::Icon(row->GetNode(), "Icon", icon, 84.0f, UiKit::kInk, {0.0f, 0.5f}, {40.0f, 0.0f});
    rt::Text* name = UiKit::Label(row->GetNode(), "Name", UiKit::Text(textKey), 60.0f, {380.0f, 120.0f},
                                  UiKit::kInk, {0.0f, 0.5f}, {150.0f, 0.0f});
    name->alignment = rt::ui::TextAnchor::MiddleLeft;
    row->GetNode().AddComponent<rt::Button>();
    // The sprite stays empty here; ShowSwitches fills it on opening. The returned image is a child
    // of the row, which is why BuildPanel reaches the button through Parent().
    return UiKit::Image(row->GetNode(), "Switch", "", {200.0f, 112.0f}, UiKit::kWhite, {1.0f, 0.5f},
                        {-30.0f, 0.0f});
}

}  // namespace

void SettingPage::BuildContent() {
    switchOpen = UiKit::Sprite("SwitchOn");
    switchClose = UiKit::Sprite("SwitchOff");
    bg = UiKit::Fill(*content, "bg")->AddComponent<rt::Image>();
    bg->sprite = UiKit::Sprite("Shade");
    coverTouch = bg->GetNode().AddComponent<UITouch>();

    rt::Image* panel = UiKit::Image(*content, "boardRoot", UiKit::Sprite("Card"), kPanelSize, UiKit::kCream);
    boardRoot = &panel->GetNode();
    panelTouch = boardRoot->AddComponent<UITouch>();
    BuildPanel(*boardRoot);

    for (UITouch* relay : {coverTouch, panelTouch}) {
        relay->OnBeginSlider().AddListener([this, relay] {
            // Stored before the call, because OnCloseBeginSlide reads the press position from this
            // relay.
            slideRelay_ = relay;
            OnCloseBeginSlide();
        });
        relay->OnSlider().AddListener([this] { OnCloseSlide(); });
        relay->OnEndSlider().AddListener([this] { OnCloseEndSlide(); });
    }
    // A tap beside the panel puts it away too.
    coverTouch->OnTouchUp().AddListener([this] {
        // A press that turned into a drag is left to the drag handlers; otherwise letting go after
        // a short drag on the dim would close the page instead of bouncing the panel back.
        if (!coverTouch->OnTouchUp().eventData.dragging) OnPanelCloseEndSlide();
    });
}

void SettingPage::BuildPanel(rt::Node& panel) {
    UiKit::Label(panel, "Title", UiKit::Text("settings.title"), 84.0f, {700.0f, 140.0f}, UiKit::kInk,
                 {0.5f, 1.0f}, {0.0f, -50.0f});
    rt::Button* close = UiKit::IconButton(panel, "CloseBtn", "close", {1.0f, 1.0f}, {30.0f, 30.0f},
                                          UiKit::kTerracotta, 130.0f);
    close->onClick = [this] { OnCloseBtnClick(); };

    soundSwitchImg = SwitchRow(panel, "SoundBtn", "volume_up", "settings.sound", -210.0f);
    soundSwitchImg->GetNode().Parent()->GetComponent<rt::Button>()->onClick = [this] { OnSoundBtnClick(); };
    vibrateSwitchImg = SwitchRow(panel, "Vibration", "vibration", "settings.vibration", -410.0f);
    vibrateSwitchImg->GetNode().Parent()->GetComponent<rt::Button>()->onClick = [this] {
        OnVibrationClick();
    };

    // "Swipe left to close" with an arrow before it, the two centred together.
    constexpr float kHintSize = 46.0f, kArrowSize = 60.0f, kGap = 12.0f;
    const std::string& hintText = UiKit::Text("settings.hint");
    const float textWidth = rt::ui::FontLibrary::Measure(UiKit::kBoldFont, kHintSize, hintText);
    // Left edge of the arrow, gap and text taken as one group. For a text 400 wide the group is
    // 472, so left is -236, the arrow's centre is at -206 and the text's centre at 36, which ends
    // the text at 236.
    const float left = -(kArrowSize + kGap + textWidth) * 0.5f;
    Vec4 faded = UiKit::kInk;
    faded.a = 0.7f;
    UiKit::Icon(panel, "HintArrow", "arrow_back", kArrowSize, faded, {0.5f, 0.0f},
                {left + kArrowSize * 0.5f, 48.0f});
    // The box is 8 units wider than the measured text and wrapping is off, so a small measuring
    // difference can't break the line.
    rt::Text* hint = UiKit::Label(panel, "Hint", hintText, kHintSize, {textWidth + 8.0f, kArrowSize}, faded,
                                  {0.5f, 0.0f}, {left + kArrowSize + kGap + textWidth * 0.5f, 50.0f});
    hint->wrap = false;
}

float SettingPage::CanvasWidth() const {
    return PageCanvas::Width(*content);
}

float SettingPage::ClosedX() const {
    // On a canvas 1080 wide this gives -1130.
    return -CanvasWidth() - kOffscreenMargin;
}

void SettingPage::ShowSwitches() {
    // Read afresh at each opening, so the pictures follow the model even if a setting changed
    // while the page was closed.
    vibrateSwitchImg->sprite = ApplicationModel::IsOpenVibrations() ? switchOpen : switchClose;
    soundSwitchImg->sprite = ApplicationModel::IsOpenSound() ? switchOpen : switchClose;
}

void SettingPage::SetTouchable(bool touchable) {
    panelTouch->interactable = touchable;
    coverTouch->interactable = touchable;
}

void SettingPage::Open() {
    if (IsOpen()) return;
    // The panel and dim are put in their starting state before the page is shown; otherwise the
    // panel could appear at its resting place first.
    boardRoot->SetLocalPosition({ClosedX(), 0.0f, 0.0f});
    bg->SetAlpha(0.0f);
    BasePage::Open();
    ShowSwitches();
    SetTouchable(true);
    // Two moves on one node: the delay holds the second until the first is over. On a canvas 1080
    // wide the panel goes from -1130 to -540, then bounces in to 0.
    rt::tween::LocalMoveX(*boardRoot, -CanvasWidth() * 0.5f, kRushSeconds);
    rt::tween::LocalMoveX(*boardRoot, 0.0f, kSettleSeconds)
        ->SetDelay(kRushSeconds)
        .SetEase(rt::Ease::OutBounce);
    rt::tween::Fade(*bg, 1.0f, kFadeInSeconds);
}

void SettingPage::Close() {
    // OnCloseSlide may ask again while the finger moves on, so a second call during the closing
    // must do nothing.
    if (!IsOpen() || closing_) return;
    closing_ = true;
    // The relays go quiet before the slide out starts, since an end of drag handled now would kill
    // that slide and bring the panel back.
    SetTouchable(false);
    rt::TweenManager& tweens = GetScene()->Tweens();
    // An opening or bounce-back tween may still be running and would fight over the same position
    // and alpha. Killing comes before the new tweens start, as it works by target.
    tweens.KillTarget(*boardRoot);
    tweens.KillTarget(*bg);
    rt::tween::LocalMoveX(*boardRoot, ClosedX(), kCloseSeconds);
    rt::tween::Fade(*bg, 0.0f, kCloseSeconds)->OnComplete([this] {
        closing_ = false;
        BasePage::Close();
    });
}

void SettingPage::OnSoundBtnClick() {
    // The click is requested before the setting flips, so the press that turns the sound off still
    // asks for it while sound is on.
    Pages().Audio().PlayButton();
    ApplicationModel::SetIsOpenSound(!ApplicationModel::IsOpenSound());
    soundSwitchImg->sprite = ApplicationModel::IsOpenSound() ? switchOpen : switchClose;
}

void SettingPage::OnVibrationClick() {
    Pages().Audio().PlayButton();
    ApplicationModel::SetIsOpenVibrations(!ApplicationModel::IsOpenVibrations());
    vibrateSwitchImg->sprite = ApplicationModel::IsOpenVibrations() ? switchOpen : switchClose;
    // Checked after the flip: turning vibration on gives a sample of it, turning it off stays
    // still.
    if (ApplicationModel::IsOpenVibrations()) GameHaptics::MediumImpact();
}

void SettingPage::OnCloseBtnClick() {
    Pages().Audio().PlayButton();
    Close();
}

bool SettingPage::HeldPointer(Vec2& canvasPoint) const {
    return PageCanvas::HeldPointer(*content, canvasPoint);
}

// The drag is measured from where the finger went down (a drag begins only once the finger has
// travelled the event system's threshold), so the panel stays under the finger.
void SettingPage::OnCloseBeginSlide() {
    Vec2 point;
    if (!HeldPointer(point)) return;
    // The pointer has already travelled by the time a drag begins, so its current place is
    // replaced by the place of the press.
    if (slideRelay_) point = slideRelay_->OnBeginSlider().eventData.canvasPressPosition;
    touchDownPosition = rt::Vec3(point, 0.0f);
}

void SettingPage::OnCloseSlide() {
    Vec2 point;
    if (!HeldPointer(point)) return;
    // Positive to the left. With the press at x = 600 and the finger at 520, d is 80 and the panel
    // goes to -80; at 440, d is 160 and the page closes from there.
    const float d = touchDownPosition.x - point.x;
    if (d < kDragDeadZone) return;
    // Set from the whole distance and not added up per event, so missed events cause no drift.
    boardRoot->SetLocalPosition({-d, 0.0f, 0.0f});
    if (d > kDragCloses) Close();
}

void SettingPage::OnCloseEndSlide() {
    // Stops any move still running on the panel, so the bounce is the one tween that sets its
    // position.
    GetScene()->Tweens().KillTarget(*boardRoot);
    rt::tween::LocalMoveX(*boardRoot, 0.0f, kBounceBackSeconds)->SetEase(rt::Ease::OutBounce);
}

void SettingPage::OnPanelCloseEndSlide() {
    Close();
}
