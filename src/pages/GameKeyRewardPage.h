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
// Buttons (node names): Box1 ... Box9 (the chests), obtainButton, noThranksButton, nextButton,
// rewardFurniturePopOkBtn. Texts: titleMoneyNumber, bestMoneyNumber.
#include <string>
#include <vector>

#include "pages/BasePage.h"
#include "runtime/Event.h"
#include "runtime/Routine.h"

namespace rt {
class Button;
class Image;
class Node;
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

    GameKeyRewardPage() : BasePage({.name = "GameKeyRewardPage", .tweenId = kTweenId}) {}

    void BuildContent() override;
    void TextFields(std::vector<TextField>& out) const override;
    // The pop-up's OK, then next, no thanks, and while keys are left the first closed chest.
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
    rt::Image* bestFurnitureImage = nullptr;
    rt::Text* titleMoneyNumber = nullptr;
    rt::Node* titleMoneyImage = nullptr;
    // The atlas of furniture pictures, "ATLAS/" to which a piece's name is added.
    std::string furnitureAtlas;
    rt::Node* rewardFurniturePop = nullptr;
    // The 3D parent of the won piece's model, in the pop-up's view.
    rt::Node* rewardFurnitureRoot = nullptr;
    rt::Button* rewardFurniturePopOkBtn = nullptr;
    KeyDisableBoxClickEvent OnKeyDisableBoxClickEvent;
    KeyOpenBoxClickEvent OnKeyOpenBoxClickEvent;
    int lockBoxNumber = kBoxCount;
    int rewardFurnitureIdx = -1;
    std::string furnitureSprite;
    // The render layer of the pop-up's 3D view.
    int rewardFurnitureLayer = 0;

protected:
    void OnClosed() override;

private:
    void BuildChests(rt::Node& root);
    void BuildBanner(rt::Node& root);
    void BuildButtons(rt::Node& root);
    void BuildPopup(rt::Node& root);
    void ShowKeyRoot();
    rt::RoutineHandle noThanks_;
    rt::Text* rewardFurnitureName_ = nullptr;
};
