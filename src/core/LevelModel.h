#pragma once
// The level in play. Its LockCnt is the input lock: play is accepted only while it is 0 or less.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/vocab/EnumModel.h"
#include "progress/LevelDataModel.h"

class CarController;
class FurnitureController;

class LevelModel {
public:
    LevelModel() = default;
    // Holds of the lock (LockHold) know their level by its address.
    LevelModel(const LevelModel&) = delete;
    LevelModel& operator=(const LevelModel&) = delete;

    std::int32_t LvId() const { return lvId; }
    void SetLvId(std::int32_t v) { lvId = v; }
    std::int32_t LockCnt() const { return lockCnt; }
    void SetLockCnt(std::int32_t v) { lockCnt = v; }
    bool PassGame() const { return passGame; }
    void SetPassGame(bool v) { passGame = v; }
    LEVELTYPE Type() const { return type; }
    void SetType(LEVELTYPE v) { type = v; }
    CarController* Car() const { return car; }
    void SetCar(CarController* v) { car = v; }
    std::vector<FurnitureController*>& FurnitureList() { return furnitureList; }
    void SetFurnitureList(std::vector<FurnitureController*> v) { furnitureList = std::move(v); }
    std::vector<FurnitureController*>& UnDoFurnitureList() { return unDoFurnitureList; }
    void SetUnDoFurnitureList(std::vector<FurnitureController*> v) { unDoFurnitureList = std::move(v); }
    LevelDataModel* CurrentLevelData() const { return currentLevelData; }
    void SetCurrentLevelData(LevelDataModel* v) { currentLevelData = v; }
    float MaxHeightTotal() const { return maxHeightTotal; }
    // Only ever grows within a level.
    void SetMaxHeightTotal(float v) {
        if (v > maxHeightTotal) maxHeightTotal = v;
    }
    float StartGameTime() const { return startGameTime; }
    void SetStartGameTime(float v) { startGameTime = v; }
    std::int32_t ObtainKey() const { return obtainKey; }
    void SetObtainKey(std::int32_t v) { obtainKey = v; }

    std::int32_t lvId = 0;
    std::int32_t lockCnt = 0;
    bool passGame = false;
    LEVELTYPE type = LEVELTYPE::NORMAL;
    CarController* car = nullptr;
    std::vector<FurnitureController*> furnitureList;
    std::vector<FurnitureController*> unDoFurnitureList;
    LevelDataModel* currentLevelData = nullptr;
    float maxHeightTotal = 0.0f;
    float startGameTime = 0.0f;
    std::int32_t obtainKey = 0;

    // Holds of this level's lock still alive, and those of them that rollbacks keep.
    int LiveHolds() const { return liveHolds_; }
    int LiveRollbacks() const { return liveRollbacks_; }

private:
    friend class LockHold;
    int liveHolds_ = 0;
    int liveRollbacks_ = 0;
    // Expires with the level, so that a hold outliving it lowers no other level's lock.
    std::shared_ptr<LevelModel*> self_ = std::make_shared<LevelModel*>(this);
};
