#pragma once
// The level-complete page that ends every passed level and leads into the next one.
//
// After a normal level the progress toward the next truck skin climbs by this level's share
// (GamePassPageCarGroup), 0.8 s after opening. Below 100 % the page grants 30 to 39 coins with the
// collect button (and offers the furniture book when the next piece is affordable); at 100 % the
// skin's truck turns on the table (GamePassPageCarTable) and can be won with a video or given up;
// with every skin owned the coins are offered at once. After a bonus level it grants 108 coins
// with "no thanks", or 540 for a video. Coins fly to the title's counter and are credited when the
// flight has landed; then the page closes and its closing starts the next level.
//
// The skin's chance: the video and lose-it buttons stop taking presses at the press; the next
// skin to fill is drawn once the video has ended, after a won skin is granted, so it is never the
// skin just won, and none is left to fill once every skin is owned.
//
// Buttons (node names): passGroupCollectBtn, passGroupGetFurnitureBtn,
// passGroupBounsVideoCollectBtn, passGroupBounsNoThanksBtn, scheduleCompleteVideoBtn,
// scheduleCompleteLoseItBtn, scheduleCompleteClaimBtn.
// Texts: titleMoney, passGroupRewardMoneyText, carNameText, progressText.
#include <optional>
#include <string>

#include "core/vocab/EnumModel.h"
#include "pages/BasePage.h"
#include "runtime/Routine.h"

namespace rt {
class Button;
class Camera;
class Node;
class Prefab;
class Text;
}  // namespace rt
class GamePassPageCarGroup;
class GamePassPageCarTable;

class GamePassPage : public BasePage {
public:
    static constexpr int kNormalRewardMin = 30;
    static constexpr int kNormalRewardEnd = 40;  // exclusive
    static constexpr int kBonusReward = 108;
    static constexpr int kBonusVideoReward = 540;
    static constexpr float kStartSeconds = 0.8f;
    static inline const std::string kTweenId = "showGamePassPage";
    static inline const std::string kCarGroupFolder = "Prefabs/PassPageCarGroup/";
    static inline const std::string kCarTableTemplate = "Prefabs/Pages/CarTable";
    // The render layer of the turntable's 3D view: only the page's camera draws it.
    static constexpr int kCarViewLayer = 8;

    GamePassPage() : BasePage({.name = "GamePassPage", .tweenId = kTweenId}) {}

    // Builds the groups and loads every skin's widget and display truck, so that a missing
    // template stops the scene's start (rt::AssetError naming it) rather than a later page.
    void BuildContent() override;
    void TextFields(std::vector<TextField>& out) const override;
    // The way on that needs no video: collect, no thanks, lose it, or claim once a skin is won;
    // nothing while the progress climbs.
    rt::Button* NextButton() const override;

    void Open(LEVELTYPE leveType);
    // Opens the page for the level type it was last opened for.
    void Open() override;
    void Close() override;

    void OnNormalCollectBtnClick();
    void OnFurnitureCollectionClick();
    void OnPassGroupBounsVideoBtnClick();
    void OnPassGroupBounsNoTnanksBtnClick();
    void OnScheduleCompleteVideoBtnClick();
    void OnScheduleCompleteLoseItBtnClick();
    void OnScheduleCompleteClaimBtnClick();

    rt::Routine ShowPassGroupBouseUI();
    rt::Routine PlayIncreaseCarSchedule();
    rt::Routine CheckBouseLevelRewardReady();
    rt::Routine CheckScheduleCompleteRewardReady();
    void IncreaseCarScheduleCallBack();
    void ScheduleCompleteOption();
    void ShowOtainCarVideoCompleteOption();

    // The skin being filled, or nothing when every skin is owned (or the stored index names none).
    static std::optional<std::string> TargetSkin();
    // The button on a "scene object with a button" field.
    static rt::Button* ButtonOf(const rt::Node* node);

    rt::Camera* _carCamera = nullptr;
    // `content` is BasePage's.
    GamePassPageCarTable* carTable = nullptr;
    GamePassPageCarGroup* carGroup = nullptr;
    rt::Node* carGroupRoot = nullptr;
    rt::Node* bonusGroup = nullptr;
    rt::Node* passGroup = nullptr;
    rt::Node* passGroupRewardMoneyImage = nullptr;
    rt::Node* passGroupRewardMoney = nullptr;
    rt::Text* passGroupRewardMoneyText = nullptr;
    rt::Node* passGroupGetFurnitureBtn = nullptr;
    rt::Node* passGroupCollectBtn = nullptr;
    rt::Node* passGroupBounsVideoCollectBtn = nullptr;
    rt::Node* passGroupBounsNoThanksBtn = nullptr;
    rt::Node* titleGroup = nullptr;
    rt::Node* titleMoneyImage = nullptr;
    rt::Text* titleMoney = nullptr;
    rt::Node* scheduleCompleteGroup = nullptr;
    rt::Node* scheduleCompleteVideoBtn = nullptr;
    rt::Node* scheduleCompleteLoseItBtn = nullptr;
    rt::Node* scheduleCompleteClaimBtn = nullptr;
    rt::Node* openEffect = nullptr;
    int normalLevelRewardMoneyCnt = 0;
    bool bouseLevelRewardReady = false;
    rt::RoutineHandle checkBouseLevelRewardReady;
    bool scheduleCompleteRewardReady = false;
    rt::RoutineHandle checkScheduleCompleteRewardReady;

    // The level type the page was last opened for.
    LEVELTYPE openedType = LEVELTYPE::NORMAL;

protected:
    // The last page of a passed level: its closing starts the next level, once per visit.
    void OnClosed() override;

private:
    void BuildTitle(rt::Node& root);
    void BuildSkin(rt::Node& root);
    void BuildCarView(rt::Node& root);
    void BuildBonus(rt::Node& root);
    void BuildPassGroup(rt::Node& root);
    void BuildScheduleComplete(rt::Node& root);
    void LoadSkinTemplates();
    void OpenNormal();
    // The target skin's widget, copied from its template unless the one shown is that skin's.
    void ShowCarGroup(const std::string& name);
    void SetCarViewActive(bool active);
    // Flies `amount` coins from the reward to the counter; credits them when they land and closes.
    void FlyReward(int amount, const std::string& productType);
    // Where the turntable's 3D view is drawn on the page, hidden and shown with the table.
    rt::Node* carView_ = nullptr;
    rt::RoutineHandle started_;
    rt::RoutineHandle progress_;
    rt::RoutineHandle table_;
};
