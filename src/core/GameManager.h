#pragma once
// The puzzle controller of the game scene: level start, touch handling, flips, undo and reset,
// the completion sequence and the tutorial hint's choice of move.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameUIModel.h"
#include "core/LevelModel.h"
#include "core/LockHold.h"
#include "core/vocab/EnumModel.h"
#include "core/vocab/RowColModel.h"
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"
#include "scene/CarGamePort.h"

namespace rt {
class Node;
class Prefab;
}  // namespace rt
class AdManager;
class FurnitureController;
class GameAudioManager;
class GameLearnController;
class HudPort;
class PassPageOpener;
class StatisticsController;
class UserDataModel;

// The player's progress: ApplicationModel's once start-up has loaded it, else the process-wide
// instance (a scene built without the start-up, in tests).
UserDataModel& PlayerProgress();

class GameManager : public rt::Component, public CarGamePort {
public:
    static GameManager* Instance;

    void Awake() override;
    void Start() override;
    void Update(float deltaTime) override;
    void OnDestroy() override;

    // What the scene builder gives the controller besides gameUI and gameLearn: the HUD, the pages
    // after a pass, and the services that outlive the scene.
    void Wire(HudPort& hud, PassPageOpener& passPages, GameAudioManager& audio, AdManager& ads,
              StatisticsController& stats);
    // Throws std::logic_error naming every reference of gameUI, gameLearn or Wire that is missing.
    void CheckWiring() const;

    // Forwarded to the current level.
    std::int32_t LockCnt() const;
    void SetLockCnt(std::int32_t v);
    bool PassGame() const;
    float MaxHeightTotal() const;
    void SetMaxHeightTotal(float v);
    std::vector<FurnitureController*>& GetFurnitureList();
    // A hold of the current level's input lock (a hold of nothing before the first level).
    LockHold HoldInput(LockHold::Kind kind = LockHold::Kind::Input);

    // Level start.
    void StartGame();
    void ResetGame();
    rt::Routine WaitForInterShow(std::function<void()> callback);
    void ShowInter(std::function<void()> callback);
    void StartGameShowInterCallback();
    void ArrangeFurniture();
    void InitFurniture(int cubeLabel, const rt::Vec3& localPosition, int row, int col);
    void SetKeyPostion();

    // Touch input.
    void MouseOption();
    void TouchOption();
    void TouchBegin(const rt::Vec3& fingerPosition);
    void TouchMove(const rt::Vec3& fingerPosition);
    void TouchEnd();
    FurnitureController* GetAimFurniture(GAMEDIRECT& slipDirect, float angle);

    // Flip.
    void FlipHoldFurniture(GAMEDIRECT slipDirect, FurnitureController* aimFTController);
    void AddUnDoFurnitureList(FurnitureController* furniture, FurnitureController* aimFTController);
    bool CheckFunitureEnableSlip(FurnitureController* fuiture);
    void CheckAndFlyFurnitrueObatinKey(FurnitureController* aimFurniture, FurnitureController* holdFurinture);
    void SlipHoldFingerNotFindAim(GAMEDIRECT slipDirect);
    void ChangeFurnitureParents(rt::Node* parent);

    // Undo and reset. A callback given to RollBackFurniture runs when the rollback completes and
    // is dropped with what it holds when the rollback ends otherwise.
    void RollBackFurniture(FurnitureController* fTController, std::function<void()> callBack);
    void RemoveLastUnDoFurnitureList();
    void UNDOOption();
    rt::Routine ResetOption();

    // Completion; the last three are what the level's truck reports.
    void CloseCarDoor();
    void PlayEffectDoorClose(CARDOOR door) override;
    void PlayGameClunkAnimation() override;
    void GamePassOption() override;
    // The level's pieces in the order of its piece list.
    std::vector<rt::Node*> PilePieces(rt::Node& funitureParent) override;

    // Tutorial hint.
    bool CheckLearnAndSetStartAndEnd(FurnitureController*& start, FurnitureController*& end);
    bool CheckEnableFlipLearnStartSpecifyDirectNeighbor(GAMEDIRECT direct, FurnitureController* start,
                                                        FurnitureController*& end);

    // The hand-over of a solved pile to the truck; pileBase is the target of the winning flip.
    void StartGamePassSequence(FurnitureController* pileBase);

    // True while a hold of the level's input lock is alive: an animation, a routine or a page
    // that covers the board (the scenario runner's "settle").
    bool IsAnimating() const;
    // An undo, a reset or the tutorial's take-back is rolling flips back.
    bool IsRollingBack() const;
    // Normal levels up to ApplicationModel::GameLearnMaxLevel show the tutorial hint.
    bool IsLearnLevel() const;

    std::unique_ptr<LevelModel> level;
    GameUIModel gameUI;
    GameLearnController* gameLearn = nullptr;

private:
    void OnCoverLanded(int idx, const rt::Vec3& position, int coverCount);
    void CreateCar();
    const rt::Prefab* ChooseFurnitureTemplate(int cubeLabel, FurnitureType& type, bool& isNewUnlock);
    void StopLeftoverLevel();
    // Stops the door caption's tweens where they are.
    void StopGameClunk();
    FurnitureController* FindPieceByInitRowCol(const RowColModel& cell) const;
    FurnitureController* FindBaseAt(const RowColModel& cell) const;
    FurnitureController* PieceOfNode(rt::Node* node) const;
    void OnFlipLanded(FurnitureController* hold, FurnitureController* aim, const rt::Vec3& landing,
                      LockHold& flipHold);
    void TakeBackLearnCoverMove();
    bool StartRollBack(FurnitureController* fTController, std::function<void()> callBack);
    void ShowLearnHint();
    void LogLevelEvent(const std::string& name, std::optional<double> time = std::nullopt) const;
    float SceneTime() const;
    bool ShouldShowInter() const;
    void PlayFlipFeedback();

    HudPort* hud_ = nullptr;
    PassPageOpener* passPages_ = nullptr;
    GameAudioManager* audio_ = nullptr;
    AdManager* ads_ = nullptr;
    StatisticsController* stats_ = nullptr;
    // The level start's raise of the lock, which the layout takes over.
    LockHold startHold_;
    bool rollbackRunning_ = false;
    // The truck has loaded the pile of this level: its doors may close.
    bool pileLoaded_ = false;
    bool duplicate_ = false;
    std::vector<FurnitureController*> noFurniture_;
};
