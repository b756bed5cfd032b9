#pragma once
// The furniture book: every piece of the catalogue as a picture in a scroll list (locked pieces
// under their silhouette and a lock), a progress bar of the pieces owned, the coin counter, a
// button that buys a random locked piece for the current price through the furniture gift page,
// and one that plays a video for 150 coins. It slides in from the right over the board, which
// takes no input while it is open, and is closed by sliding it back out to the right.
//
// Opening: the board waits one canvas width and 50 units right of its place, rushes halfway in
// over 0.2 s (then takes drags) and bounces into place over 0.3 s while the dim fades in over
// 0.5 s. A drag on the board measured in canvas units, so the board follows the finger on any
// screen: less than 50 to the right does nothing, 50 to 150 moves the board with the finger and
// a release bounces it back over 0.4 s, past 150 slides it out at once (0.5 s) and closes the
// page. A drag that starts beside the board slides it out when it ends. In the list a drag that
// goes more across than along scrolls nothing and slides the board instead.
//
// Pictures are built once (at the first update, once the catalogue is loaded) in blocks of 12
// cells four lines high: a big cell and two small ones, three small, two small and a big one,
// three small. The unlock event uncovers a picture, open or closed.
//
// A close button at the top left slides the board out as a long swipe does.
//
// Buttons (node names): obtainFurnitureBtn, obtainMoneyVideoBtn (its loading badge
// "LoadRewardAd", shown while no video is ready), CloseBtn. Texts: titleMoneyText,
// obtainFurnitureMoneyText, obtainMoneyVideoText, procressText.
#include <string>
#include <vector>

#include "pages/BasePage.h"
#include "runtime/Event.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"

namespace rt {
class Image;
class Node;
class Button;
class Prefab;
class ScrollRect;
class Text;
}  // namespace rt
class FurnitureImg;
class UITouch;

class FurniturePage : public BasePage {
public:
    static constexpr const char* kTweenId = "furniturePageTween";
    static constexpr int kVideoCoins = 150;
    static constexpr int kBlockCells = 12;
    static constexpr float kOffscreenMargin = 50.0f;
    static constexpr float kDragDeadZone = 50.0f;
    static constexpr float kDragCloses = 150.0f;
    static constexpr float kRushSeconds = 0.2f;
    static constexpr float kSettleSeconds = 0.3f;
    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kBounceBackSeconds = 0.4f;
    static constexpr float kCloseSeconds = 0.5f;
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseSeconds = 0.5f;
    static constexpr float kPollSeconds = 0.5f;

    FurniturePage() : BasePage({.name = "FurniturePage", .tweenId = kTweenId, .coversBoard = true}) {}
    void Awake() override;  // subscribes to the furniture-unlock event
    void Start() override;  // the pictures, once the catalogue is there
    void OnDestroy() override;
    ~FurniturePage() override;

    void BuildContent() override;
    void TextFields(std::vector<TextField>& out) const override;
    rt::Button* NextButton() const override;

    void Open() override;
    void Close() override;
    void OnObtainBtnClick();
    void OnVideoBtnClick();
    // The close button: the button sound, then the board slides out.
    void OnCloseBtnClick();
    void OnCloseBeginSlide();
    void OnCloseSlide();
    void OnCloseEndSlide();
    void OnPanelCloseEndSlide();
    void OnFurnitureUnLockEvent(int furnitureIndex);

    void InitFunitureImage();
    // The size of cell `index`; its middle goes to `localPosition` (x right, y up from the
    // content's top-left corner).
    rt::Vec2 getFurnitureSizeByIndex(int index, rt::Vec3& localPosition) const;
    // Shows the coins, the price and the progress; returns the price.
    int ChangeProcress();
    rt::Routine CheckRewardIsReady();
    // The content's height for `count` pieces: the top margin and the blocks the pieces fill,
    // with a gap between two blocks.
    float ContentHeight(int count) const;

    rt::Node* furnitureContent = nullptr;
    const rt::Prefab* furnitureImgTemplate = nullptr;
    std::string furnitureAtlas;
    rt::Vec2 bigFurnitureSize{584.0f, 584.0f};
    rt::Vec2 littleFurnitureSize{280.0f, 280.0f};
    float bigDistance = 24.0f;
    float littleDistance = 24.0f;
    float littleDistance1 = 0.0f;
    float baseTopDistance = 18.0f;
    float baseLeftX = 50.0f;
    rt::Node* boardRoot = nullptr;
    // `content` is BasePage's.
    rt::Image* bg = nullptr;
    rt::Node* processStart = nullptr;
    rt::Node* processEnd = nullptr;
    rt::Node* procress = nullptr;
    rt::Node* titleMoney = nullptr;
    rt::Text* titleMoneyText = nullptr;
    rt::Node* obtainFurnitureBtn = nullptr;
    rt::Node* obtainFurnitureCover = nullptr;
    rt::Text* obtainFurnitureMoneyText = nullptr;
    rt::Node* obtainMoneyVideoBtn = nullptr;
    rt::Node* obtainVideoMoneyImage = nullptr;
    rt::Text* obtainMoneyVideoText = nullptr;
    rt::Node* obtainMoneyVideoBtnLoadReward = nullptr;
    rt::Text* procressText = nullptr;
    float fourLineHeight = 0.0f;
    bool enableDrag = false;
    bool initFurnitureComplete = false;
    std::vector<FurnitureImg*> furnitureImgList;
    bool videoLoadRewardReady = false;
    rt::Vec3 touchDownPosition{0.0f};

    // The relays of the board and of the dim around it; the fill of the progress bar.
    UITouch* boardTouch = nullptr;
    UITouch* panelTouch = nullptr;
    rt::Image* procressFill = nullptr;
    rt::Button* closeBtn = nullptr;
    rt::ScrollRect* furnitureScroll = nullptr;
    // Canvas units, where the finger went down for the slide the relays report next.
    rt::Vec2 slidePressPosition{0.0f};

    // The width of the page's canvas in canvas units: the board waits at width + 50.
    float CanvasWidth() const;
    bool AllUnlocked() const;

private:
    void Unsubscribe();
    void ComputeLayout();
    void BuildHeader(rt::Node& board);
    void BuildButtons(rt::Node& board);
    void BuildList(rt::Node& board);
    void WireSlides();
    void SetButtonsInteractable(bool interactable);
    void Pulse(rt::Node& button);
    void KillButtonTweens(rt::Node& button);
    void SlideOut();
    void SetBoardX(float x);
    void StartPolling();
    void FlyVideoCoins();
    void ShowCanBuy();
    // The primary pointer in the page's canvas units; false when it is not held.
    bool HeldPointer(rt::Vec2& canvasPoint) const;
    // The money, price and owned count the page reads, anew at each use.
    static int Money();
    static int Price();
    static int UnlockedCount();

    rt::SubscriptionId unlockSub_ = 0;
    rt::RoutineHandle poll_;
};
