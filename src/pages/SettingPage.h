#pragma once
// The settings page: a panel with the sound and vibration switches that slides in from the left
// over the board and is put away by sliding it back to the left, by a tap beside it or with its
// close button. While it is open (until its closing has finished) the board takes no input.
//
// Opening: the panel waits off screen to the left (its centre one canvas width and 50 units left
// of its resting place), rushes halfway in over 0.2 s and bounces into place over the next 0.3 s
// while the dim behind it fades in over 0.5 s. A drag measured in canvas units, so the panel
// follows the finger on any screen: a drag of less than 50 to the left (or any to the right)
// leaves the panel, one of 50 to 150 moves it with the finger and a release bounces it back over
// 0.4 s, one past 150 closes the page at once. Closing: the relays stop answering, the panel
// slides out and the dim fades out over 0.5 s, then the page is closed and the board is free.
//
// Buttons (node names): SoundBtn, Vibration, CloseBtn.
#include <string>

#include "pages/BasePage.h"
#include "runtime/Math.h"

namespace rt {
class Image;
class Node;
}  // namespace rt
class UITouch;

class SettingPage : public BasePage {
public:
    static constexpr float kOffscreenMargin = 50.0f;
    static constexpr float kDragDeadZone = 50.0f;
    static constexpr float kDragCloses = 150.0f;
    static constexpr float kRushSeconds = 0.2f;
    static constexpr float kSettleSeconds = 0.3f;
    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kBounceBackSeconds = 0.4f;
    static constexpr float kCloseSeconds = 0.5f;

    SettingPage() : BasePage({.name = "SettingPage", .coversBoard = true}) {}

    void BuildContent() override;
    void Open() override;
    void Close() override;

    void OnSoundBtnClick();
    void OnVibrationClick();
    // The close button's handler, an addition to the drag: the button sound, then the closing.
    void OnCloseBtnClick();
    void OnCloseBeginSlide();
    void OnCloseSlide();
    void OnCloseEndSlide();
    void OnPanelCloseEndSlide();

    rt::Image* soundSwitchImg = nullptr;
    rt::Image* vibrateSwitchImg = nullptr;
    std::string switchClose;
    std::string switchOpen;
    UITouch* coverTouch = nullptr;
    UITouch* panelTouch = nullptr;
    rt::Node* boardRoot = nullptr;
    // `content` is BasePage's.
    rt::Image* bg = nullptr;
    // Canvas units, where the finger went down for the current drag.
    rt::Vec3 touchDownPosition{0.0f};

    // Sliding out, until the page has closed.
    bool Closing() const { return closing_; }
    // The width W of the page's canvas in canvas units: the panel rests off screen at -W - 50.
    float CanvasWidth() const;
    float ClosedX() const;

private:
    void ShowSwitches();
    void SetTouchable(bool touchable);
    // The primary pointer in the page's canvas units; nothing when it is not held.
    bool HeldPointer(rt::Vec2& canvasPoint) const;
    void BuildPanel(rt::Node& panel);

    bool closing_ = false;
    UITouch* slideRelay_ = nullptr;  // the relay the current drag began on
};
