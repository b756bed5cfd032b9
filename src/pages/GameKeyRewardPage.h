#pragma once
// The key reward page: with three keys the player opens chests of nine, one key each. A chest
// holds coins (50, 80, 100 or 200) or the one furniture piece the page offers (shown on the best
// reward banner); with every piece owned one chest holds 200 coins instead, and the banner shows
// that chest's 200. A key is spent, and a won piece stored, the moment its chest opens; coins are
// credited when their flight lands. When the keys run out with three or more chests closed and
// the "chest_reward" video ready, a video refills the keys to three (at most twice: nine chests);
// otherwise, or when it is declined or skipped, the page leads on to the surprise gift when due,
// else to the level-complete page.
//
// The chests stand in a 3D view behind their buttons; the offered piece turns in a small view on
// the banner and, once won, in the pop-up's view.
//
// Buttons (node names): Box1 ... Box9 (the chests), obtainButton, noThranksButton, nextButton,
// rewardFurniturePopOkBtn. Texts: titleMoneyNumber, bestMoneyNumber, bestFurnitureName,
// rewardFurnitureName.
#include <string>
#include <vector>

#include "pages/BasePage.h"
#include "pages/RewardModelView.h"
#include "runtime/Event.h"
#include "runtime/Routine.h"

namespace rt {
class Button;
class Node;
class RawImage;
class Text;
}  // namespace rt
class GamePageKey;
class KeyRewardBoxController;

class GameKeyRewardPage : public BasePage {
public:
    using KeyDisableBoxClickEvent = rt::Event<>;
    using KeyOpenBoxClickEvent = rt::Event<>;

    static constexpr int kBoxCount = 9;
    static constexpr int kBigCoins = 200;
    static constexpr int kRefilledKeys = 3;
    static constexpr float kNoThanksDelay = 2.0f;
    static inline const std::string kTweenId = "gameKeyReardPageTween";
    static inline const std::string kPlacement = "chest_reward";
    static inline const std::string kBoxTemplate = "Prefabs/Pages/KeyRewardBox";
    // The render layers of the chests' view, the banner's and the pop-up's.
    static constexpr int kChestLayer = 12;
    static constexpr int kBannerLayer = 13;
    static constexpr int kPopLayer = 14;

    GameKeyRewardPage() : BasePage({.name = "GameKeyRewardPage", .tweenId = kTweenId}) {}

    void BuildContent() override;
    void TextFields(std::vector<TextField>& out) const override;
    // The pop-up's OK, then next, no thanks, and while keys are left the first closed chest (not
    // pressable while a chest opens or its coins fly).
    rt::Button* NextButton() const override;

    void Open() override;
    void Close() override;

    void OnObtainBtnClick();
    void OnNoThankBtnClick();
    void OnNextBtnClick();
    void OnRewardFurniturePopOkBtnClick();
    void DisableBoxBtnInteractive();
    void OpenBoxOption(int idx, int moneyNumber, bool isFurniture, rt::Node* moneyImage);

    bool SetRewardFurnitureIdx();
    void OpenBoxClickEvent();
    void ReflashKeyUI();
    void OpenBoxCallBack();
    bool CheckOpenObtainKey();
    void ShowNextBtn();
    void RewardAdComplete();
    void ChangeFurnitureLayer(rt::Node& furniture);
    rt::Routine OpenNoThanks();

    // `content` is BasePage's.
    std::vector<KeyRewardBoxController*> boxControllerList;
    std::vector<GamePageKey*> keyList;
    rt::Button* obtainButton = nullptr;
    rt::Button* noThranksButton = nullptr;
    rt::Button* nextButton = nullptr;
    rt::Text* noThanksText = nullptr;
    rt::Node* keyRoot = nullptr;
    rt::Node* bestMoneyRoot = nullptr;
    rt::Text* bestMoneyNumber = nullptr;
    rt::Node* bestFurintureRoot = nullptr;
    // The offered piece on the banner, in its own 3D view.
    rt::RawImage* bestFurnitureImage = nullptr;
    rt::Text* titleMoneyNumber = nullptr;
    rt::Node* titleMoneyImage = nullptr;
    rt::Node* rewardFurniturePop = nullptr;
    // The 3D parent of the won piece's model, in the pop-up's view.
    rt::Node* rewardFurnitureRoot = nullptr;
    rt::Button* rewardFurniturePopOkBtn = nullptr;
    KeyDisableBoxClickEvent OnKeyDisableBoxClickEvent;
    KeyOpenBoxClickEvent OnKeyOpenBoxClickEvent;
    int lockBoxNumber = kBoxCount;
    int rewardFurnitureIdx = -1;
    // The offered piece's name; the chest and the banner show it.
    std::string furnitureSprite;

protected:
    void OnClosed() override;

private:
    void BuildChests(rt::Node& root);
    void BuildBanner(rt::Node& root);
    void BuildButtons(rt::Node& root);
    void BuildPopup(rt::Node& root);
    void BuildKeys(rt::Node& root);
    void ShowKeyRoot();
    void InitBoxes(int furnitureBox, int bigCoinBox);
    void FlyChestCoins(int moneyNumber, rt::Node* moneyImage);
    rt::RoutineHandle noThanks_;
    rt::Text* bestFurnitureName_ = nullptr;
    rt::Text* rewardFurnitureName_ = nullptr;
    RewardModelView chestView_;
    RewardModelView bannerView_;
    RewardModelView popView_;
    // Where the banner's piece stands in its view.
    rt::Node* bannerFurnitureRoot_ = nullptr;
};
