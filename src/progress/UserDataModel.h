#pragma once
// Player progress that survives a restart, written through to the key-value store at the
// moment it changes. Lists are live: change one in place, then assign it back to store it.
// A stored value of the wrong kind reads as its default and a key count outside 0..3 as the
// nearest count, each with a log line naming the key.
#include <cstdint>
#include <vector>

#include "core/vocab/EnumModel.h"

class UserDataModel {
public:
    static UserDataModel* Instance();
    // Drops the instance so the next Instance() reloads from the store (tests, a new run).
    static void ResetInstance();

    UserDataModel();
    void Init();

    std::vector<std::int32_t>& UnlockFurnitureList() { return unlockFurnitureList; }
    void SetUnlockFurnitureList(const std::vector<std::int32_t>& v);
    std::vector<std::int32_t>& UnlockNewFurnitureList() { return unlockNewFurnitureList; }
    void SetUnlockNewFurnitureList(const std::vector<std::int32_t>& v);
    std::vector<std::int32_t>& UnlockCarSkinList() { return unlockCarSkinList; }
    void SetUnlockCarSkinList(const std::vector<std::int32_t>& v);
    std::int32_t MoneyCount() const { return moneyCount; }
    void SetMoneyCount(std::int32_t v);
    std::int32_t NormalPassLevel() const { return normalPassLevel; }
    void SetNormalPassLevel(std::int32_t v);
    std::int32_t BonusPassLevel() const { return bonusPassLevel; }
    void SetBonusPassLevel(std::int32_t v);
    std::int32_t KeyCount() const { return keyCount; }
    void SetKeyCount(std::int32_t v);
    std::int32_t CurrentCarSkinIdx() const { return currentCarSkinIdx; }
    void SetCurrentCarSkinIdx(std::int32_t v);
    std::int32_t CurrentCarSkinSchedule() const { return currentCarSkinSchedule; }
    void SetCurrentCarSkinSchedule(std::int32_t v);
    std::int32_t CarSkinScheduleIncreaseIdx() const { return carSkinScheduleIncreaseIdx; }
    void SetCarSkinScheduleIncreaseIdx(std::int32_t v);
    std::int32_t CurrentWillUnlockCarSkinIdx() const { return currentWillUnlockCarSkinIdx; }
    void SetCurrentWillUnlockCarSkinIdx(std::int32_t v);
    std::int32_t UserUnlockFurnitureTimeInFurnitruePage() const {
        return userUnlockFurnitureTimeInFurnitruePage;
    }
    void SetUserUnlockFurnitureTimeInFurnitruePage(std::int32_t v);
    bool OpenedSurpriseGiftBox() const { return openedSurpriseGiftBox; }
    void SetOpenedSurpriseGiftBox(bool v);
    LEVELTYPE LastPassLevelType() const { return lastPassLevelType; }
    void SetLastPassLevelType(LEVELTYPE v);

    std::vector<std::int32_t> unlockFurnitureList;
    std::vector<std::int32_t> unlockNewFurnitureList;
    std::vector<std::int32_t> unlockCarSkinList;
    std::int32_t moneyCount = 0;
    std::int32_t normalPassLevel = -1;
    std::int32_t bonusPassLevel = -1;
    std::int32_t keyCount = 0;
    std::int32_t currentCarSkinIdx = 0;
    std::int32_t currentCarSkinSchedule = 0;
    std::int32_t carSkinScheduleIncreaseIdx = 0;
    std::int32_t currentWillUnlockCarSkinIdx = 1;
    std::int32_t userUnlockFurnitureTimeInFurnitruePage = 0;
    bool openedSurpriseGiftBox = false;
    LEVELTYPE lastPassLevelType = LEVELTYPE::NORMAL;

private:
    // Indices beyond the catalogue (a save of a later version of the game): kept in the save
    // behind the lists above, never played.
    std::vector<std::int32_t> laterFurniture_;
    std::vector<std::int32_t> laterNewFurniture_;
    std::vector<std::int32_t> laterCarSkins_;
};
