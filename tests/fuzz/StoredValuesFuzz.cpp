// Decoding the player's progress from whatever a save holds: every key of the progress and the
// settings may be missing or hold any kind of value. Loading never fails; the lists in play
// hold only catalogue indices; the operations of the economy and the level sequence stay in
// range; and a reload reads back what the model holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzQuiet.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Application.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Platform.h"

namespace {

// The first fourteen keys have a counterpart in SameProgress; the last two are settings, which are
// filled but not compared after the reload.
const char* const kKeys[] = {"userUnlockFurnitureList",
                             "userUnlockNewFurnitureList",
                             "userUnlockCarSkinList",
                             "userNormalPassLevel",
                             "userBonusPassLevel",
                             "userKeyCount",
                             "userCurrentCarSkinIdx",
                             "userCurrentCarSkinSchedule",
                             "userCarSkinScheduleIncreaseIdx",
                             "userCurrentWillUnlockCarSkinIdx",
                             "userMoneyCount",
                             "userUnlockFurnitureTimeInFurnitruePage",
                             "userLastPassLevelType",
                             "userOpenedSurpriseGiftBox",
                             "isOpenSound",
                             "isOpenVibrations"};

// Texts that look like lists, so the fuzzer reaches the entries quickly.
std::string ListLike(FuzzedDataProvider& in) {
    // Builds text such as "[7,7,-1" from three entries and no closing bracket: a duplicate, a
    // negative index and a cut-off list in one value.
    std::string text = "[";
    const int entries = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < entries; ++i) {
        if (i > 0) text += ",";
        // Four outcomes for three branches: half of the entries are raw text, which may itself
        // hold commas or brackets. The small range runs past both ends of a catalogue of at most
        // 12 pieces, and the full range gives numbers too wide for 32 bits.
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                text += std::to_string(in.ConsumeIntegralInRange<std::int64_t>(-5, 40));
                break;
            case 1:
                text += std::to_string(in.ConsumeIntegral<std::int64_t>());
                break;
            default:
                text += in.ConsumeRandomLengthString(8);
        }
    }
    return text + (in.ConsumeBool() ? "]" : "");
}

// Each key draws its own case, so one store can mix missing keys with values of the wrong kind.
// Case 0 writes nothing and leaves the key missing.
void Fill(FuzzedDataProvider& in, rt::KeyValueStore& store) {
    for (const char* key : kKeys) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0:
                break;
            case 1:
                store.SetInt(key, in.ConsumeIntegral<std::int32_t>());
                break;
            case 2:
                store.SetFloat(key, in.ConsumeFloatingPoint<float>());
                break;
            case 3:
                store.SetString(key, ListLike(in));
                break;
            default:
                store.SetString(key, in.ConsumeRandomLengthString(24));
        }
    }
}

// Traps in every build, where an assert would vanish under NDEBUG.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Indices must be unique as well as in range: insert reports false for a repeat. The sign is
// tested before the cast, since a negative index would turn into a huge unsigned one.
void CheckList(const std::vector<std::int32_t>& list, std::size_t catalogue) {
    std::set<std::int32_t> seen;
    for (std::int32_t idx : list) {
        Check(idx >= 0 && static_cast<std::size_t>(idx) < catalogue);
        Check(seen.insert(idx).second);
    }
}

// Holds after loading and again after each step of play, so a stored value out of range has to be
// put right while loading, not at its first use.
void CheckInPlay(const UserDataModel& data) {
    CheckList(data.unlockFurnitureList, ApplicationModel::furnitureList.size());
    CheckList(data.unlockNewFurnitureList, ApplicationModel::furnitureList.size());
    CheckList(data.unlockCarSkinList, ApplicationModel::CarSkinNameList.size());
    Check(data.keyCount >= 0 && data.keyCount <= 3);
}

// Vectors compare element by element, so the order of the unlocked entries has to survive the
// reload too.
bool SameProgress(const UserDataModel& a, const UserDataModel& b) {
    return a.unlockFurnitureList == b.unlockFurnitureList &&
           a.unlockNewFurnitureList == b.unlockNewFurnitureList &&
           a.unlockCarSkinList == b.unlockCarSkinList && a.moneyCount == b.moneyCount &&
           a.normalPassLevel == b.normalPassLevel && a.bonusPassLevel == b.bonusPassLevel &&
           a.keyCount == b.keyCount && a.currentCarSkinIdx == b.currentCarSkinIdx &&
           a.currentCarSkinSchedule == b.currentCarSkinSchedule &&
           a.carSkinScheduleIncreaseIdx == b.carSkinScheduleIncreaseIdx &&
           a.currentWillUnlockCarSkinIdx == b.currentWillUnlockCarSkinIdx &&
           a.userUnlockFurnitureTimeInFurnitruePage == b.userUnlockFurnitureTimeInFurnitruePage &&
           a.openedSurpriseGiftBox == b.openedSurpriseGiftBox && a.lastPassLevelType == b.lastPassLevelType;
}

// One row of four cells, with the marker in the first to tell the levels apart: 1 to 3 for the
// normal ones, 101 and 102 for the bonus ones.
LevelDataModel Level(std::int32_t marker) {
    LevelDataModel level;
    level.arrange2DList = {{marker, 0, 0, -1}};
    return level;
}

// One step of play the way the game calls the model.
void Play(FuzzedDataProvider& in) {
    // One draw picks the operation, and some cases draw their argument after it, so the same input
    // replays the same sequence of play.
    switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: {
            const LevelDataModel* level = ApplicationModel::GetNextLevel();
            Check(level != nullptr && level->lvId >= 1);
            break;
        }
        case 1:
            ApplicationModel::IncreaseStepNormalPassLevel();
            Check(ApplicationModel::userData->NormalPassLevel() >= 1);
            break;
        case 2:
            ApplicationModel::IncreaseStopOneBounsPassLevel();
            Check(ApplicationModel::userData->BonusPassLevel() >= 1);
            break;
        case 3: {
            const std::int32_t percent = ApplicationModel::GetCarSinScheduleIncressPercent();
            Check(percent >= 0 && percent <= 25);
            // The percentage just checked is the one applied, so the schedule grows by at most 25
            // in a step.
            ApplicationModel::ChangeCarSkinSchedule(percent);
            break;
        }
        case 4:
            // Reaches below zero and, as the catalogue has at most 12 pieces, always past its end;
            // CheckInPlay then shows whether a bad index got into a list.
            ApplicationModel::UnLockFurniture(in.ConsumeIntegralInRange<std::int32_t>(-2, 12));
            break;
        case 5:
            ApplicationModel::UnlockCarByCarIdx(in.ConsumeIntegralInRange<std::int32_t>(-2, 7));
            break;
        case 6:
            ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx();
            break;
        case 7:
            Check(!ApplicationModel::GetCurrentCar().empty());
            Check(ApplicationModel::GetUnlockFurnitureCostMoney() >= 150);
            break;
        case 8:
            // Can ask for more than the limit: with 3 keys held and 3 drawn it passes 6, and
            // CheckInPlay still wants at most 3 afterwards.
            ApplicationModel::userData->SetKeyCount(ApplicationModel::userData->KeyCount() +
                                                    in.ConsumeIntegralInRange(0, 3));
            break;
        default:
            // Any 32-bit amount, negative ones included; CheckInPlay sets no bound on money.
            ApplicationModel::userData->SetMoneyCount(in.ConsumeIntegral<std::int32_t>());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietLog();
    FuzzedDataProvider in(data, size);
    // The game reaches its store through the running application's platform.
    static rt::Application app{rt::Platform()};
    auto fresh = std::make_unique<rt::MemoryStore>();
    // Ownership moves to the platform on the next line, so the raw pointer is kept for Fill.
    rt::MemoryStore* store = fresh.get();
    app.GetPlatform().SetStore(std::move(fresh));
    // The application is static and outlives each run, so the model's state has to be cleared
    // here; the loop below only appends to the catalogue and needs it empty.
    ApplicationModel::ResetForTests();
    const std::size_t catalogue = in.ConsumeIntegralInRange<std::size_t>(4, 12);
    for (std::size_t i = 0; i < catalogue; ++i)
        ApplicationModel::furnitureList.push_back("Piece" + std::to_string(i));
    ApplicationModel::levelDataList = {Level(1), Level(2), Level(3)};
    ApplicationModel::bonusLevelDataList = {Level(101), Level(102)};
    // The store must be filled before the model is first asked for below, or the stored values
    // would not be there to decode.
    Fill(in, *store);

    ApplicationModel::userData = UserDataModel::Instance();
    CheckInPlay(*ApplicationModel::userData);
    // Ends because each step takes at least one byte for its choice of operation.
    while (in.remaining_bytes() > 0) {
        Play(in);
        CheckInPlay(*ApplicationModel::userData);
    }
    // Built after the last step, so a change that reached the model but not the store shows up as
    // a difference.
    const UserDataModel reloaded;
    Check(SameProgress(reloaded, *ApplicationModel::userData));

    ApplicationModel::ResetForTests();
    return 0;
}
