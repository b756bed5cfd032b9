#pragma once
// Application-wide state: level lists, the furniture catalogue, truck skins, the progress
// object, the two settings, the level sequence and the furniture and truck-skin economy.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "progress/LevelDataModel.h"
#include "runtime/Routine.h"

namespace rt {
class Prefab;
}
class UserDataModel;

class ApplicationModel {
public:
    static inline std::vector<LevelDataModel> levelDataList;
    static inline std::vector<LevelDataModel> bonusLevelDataList;
    static inline const std::vector<std::string> CarSkinNameList = {
        "Auto Truck", "Peterbilt", "Heavy Truck", "Sivlerado", "Locomotive", "Dumping Truck"};
    static inline const std::vector<std::int32_t> CarSkinScheduleIncreaseList = {25, 15, 10, 8};
    static inline std::vector<std::string> furnitureList;
    static inline UserDataModel* userData = nullptr;
    static constexpr std::int32_t GameLearnMaxLevel = 5;
    // The tutorial levels: the normal levels numbered up to GameLearnMaxLevel.
    static constexpr bool IsLearnLevel(LEVELTYPE type, std::int32_t lvId) {
        return type == LEVELTYPE::NORMAL && lvId <= GameLearnMaxLevel;
    }
    static inline std::int32_t showSurpriseGiftLastPassLevelCnt = 0;
    static inline std::int32_t showSurpriseGiftPassLevelCnt = 0;
    static inline bool isOpenVibrations = false;
    static inline bool isOpenSound = false;
    static inline std::int32_t lastInstanceFurnitureListIndex = 0;

    // Start-up: level files, catalogue, progress and settings, one step per frame. A packaged
    // file that is missing or malformed logs an error naming it and the fault's position and
    // ends the routine without calling back; LoadError() then holds that message.
    static rt::Routine LoadOrInit(std::function<void()> callBack);
    static const std::string& LoadError();
    // Back to the values before start-up (tests, a second run in one process).
    static void ResetForTests();

    static bool IsOpenVibrations() { return isOpenVibrations; }
    static void SetIsOpenVibrations(bool v);
    static bool IsOpenSound() { return isOpenSound; }
    static void SetIsOpenSound(bool v);

    static LevelDataModel* GetNextLevel();
    static LevelDataModel* GetNormalNextLevel();
    static LevelDataModel* GetBonus();
    static void IncreaseStepNormalPassLevel();
    static void IncreaseStopOneBounsPassLevel();

    // Furniture and truck skins. GetFurniture returns the cached template; a missing one throws
    // rt::AssetError naming it, and the new-unlock queue is then left as it was.
    static const rt::Prefab* GetFurniture(bool& isNewUnlock);
    static std::int32_t GetUnlockFurnitureCostMoney();
    static void UnLockFurniture(std::int32_t furnitureIdx);
    static std::string GetCurrentCar();
    static std::int32_t GetCarSinScheduleIncressPercent();
    static void ChangeCarSkinSchedule(std::int32_t percent);
    static void ChangeCarSKinScheduleIncreaseIdx();
    static std::int32_t GetUnObtainCarSkin();
    static void UnlockCarByCarIdx(std::int32_t carIndex);
    static void ChangeCurrentWillUnlockCarSkinIdx();
    static void LogObtainCoin(std::int32_t coinNum, const std::string& productType,
                              const std::optional<std::string>& origin = std::nullopt);
    static void LogConsumeCoin(std::int32_t coinNum, const std::string& productType,
                               const std::optional<std::string>& origin = std::nullopt);

private:
    static UserDataModel& Progress();
    static LevelDataModel* HandOut(std::vector<LevelDataModel>& list, std::vector<LevelDataModel>& originals,
                                   std::int32_t passed, LEVELTYPE type);
    static bool ReadSetting(const std::string& key);
    static void FailLoad(const std::string& message);

    static inline std::string loadError;
    // Copies handed out past the end of a list; kept so every returned pointer stays valid.
    static inline std::deque<LevelDataModel> handedOutCopies;
    // The definitions as loaded, taken before the first one is handed out (and changed in
    // place by the board setup); repeats are copied from here.
    static inline std::vector<LevelDataModel> levelOriginals;
    static inline std::vector<LevelDataModel> bonusLevelOriginals;
};
