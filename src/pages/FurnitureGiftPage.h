#pragma once
// The furniture gift page: the furniture book's buy button opens it over the book, it charges the
// price at once and unlocks a random locked piece, a gift box shakes open in a 3D view (1 s),
// and after a burst (0.5 s) the piece stands there, turning, with its name. When another piece
// is still locked and a video is ready it then offers that one for a video; a watched video
// unlocks it at once and opens a second box. The close button is there from the start: the page
// can be left at any moment, and a piece won is kept whenever the page is left.
//
// The page's UI states (contentAnimator): "FurnitureGiftPageObtain" shows the video offer,
// "FurnitureGiftPageVideoObtain" the piece without it, "FurnitureGiftVideoComplete" the second
// box opening. The name below the piece is that of the piece on show. The 3D view draws layer
// PageView3D::kLayer through a camera of its own (giftCamera), switched on at the opening and off at the
// closing.
//
// Buttons (node names): closeBtn, videoBtn (its loading badge "LoadRewardAd", shown while the
// offered video is not ready). Texts: nameText.
#include <optional>
#include <string>
#include <vector>

#include "pages/BasePage.h"
#include "runtime/Routine.h"

namespace rt {
class Animator;
class Button;
class Node;
class Text;
class UIAnimation;
}  // namespace rt
class PageView3D;

class FurnitureGiftPage : public BasePage {
public:
    static constexpr const char* kTweenId = "furnitureGiftPage";
    static constexpr const char* kGiftBoxTemplate = "Prefabs/Game/FurnitureGiftBox";
    static constexpr const char* kPieceFolder = "Prefabs/Cubes/";
    static constexpr const char* kBoxClip = "Take 001";
    static constexpr const char* kObtainState = "FurnitureGiftPageObtain";
    static constexpr const char* kVideoObtainState = "FurnitureGiftPageVideoObtain";
    static constexpr const char* kVideoCompleteState = "FurnitureGiftVideoComplete";
    static constexpr float kBoxSeconds = 1.0f;
    static constexpr float kRevealSeconds = 0.5f;
    static constexpr float kPollSeconds = 0.5f;
    static constexpr float kTurnDegreesPerSecond = 40.0f;

    FurnitureGiftPage() : BasePage({.name = "FurnitureGiftPage", .tweenId = kTweenId}) {}

    void BuildContent() override;
    void TextFields(std::vector<TextField>& out) const override;
    rt::Button* NextButton() const override { return closeBtn; }

    // Charges the price and unlocks a random locked piece; nothing when the page is open or every
    // piece is owned.
    void Open() override;
    void Close() override;
    void OnVideoBtnClick();
    void OnCloseBtnClick();

    // Picks a locked piece into rewardFurnitureIdx (uniformly among all but the last locked one,
    // or the only one); false when every piece is owned.
    bool SetRewardFurnitureIdx();
    rt::Routine ShowOpen();
    rt::Routine ShowVideoObtainFurniture();
    // Puts the piece and everything below it on the 3D view's layer.
    static void ChangeFurnitureLayer(rt::Node& furniture);

    rt::Node* giftCamera = nullptr;
    rt::Node* giftBoxRoot = nullptr;
    rt::Animator* giftBoxAnimator = nullptr;
    rt::UIAnimation* contentAnimator = nullptr;
    rt::Node* obtainFurnitureEffect = nullptr;
    rt::Button* closeBtn = nullptr;
    rt::Button* videoBtn = nullptr;
    rt::Text* nameText = nullptr;
    rt::Node* rewardFurnitureRoot = nullptr;
    int rewardFurnitureIdx = -1;

    PageView3D* giftView = nullptr;
    rt::Node* videoBtnLoadReward = nullptr;
    // The piece on show (-1: none yet).
    int shownFurnitureIdx = -1;

private:
    void BuildStates();
    void BuildStage();
    // The gift box shown, shaking open, framed by the camera.
    void OpenBox();
    // The box away, the burst shown, its sound.
    void Reveal();
    void ShowPiece(int furnitureIdx);
    void HideModels();
    rt::Routine WaitForVideo();
    // Reports the purchase once the piece is shown, or as the page closes before that.
    void LogSpend();

    rt::RoutineHandle show_;
    rt::RoutineHandle poll_;
    std::optional<int> unloggedPrice_;
};
