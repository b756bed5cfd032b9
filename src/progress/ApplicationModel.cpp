/*
 * Loads the level lists and the furniture catalogue at start-up, then answers from them and the
 * player's saved progress what to play, place, unlock or pay next. LoadOrInit has to succeed
 * before levels or furniture are asked for, as the lists are empty until then. The state is shared
 * by the whole program: progress goes through UserDataModel, the two switches through rt::Prefs.
 * Indices into the catalogue and skin list are what progress stores, so methods check them before
 * use.
 */
#include "progress/ApplicationModel.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "ads/StatisticsController.h"
#include "core/vocab/GameEventManager.h"
#include "progress/PieceTemplateCheck.h"
#include "progress/UserDataModel.h"
#include "runtime/Assets.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"
#include "runtime/Prefab.h"
#include "runtime/Random.h"

namespace {

const std::string kLevelAsset = "GameData/Level";
const std::string kBonusLevelAsset = "GameData/BonusLevel";
const std::string kFurnitureAsset = "GameData/Furniture";
const std::string kSoundKey = "isOpenSound";
const std::string kVibrationsKey = "isOpenVibrations";
const std::string kFurniturePrefabFolder = "Prefabs/Cubes/";
constexpr std::size_t kMinFurnitureCount = 4;
// A bonus level is due when the count of passed normal levels leaves 6 on division by 8: at 6, 14,
// 22 and so on.
constexpr std::int32_t kBonusAfterNormal = 6;
constexpr std::int32_t kBonusEvery = 8;
constexpr std::int32_t kFullSchedule = 100;

std::vector<LevelDataModel> ParseLevelFile(const std::string& text, const std::string& assetPath) {
    std::vector<LevelDataModel> levels = LevelDataModel::ParseList(text, assetPath);
    // An empty list is valid JSON but would make HandOut return null later, so it stops the
    // start-up instead.
    if (levels.empty()) throw std::runtime_error(assetPath + ": the file holds no levels");
    return levels;
}

std::vector<std::string> ParseFurnitureFile(const std::string& text) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Rethrown with the asset's name and the byte, so the message LoadOrInit reports points at
        // the file.
        throw std::runtime_error(kFurnitureAsset + ": invalid JSON at byte " + std::to_string(e.byte) + ": " +
                                 e.what());
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(kFurnitureAsset + ": invalid JSON: " + e.what());
    }
    if (!document.is_array()) throw std::runtime_error(kFurnitureAsset + ": expected a JSON array of names");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < document.size(); ++i) {
        // A bad entry is refused and not skipped: a name's position is the furniture index that
        // saved progress uses, and skipping would shift all names after it. Reordering the file
        // changes what saved indices mean for the same reason.
        if (!document[i].is_string() || document[i].get<std::string>().empty())
            throw std::runtime_error(kFurnitureAsset + ": entry " + std::to_string(i) +
                                     " is not a furniture name");
        names.push_back(document[i].get<std::string>());
    }
    if (names.size() < kMinFurnitureCount)
        throw std::runtime_error(kFurnitureAsset + ": the catalogue needs at least four names, found " +
                                 std::to_string(names.size()));
    return names;
}

// Every piece the catalogue names must be there and be a piece template, before the first board.
void CheckFurnitureTemplates(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        PieceTemplateCheck::Validate(rt::Assets::LoadPrefab(kFurniturePrefabFolder + name));
}

// Counters stop at the top of their range instead of wrapping round to a negative count.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    // Added in 64 bits, where two 32-bit values can't overflow. At 2147483647, adding 1 leaves the
    // count as it is.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t NextPassCount(std::int32_t passed) {
    // A negative count is treated as none passed, matching HandOut, which gives the first level
    // for it.
    return passed < 0 ? 1 : SaturatingAdd(passed, 1);
}

bool Contains(const std::vector<std::int32_t>& list, std::int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsSkinIndex(std::int32_t idx) {
    return idx >= 0 && static_cast<std::size_t>(idx) < ApplicationModel::CarSkinNameList.size();
}

EventAttributes CoinAttributes(std::int32_t coinNum, const std::string& productType,
                               const std::optional<std::string>& origin) {
    EventAttributes attrs{{"coin_num", std::int64_t{coinNum}}, {"product_type", productType}};
    // Without an origin the attribute is left out altogether, not sent empty.
    if (origin) attrs.emplace_back("origin", *origin);
    return attrs;
}

void SendEvent(const std::string& name, EventAttributes attrs) {
    // With no controller the event is dropped without notice.
    if (StatisticsController::Instance) StatisticsController::Instance->LogEvent(name, attrs);
}

}  // namespace

// ---- Start-up ----

rt::Routine ApplicationModel::LoadOrInit(std::function<void()> callBack) {
    // Runs over several frames. The callback is called after all steps have succeeded; on a
    // failure the routine ends early without calling it, and LoadError() tells why.
    loadError.clear();
    std::shared_ptr<rt::TextLoadOperation> levelLoad;
    try {
        levelLoad = rt::Assets::LoadTextAsync(kLevelAsset);
        if (!levelLoad) throw std::runtime_error(kLevelAsset + ": the load could not be started");
    } catch (const std::exception& e) {
        FailLoad(e.what());
        co_return;
    }
    while (!levelLoad->isDone) co_await rt::NextFrame();
    if (levelLoad->failed) {
        FailLoad(levelLoad->error.empty() ? kLevelAsset + ": the file could not be loaded"
                                          : levelLoad->error);
        co_return;
    }

    rt::Log::SetEnabled(false);
    showSurpriseGiftPassLevelCnt = 6;
    showSurpriseGiftLastPassLevelCnt = 4;
    try {
        // HandOut renews its untouched copies when their number differs from the list's. A reload
        // with equally many levels would go unnoticed, so they are cleared here.
        levelOriginals.clear();
        bonusLevelOriginals.clear();
        levelDataList = ParseLevelFile(levelLoad->text, kLevelAsset);
        bonusLevelDataList = ParseLevelFile(rt::Assets::LoadText(kBonusLevelAsset), kBonusLevelAsset);
    } catch (const std::exception& e) {
        FailLoad(e.what());
        co_return;
    }
    // Gives up the frame between the heavy steps, so parsing the levels and checking the furniture
    // don't fall into one.
    co_await rt::NextFrame();

    try {
        furnitureList = ParseFurnitureFile(rt::Assets::LoadText(kFurnitureAsset));
        CheckFurnitureTemplates(furnitureList);
    } catch (const std::exception& e) {
        FailLoad(e.what());
        co_return;
    }
    userData = UserDataModel::Instance();
    isOpenVibrations = ReadSetting(kVibrationsKey);
    isOpenSound = ReadSetting(kSoundKey);
    co_await rt::NextFrame();

    if (callBack) callBack();
}

const std::string& ApplicationModel::LoadError() {
    return loadError;
}

void ApplicationModel::FailLoad(const std::string& message) {
    loadError = "Start-up stopped: " + message;
    rt::Log::Error(loadError);
}

void ApplicationModel::ResetForTests() {
    levelDataList.clear();
    bonusLevelDataList.clear();
    furnitureList.clear();
    // The instance is reset first and the pointer cleared with it, so the next Progress() call
    // fetches the new one. Level pointers handed out earlier are invalid after this reset.
    UserDataModel::ResetInstance();
    userData = nullptr;
    showSurpriseGiftLastPassLevelCnt = 0;
    showSurpriseGiftPassLevelCnt = 0;
    isOpenVibrations = false;
    isOpenSound = false;
    lastInstanceFurnitureListIndex = 0;
    loadError.clear();
    handedOutCopies.clear();
    levelOriginals.clear();
    bonusLevelOriginals.clear();
}

UserDataModel& ApplicationModel::Progress() {
    // Fetched on first use, so progress can be read before LoadOrInit has run.
    if (!userData) userData = UserDataModel::Instance();
    return *userData;
}

// ---- Settings ----

bool ApplicationModel::ReadSetting(const std::string& key) {
    // A setting not yet saved counts as on. Just the exact text "True" means on, so the setters
    // must write that same spelling.
    return rt::Prefs::Store().GetString(key, "True") == "True";
}

void ApplicationModel::SetIsOpenVibrations(bool v) {
    isOpenVibrations = v;
    rt::Prefs::Store().SetString(kVibrationsKey, v ? "True" : "False");
}

void ApplicationModel::SetIsOpenSound(bool v) {
    isOpenSound = v;
    rt::Prefs::Store().SetString(kSoundKey, v ? "True" : "False");
}

// ---- Level sequence ----

LevelDataModel* ApplicationModel::GetNextLevel() {
    UserDataModel& data = Progress();
    // A normal level follows a bonus without looking at the count. Passing a bonus doesn't raise
    // the normal count, so at 6 the test below would otherwise choose a bonus again and again.
    if (data.LastPassLevelType() != LEVELTYPE::NORMAL) return GetNormalNextLevel();
    if (data.NormalPassLevel() % kBonusEvery == kBonusAfterNormal) return GetBonus();
    return GetNormalNextLevel();
}

LevelDataModel* ApplicationModel::GetNormalNextLevel() {
    return HandOut(levelDataList, levelOriginals, Progress().NormalPassLevel(), LEVELTYPE::NORMAL);
}

LevelDataModel* ApplicationModel::GetBonus() {
    return HandOut(bonusLevelDataList, bonusLevelOriginals, Progress().BonusPassLevel(), LEVELTYPE::BONUS);
}

// Within the list the stored definition itself; past its end a fresh copy from the second half
// of the list, cycling, so a long-time player never runs out of levels.
namespace {
constexpr std::size_t kKeptCopies = 4;
}  // namespace

// Gives the level after `passed` passed ones, or null for an empty list. A pointer into the list
// stays good until the list is replaced or cleared. A repeated level is a new copy on each call,
// and its pointer lasts until the fourth later copy is made, counting normal and bonus levels
// together.
LevelDataModel* ApplicationModel::HandOut(std::vector<LevelDataModel>& list,
                                          std::vector<LevelDataModel>& originals, std::int32_t passed,
                                          LEVELTYPE type) {
    if (list.empty()) return nullptr;
    // Taken before the level is handed out for the first time, so repeats start from clean
    // definitions even if a stored level is changed while in play.
    if (originals.size() != list.size()) originals = list;
    const std::size_t index = passed < 0 ? 0 : static_cast<std::size_t>(passed);
    LevelDataModel* level = nullptr;
    if (index < list.size()) {
        level = &list[index];
    } else {
        const std::size_t firstRepeated = list.size() / 2;
        const std::size_t repeatedCount = list.size() - firstRepeated;
        // With 10 levels the second half is 5 to 9: 10 passed gives index 5, and 17 passed gives 5
        // + 7 % 5 = 7. A list of one level has firstRepeated 0 and repeatedCount 1, so the divisor
        // is never zero.
        handedOutCopies.push_back(originals[firstRepeated + (index - list.size()) % repeatedCount]);
        level = &handedOutCopies.back();
        // Only the level in play uses its copy; older copies can go (a deque keeps the rest valid).
        while (handedOutCopies.size() > kKeptCopies) handedOutCopies.pop_front();
    }
    level->type = type;
    // The number keeps counting past the end of the list: the repeat after 17 passed levels is
    // level 18, not 8.
    level->lvId =
        static_cast<std::int32_t>(std::min<std::size_t>(index + 1, std::numeric_limits<std::int32_t>::max()));
    return level;
}

void ApplicationModel::IncreaseStepNormalPassLevel() {
    UserDataModel& data = Progress();
    data.SetNormalPassLevel(NextPassCount(data.NormalPassLevel()));
}

void ApplicationModel::IncreaseStopOneBounsPassLevel() {
    UserDataModel& data = Progress();
    data.SetBonusPassLevel(NextPassCount(data.BonusPassLevel()));
}

// ---- Furniture ----

// The template is loaded before the queue is touched, so a missing prefab costs no progress.
const rt::Prefab* ApplicationModel::GetFurniture(bool& isNewUnlock) {
    // Newly unlocked pieces waiting in the queue come first; once it is empty, the owned pieces
    // are given in turn. isNewUnlock is written just for a queued piece, so the caller must set it
    // to false beforehand.
    UserDataModel& data = Progress();
    auto& fresh = data.UnlockNewFurnitureList();
    auto& owned = data.UnlockFurnitureList();
    const bool fromQueue = !fresh.empty();
    // The position may be past the end after the last owned piece was given. With four owned
    // pieces it runs 0, 1, 2, 3 and then starts again.
    if (!fromQueue && (lastInstanceFurnitureListIndex < 0 ||
                       static_cast<std::size_t>(lastInstanceFurnitureListIndex) >= owned.size()))
        lastInstanceFurnitureListIndex = 0;
    // Stays 0, the catalogue's first piece, when nothing is queued or owned.
    std::int32_t furnitureIdx = 0;
    if (fromQueue)
        furnitureIdx = fresh.front();
    else if (!owned.empty())
        furnitureIdx = owned[static_cast<std::size_t>(lastInstanceFurnitureListIndex)];
    if (furnitureIdx < 0 || static_cast<std::size_t>(furnitureIdx) >= furnitureList.size())
        throw rt::AssetError("furniture index " + std::to_string(furnitureIdx) + " is not in the catalogue " +
                             kFurnitureAsset);
    const rt::Prefab& prefab = rt::Assets::LoadPrefab(kFurniturePrefabFolder + furnitureList[furnitureIdx]);

    if (fromQueue) {
        fresh.erase(fresh.begin());
        isNewUnlock = true;
        // The increment below makes this 1, so the round through the owned pieces resumes at their
        // second entry.
        lastInstanceFurnitureListIndex = 0;
        data.SetUnlockNewFurnitureList(fresh);
    }
    ++lastInstanceFurnitureListIndex;
    return &prefab;
}

std::int32_t ApplicationModel::GetUnlockFurnitureCostMoney() {
    const std::int32_t t = Progress().UserUnlockFurnitureTimeInFurnitruePage();
    // Also keeps the division below from meeting zero.
    if (t < 1) return 150;
    // The price stops rising at 20 unlocks. One unlock gives 5 + 170 = 175, two give 3.75 + 195,
    // cut to 198, and 20 or more give 2.625 + 2355, cut to 2357.
    const std::int32_t m = std::min(t, 20);
    const std::int32_t n = m + 1;
    const float price =
        (static_cast<float>(n) * 2.5f) / static_cast<float>(m) + static_cast<float>(5 * n * n + 150);
    return static_cast<std::int32_t>(price);
}

void ApplicationModel::UnLockFurniture(std::int32_t furnitureIdx) {
    UserDataModel& data = Progress();
    auto& owned = data.UnlockFurnitureList();
    // An unknown or already owned piece changes nothing and sends no event.
    if (furnitureIdx < 0 || static_cast<std::size_t>(furnitureIdx) >= furnitureList.size() ||
        Contains(owned, furnitureIdx))
        return;
    // Lives to the end of the function, so the saves of both lists fall within one batch.
    const rt::StoreBatch unlock(rt::Prefs::Store());
    owned.push_back(furnitureIdx);
    data.SetUnlockFurnitureList(owned);
    auto& fresh = data.UnlockNewFurnitureList();
    // Queued once at most, so a piece isn't presented as new twice.
    if (!Contains(fresh, furnitureIdx)) {
        fresh.push_back(furnitureIdx);
        data.SetUnlockNewFurnitureList(fresh);
    }
    // Sent last, so listeners already find the piece in both lists.
    GameEventManager::SendOnFurnitureUnLockEvent(furnitureIdx);
}

// ---- Truck skins ----

std::string ApplicationModel::GetCurrentCar() {
    const std::int32_t idx = Progress().CurrentCarSkinIdx();
    // A saved index outside the list falls back to the first skin.
    return CarSkinNameList[IsSkinIndex(idx) ? static_cast<std::size_t>(idx) : 0];
}

std::int32_t ApplicationModel::GetCarSinScheduleIncressPercent() {
    const UserDataModel& data = Progress();
    // A negative index uses the first step, and one past the end uses the last.
    const std::size_t idx = static_cast<std::size_t>(std::max(data.CarSkinScheduleIncreaseIdx(), 0));
    const std::int32_t step = idx < CarSkinScheduleIncreaseList.size() ? CarSkinScheduleIncreaseList[idx]
                                                                       : CarSkinScheduleIncreaseList.back();
    // Cuts the step to what is left: at 80 with a step of 30 it returns 20, and at 100 or more it
    // returns 0. Comparing with 100 - step instead of adding avoids overflow, as a saved schedule
    // can be as high as the integer range allows.
    if (data.CurrentCarSkinSchedule() > kFullSchedule - step)
        return std::max(kFullSchedule - data.CurrentCarSkinSchedule(), 0);
    return step;
}

void ApplicationModel::ChangeCarSkinSchedule(std::int32_t percent) {
    UserDataModel& data = Progress();
    // Doesn't stop at 100 itself; a schedule below 100 raised by the step from
    // GetCarSinScheduleIncressPercent ends at 100 at most.
    data.SetCurrentCarSkinSchedule(SaturatingAdd(data.CurrentCarSkinSchedule(), percent));
}

void ApplicationModel::ChangeCarSKinScheduleIncreaseIdx() {
    UserDataModel& data = Progress();
    // The index stays on the last step once it gets there.
    if (data.CarSkinScheduleIncreaseIdx() < static_cast<std::int32_t>(CarSkinScheduleIncreaseList.size()) - 1)
        data.SetCarSkinScheduleIncreaseIdx(data.CarSkinScheduleIncreaseIdx() + 1);
}

std::int32_t ApplicationModel::GetUnObtainCarSkin() {
    const auto& owned = Progress().UnlockCarSkinList();
    // Finds the lowest missing index; -1 means that all skins are owned.
    for (std::size_t i = 0; i < CarSkinNameList.size(); ++i)
        if (!Contains(owned, static_cast<std::int32_t>(i))) return static_cast<std::int32_t>(i);
    return -1;
}

void ApplicationModel::UnlockCarByCarIdx(std::int32_t carIndex) {
    UserDataModel& data = Progress();
    auto& owned = data.UnlockCarSkinList();
    const rt::StoreBatch unlock(rt::Prefs::Store());
    // Nothing to unlock, so the skin in use is kept and the target moves to the lowest missing
    // skin.
    if (!IsSkinIndex(carIndex) || Contains(owned, carIndex)) {
        data.SetCurrentWillUnlockCarSkinIdx(GetUnObtainCarSkin());
        return;
    }
    owned.push_back(carIndex);
    data.SetUnlockCarSkinList(owned);
    // A new skin is put to use at once. The next target isn't chosen on this path;
    // ChangeCurrentWillUnlockCarSkinIdx does that.
    data.SetCurrentCarSkinIdx(carIndex);
}

// The highest missing skin is kept back while any other one is left.
void ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx() {
    UserDataModel& data = Progress();
    const rt::StoreBatch nextSkin(rt::Prefs::Store());
    // The schedule starts over and the step moves on even when no skin is left to choose.
    data.SetCurrentCarSkinSchedule(0);
    ChangeCarSKinScheduleIncreaseIdx();
    std::vector<std::int32_t> candidates;
    for (std::size_t i = 0; i < CarSkinNameList.size(); ++i)
        if (!Contains(data.UnlockCarSkinList(), static_cast<std::int32_t>(i)))
            candidates.push_back(static_cast<std::int32_t>(i));
    std::int32_t next = -1;
    if (candidates.size() == 1)
        next = candidates.front();
    else if (candidates.size() > 1)
        next = candidates[static_cast<std::size_t>(
            rt::Random::Range(0, static_cast<int>(candidates.size()) - 1))];
    data.SetCurrentWillUnlockCarSkinIdx(next);
}

// ---- Coin reports ----

void ApplicationModel::LogObtainCoin(std::int32_t coinNum, const std::string& productType,
                                     const std::optional<std::string>& origin) {
    // Reports the amount as given; the player's coins aren't changed here.
    SendEvent("obtain_coin", CoinAttributes(coinNum, productType, origin));
}

void ApplicationModel::LogConsumeCoin(std::int32_t coinNum, const std::string& productType,
                                      const std::optional<std::string>& origin) {
    SendEvent("consume_coin", CoinAttributes(coinNum, productType, origin));
}
