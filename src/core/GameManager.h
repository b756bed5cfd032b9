#pragma once
// The puzzle controller of the game scene: level start, touch handling, flips, undo and reset,
// the completion sequence and the tutorial hint's choice of move.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EnumModel.h"
#include "core/GameUIModel.h"
#include "core/LevelModel.h"
#include "core/RowColModel.h"
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"

namespace rt {
class Node;
class Prefab;
}  // namespace rt
class FurnitureController;
class GameLearnController;

class GameManager : public rt::Component {
public:
    static GameManager* Instance;

    void Awake() override;
    void Start() override;
    void Update(float deltaTime) override;
    void OnDestroy() override;

    // Forwarded to the current level.
    std::int32_t LockCnt() const;
    void SetLockCnt(std::int32_t v);
    bool PassGame() const;
    float MaxHeightTotal() const;
    void SetMaxHeightTotal(float v);
    std::vector<FurnitureController*>& GetFurnitureList();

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

    // Undo and reset.
    void RollBackFurniture(FurnitureController* fTController, std::function<void()> callBack);
    void RemoveLastUnDoFurnitureList();
    void UNDOOption();
    rt::Routine ResetOption();

    // Completion.
    void CloseCarDoor();
    void PlayEffectDoorClose(CARDOOR door);
    void PlayGameClunkAnimation();
    void GamePassOption();

    // Tutorial hint.
    bool CheckLearnAndSetStartAndEnd(FurnitureController*& start, FurnitureController*& end);
    bool CheckEnableFlipLearnStartSpecifyDirectNeighbor(GAMEDIRECT direct, FurnitureController* start,
                                                        FurnitureController*& end);

    // The hand-over of a solved pile to the truck; pileBase is the target of the winning flip.
    void StartGamePassSequence(FurnitureController* pileBase);

    // True while a flip or a rollback animation is running (the scenario runner's "settle").
    bool IsAnimating() const;
    // Normal levels up to ApplicationModel::GameLearnMaxLevel show the tutorial hint.
    bool IsLearnLevel() const;

    std::unique_ptr<LevelModel> level;
    GameUIModel gameUI;
    GameLearnController* gameLearn = nullptr;

private:
    void OnCoverLanded(int idx, const rt::Vec3& position, int coverCount);
    void CreateCar();
    const rt::Prefab* ChooseFurnitureTemplate(int cubeLabel, FurnitureType& type, bool& isNewUnlock);
    void ClearLeftoverLevel();
    FurnitureController* FindPieceByInitRowCol(const RowColModel& cell) const;
    FurnitureController* FindBaseAt(const RowColModel& cell) const;
    FurnitureController* PieceOfNode(rt::Node* node) const;
    void OnFlipLanded(FurnitureController* hold, FurnitureController* aim, const rt::Vec3& landing);
    void TakeBackLearnCoverMove();
    bool StartRollBack(FurnitureController* fTController, std::function<void()> callBack);
    void ShowLearnHint();
    void LogLevelEvent(const std::string& name, std::optional<double> time = std::nullopt) const;
    float SceneTime() const;

    int runningFlips_ = 0;
    int runningRollbacks_ = 0;
    int runningResets_ = 0;
    bool rollbackRunning_ = false;
    bool duplicate_ = false;
    std::vector<FurnitureController*> noFurniture_;
};
