#include "progress/UserDataModel.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "progress/ApplicationModel.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"

namespace {

const std::string kUnlockFurnitureList = "userUnlockFurnitureList";
const std::string kUnlockNewFurnitureList = "userUnlockNewFurnitureList";
const std::string kUnlockCarSkinList = "userUnlockCarSkinList";
const std::string kNormalPassLevel = "userNormalPassLevel";
const std::string kBonusPassLevel = "userBonusPassLevel";
const std::string kKeyCount = "userKeyCount";
const std::string kCurrentCarSkinIdx = "userCurrentCarSkinIdx";
const std::string kCurrentCarSkinSchedule = "userCurrentCarSkinSchedule";
const std::string kCarSkinScheduleIncreaseIdx = "userCarSkinScheduleIncreaseIdx";
const std::string kCurrentWillUnlockCarSkinIdx = "userCurrentWillUnlockCarSkinIdx";
const std::string kMoneyCount = "userMoneyCount";
const std::string kUserUnlockFurnitureTimeInFurnitruePage = "userUnlockFurnitureTimeInFurnitruePage";
const std::string kLastPassLevelType = "userLastPassLevelType";
const std::string kOpenedSurpriseGiftBox = "userOpenedSurpriseGiftBox";

constexpr std::int32_t kMaxKeyCount = 3;

std::unique_ptr<UserDataModel>& InstanceSlot() {
    static std::unique_ptr<UserDataModel> instance;
    return instance;
}

rt::KeyValueStore& Store() {
    return rt::Prefs::Store();
}

std::string ToJsonText(const std::vector<std::int32_t>& list) {
    return nlohmann::json(list).dump();
}

std::optional<std::vector<std::int32_t>> ParseIntList(const std::string& text) {
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array()) return std::nullopt;
    std::vector<std::int32_t> list;
    list.reserve(parsed.size());
    for (const auto& v : parsed) {
        if (!v.is_number_integer()) return std::nullopt;
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                   : v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                         v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        list.push_back(v.get<std::int32_t>());
    }
    return list;
}

// Keeps the first occurrence of each index that is not negative and, when the catalogue size is
// known (above 0), below it.
std::vector<std::int32_t> ValidEntries(const std::vector<std::int32_t>& list, std::size_t catalogueSize) {
    std::vector<std::int32_t> kept;
    for (std::int32_t idx : list) {
        const bool inRange =
            idx >= 0 && (catalogueSize == 0 || static_cast<std::size_t>(idx) < catalogueSize);
        if (inRange && std::find(kept.begin(), kept.end(), idx) == kept.end()) kept.push_back(idx);
    }
    return kept;
}

// A damaged list must not stop start-up: it falls back to its default, or loses only its bad
// entries, and the store is rewritten to match.
std::vector<std::int32_t> LoadList(const std::string& key, const std::string& defaultText,
                                   std::size_t catalogueSize) {
    const std::string text = Store().GetString(key, defaultText);
    std::optional<std::vector<std::int32_t>> list = ParseIntList(text);
    if (!list) {
        rt::Log::Error("Saved progress: \"" + key + "\" held \"" + text +
                       "\", which is not a JSON array of integers; it was reset to " + defaultText);
        Store().SetString(key, defaultText);
        return *ParseIntList(defaultText);
    }
    std::vector<std::int32_t> kept = ValidEntries(*list, catalogueSize);
    if (kept.size() != list->size()) {
        rt::Log::Error("Saved progress: \"" + key + "\" held duplicate or unknown indices in " + text +
                       "; kept " + ToJsonText(kept));
        Store().SetString(key, ToJsonText(kept));
    }
    return kept;
}

}  // namespace

UserDataModel* UserDataModel::Instance() {
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<UserDataModel>();
    return slot.get();
}

void UserDataModel::ResetInstance() {
    auto& slot = InstanceSlot();
    if (ApplicationModel::userData == slot.get()) ApplicationModel::userData = nullptr;
    slot.reset();
}

UserDataModel::UserDataModel() {
    Init();
}

void UserDataModel::Init() {
    const std::size_t furnitureCount = ApplicationModel::furnitureList.size();
    const std::size_t skinCount = ApplicationModel::CarSkinNameList.size();
    unlockFurnitureList = LoadList(kUnlockFurnitureList, "[0,1,2,3]", furnitureCount);
    unlockNewFurnitureList = LoadList(kUnlockNewFurnitureList, "[]", furnitureCount);
    unlockCarSkinList = LoadList(kUnlockCarSkinList, "[0]", skinCount);
    normalPassLevel = Store().GetInt(kNormalPassLevel, -1);
    bonusPassLevel = Store().GetInt(kBonusPassLevel, -1);
    keyCount = Store().GetInt(kKeyCount, 0);
    currentCarSkinIdx = Store().GetInt(kCurrentCarSkinIdx, 0);
    currentCarSkinSchedule = Store().GetInt(kCurrentCarSkinSchedule, 0);
    carSkinScheduleIncreaseIdx = Store().GetInt(kCarSkinScheduleIncreaseIdx, 0);
    currentWillUnlockCarSkinIdx = Store().GetInt(kCurrentWillUnlockCarSkinIdx, 1);
    moneyCount = Store().GetInt(kMoneyCount, 0);
    userUnlockFurnitureTimeInFurnitruePage = Store().GetInt(kUserUnlockFurnitureTimeInFurnitruePage, 0);
    lastPassLevelType = Store().GetInt(kLastPassLevelType, 0) == 0 ? LEVELTYPE::NORMAL : LEVELTYPE::BONUS;
    if (Store().HasKey(kOpenedSurpriseGiftBox)) openedSurpriseGiftBox = true;
}

void UserDataModel::SetUnlockFurnitureList(const std::vector<std::int32_t>& v) {
    unlockFurnitureList = v;
    Store().SetString(kUnlockFurnitureList, ToJsonText(unlockFurnitureList));
}

void UserDataModel::SetUnlockNewFurnitureList(const std::vector<std::int32_t>& v) {
    unlockNewFurnitureList = v;
    Store().SetString(kUnlockNewFurnitureList, ToJsonText(unlockNewFurnitureList));
}

void UserDataModel::SetUnlockCarSkinList(const std::vector<std::int32_t>& v) {
    unlockCarSkinList = v;
    Store().SetString(kUnlockCarSkinList, ToJsonText(unlockCarSkinList));
}

void UserDataModel::SetMoneyCount(std::int32_t v) {
    moneyCount = std::max(v, 0);
    Store().SetInt(kMoneyCount, moneyCount);
}

void UserDataModel::SetNormalPassLevel(std::int32_t v) {
    normalPassLevel = v;
    Store().SetInt(kNormalPassLevel, normalPassLevel);
}

void UserDataModel::SetBonusPassLevel(std::int32_t v) {
    bonusPassLevel = v;
    Store().SetInt(kBonusPassLevel, bonusPassLevel);
}

void UserDataModel::SetKeyCount(std::int32_t v) {
    keyCount = std::clamp(v, 0, kMaxKeyCount);
    Store().SetInt(kKeyCount, keyCount);
}

void UserDataModel::SetCurrentCarSkinIdx(std::int32_t v) {
    currentCarSkinIdx = v;
    Store().SetInt(kCurrentCarSkinIdx, currentCarSkinIdx);
}

void UserDataModel::SetCurrentCarSkinSchedule(std::int32_t v) {
    currentCarSkinSchedule = v;
    Store().SetInt(kCurrentCarSkinSchedule, currentCarSkinSchedule);
}

void UserDataModel::SetCarSkinScheduleIncreaseIdx(std::int32_t v) {
    carSkinScheduleIncreaseIdx = v;
    Store().SetInt(kCarSkinScheduleIncreaseIdx, carSkinScheduleIncreaseIdx);
}

void UserDataModel::SetCurrentWillUnlockCarSkinIdx(std::int32_t v) {
    currentWillUnlockCarSkinIdx = v;
    Store().SetInt(kCurrentWillUnlockCarSkinIdx, currentWillUnlockCarSkinIdx);
}

void UserDataModel::SetUserUnlockFurnitureTimeInFurnitruePage(std::int32_t v) {
    userUnlockFurnitureTimeInFurnitruePage = v;
    Store().SetInt(kUserUnlockFurnitureTimeInFurnitruePage, userUnlockFurnitureTimeInFurnitruePage);
}

void UserDataModel::SetOpenedSurpriseGiftBox(bool v) {
    openedSurpriseGiftBox = v;
    Store().SetString(kOpenedSurpriseGiftBox, v ? "True" : "False");
}

void UserDataModel::SetLastPassLevelType(LEVELTYPE v) {
    lastPassLevelType = v;
    Store().SetInt(kLastPassLevelType, static_cast<std::int32_t>(v));
}
