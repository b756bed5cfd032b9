/*
 * Holds the player's progress in memory and writes it through to the key-value store. Instance
 * creates the single object on first use, and its constructor runs Init, which reads the saved
 * values, replaces unusable ones and repairs damaged lists. After that the setters change a field
 * and store it at once, with no separate save step. Init measures the lists against
 * ApplicationModel's furniture and skin lists, so the furniture catalogue has to be filled before
 * the first call of Instance.
 */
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

// These strings are the names under which existing saves hold their values. Changing one, even to
// correct its spelling, makes the saved value unreachable and the default is read in its place.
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

// A function-local static is built on the first call, so the slot is ready whichever caller comes
// first.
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

// Used in log messages only. The last line assumes that a value which is neither text nor float is
// a 32-bit integer; std::get would throw for another kind.
std::string Shown(const rt::StoreValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return "the text \"" + *text + "\"";
    if (const auto* number = std::get_if<float>(&value)) return "the number " + std::to_string(*number);
    return "the number " + std::to_string(std::get<std::int32_t>(value));
}

// A whole number stored as another kind reads as its default, and says so by key.
std::int32_t ReadInt(const std::string& key, std::int32_t defaultValue) {
    const std::optional<rt::StoreValue> stored = Store().Get(key);
    if (!stored) return defaultValue;
    if (const auto* value = std::get_if<std::int32_t>(&*stored)) return *value;
    rt::Log::Error("Saved progress: \"" + key + "\" held " + Shown(*stored) +
                   ", not a 32-bit whole number; it reads as " + std::to_string(defaultValue));
    // The store is not rewritten here: the odd value stays, and is logged at each load, until a
    // setter writes the key.
    return defaultValue;
}

// As with ReadInt, a value of the wrong kind is logged and left in the store. The default returned
// for it parses without bad entries, so LoadList does not rewrite the key either.
std::string ReadListText(const std::string& key, const std::string& defaultText) {
    const std::optional<rt::StoreValue> stored = Store().Get(key);
    if (!stored) return defaultText;
    if (const auto* text = std::get_if<std::string>(&*stored)) return *text;
    rt::Log::Error("Saved progress: \"" + key + "\" held " + Shown(*stored) + ", not a list; it reads as " +
                   defaultText);
    return defaultText;
}

// The JSON parser gives non-negative integers the unsigned kind, and these are compared at full
// width so that 4294967296 is refused instead of being cut down to 0. Numbers written with a
// fraction, such as 1.0, are refused as well.
bool IsIndex(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
    return v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
           v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
}

// A stored list split into what the game plays with, the indices a later version of the game
// knows (beyond the catalogue: kept in the save, ignored in play) and how many entries were bad.
struct StoredList {
    std::vector<std::int32_t> inPlay;
    std::vector<std::int32_t> later;
    std::vector<std::int32_t> kept;  // in play and later, in stored order
    std::size_t bad = 0;
};

// Returns nullopt for invalid JSON or anything but an array. With a catalogue of 6, "[0,2,2,9,-1]"
// gives inPlay 0,2, later 9, kept 0,2,9 and bad 2, one for the repeat and one for the negative.
std::optional<StoredList> ParseList(const std::string& text, std::size_t catalogueSize) {
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array()) return std::nullopt;
    StoredList list;
    for (const auto& entry : parsed) {
        if (!IsIndex(entry)) {
            ++list.bad;
            continue;
        }
        const auto idx = entry.get<std::int32_t>();
        // Searching `kept` rather than `inPlay` also finds repeats among the later indices. The
        // first occurrence stays and keeps its place.
        if (std::find(list.kept.begin(), list.kept.end(), idx) != list.kept.end()) {
            ++list.bad;
            continue;
        }
        list.kept.push_back(idx);
        // A catalogue size of 0 means there is nothing to compare with, so each valid index counts
        // as in play.
        const bool known = catalogueSize == 0 || static_cast<std::size_t>(idx) < catalogueSize;
        (known ? list.inPlay : list.later).push_back(idx);
    }
    return list;
}

// A damaged list must not stop start-up: a text that is no list falls back to the default; a
// list loses only its bad entries (not whole numbers, negative, repeated), and the store is
// rewritten to match.
std::vector<std::int32_t> LoadList(const std::string& key, const std::string& defaultText,
                                   std::size_t catalogueSize, std::vector<std::int32_t>& later) {
    const std::string text = ReadListText(key, defaultText);
    std::optional<StoredList> list = ParseList(text, catalogueSize);
    if (!list) {
        rt::Log::Error("Saved progress: \"" + key + "\" held \"" + text +
                       "\", which is not a JSON array of integers; it was reset to " + defaultText);
        Store().SetString(key, defaultText);
        // The default goes through the same split, so its indices are also divided by the
        // catalogue size, and `list` holds a value again before it is used below.
        list = ParseList(defaultText, catalogueSize);
    } else if (list->bad > 0) {
        rt::Log::Error("Saved progress: \"" + key + "\" held bad or repeated entries in " + text + "; kept " +
                       ToJsonText(list->kept));
        // Writes `kept`, not `inPlay`, so that a repair does not delete the indices beyond the
        // catalogue.
        Store().SetString(key, ToJsonText(list->kept));
    }
    // The caller must hold on to these: the list setters append them to what they write, and
    // without them the next save would drop them.
    later = std::move(list->later);
    return std::move(list->inPlay);
}

// Keys beyond what a turn of the game can hold are damage: they read as the nearest count.
std::int32_t LoadKeyCount() {
    const std::int32_t stored = ReadInt(kKeyCount, 0);
    // A stored 7 reads as 3 and a stored -2 as 0. Only the value in memory is corrected here; the
    // store follows at the next SetKeyCount.
    const std::int32_t count = std::clamp(stored, 0, kMaxKeyCount);
    if (count != stored)
        rt::Log::Error("Saved progress: \"" + kKeyCount + "\" held " + std::to_string(stored) +
                       " keys; it reads as " + std::to_string(count));
    return count;
}

// The later indices go to the end, so a save can change the order: a stored [0,9,1] with a
// catalogue of 6 is written back as [0,1,9].
std::vector<std::int32_t> WithLater(const std::vector<std::int32_t>& inPlay,
                                    const std::vector<std::int32_t>& later) {
    std::vector<std::int32_t> all = inPlay;
    all.insert(all.end(), later.begin(), later.end());
    return all;
}

}  // namespace

// The pointer stays valid until ResetInstance; do not keep it beyond that call.
UserDataModel* UserDataModel::Instance() {
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<UserDataModel>();
    return slot.get();
}

void UserDataModel::ResetInstance() {
    auto& slot = InstanceSlot();
    // ApplicationModel may hold the same pointer, so it is cleared before the object is destroyed
    // and cannot dangle. A pointer to some other object is left alone.
    if (ApplicationModel::userData == slot.get()) ApplicationModel::userData = nullptr;
    slot.reset();
}

UserDataModel::UserDataModel() {
    Init();
}

void UserDataModel::Init() {
    // Repairs of damaged lists go to the store as one transaction.
    const rt::StoreBatch repairs(Store());
    // Taken at this moment and not updated later: if the catalogue is still empty, the count is 0
    // and ParseList puts all valid furniture indices in play.
    const std::size_t furnitureCount = ApplicationModel::furnitureList.size();
    const std::size_t skinCount = ApplicationModel::CarSkinNameList.size();
    // The defaults are what a new player starts with: furniture 0 to 3, nothing newly unlocked and
    // skin 0. Each call also fills the matching list of later indices that the setters rely on.
    unlockFurnitureList = LoadList(kUnlockFurnitureList, "[0,1,2,3]", furnitureCount, laterFurniture_);
    unlockNewFurnitureList = LoadList(kUnlockNewFurnitureList, "[]", furnitureCount, laterNewFurniture_);
    unlockCarSkinList = LoadList(kUnlockCarSkinList, "[0]", skinCount, laterCarSkins_);
    normalPassLevel = ReadInt(kNormalPassLevel, -1);
    bonusPassLevel = ReadInt(kBonusPassLevel, -1);
    keyCount = LoadKeyCount();
    currentCarSkinIdx = ReadInt(kCurrentCarSkinIdx, 0);
    currentCarSkinSchedule = ReadInt(kCurrentCarSkinSchedule, 0);
    carSkinScheduleIncreaseIdx = ReadInt(kCarSkinScheduleIncreaseIdx, 0);
    // The default is 1 because skin 0 is already in the default skin list.
    currentWillUnlockCarSkinIdx = ReadInt(kCurrentWillUnlockCarSkinIdx, 1);
    moneyCount = ReadInt(kMoneyCount, 0);
    userUnlockFurnitureTimeInFurnitruePage = ReadInt(kUserUnlockFurnitureTimeInFurnitruePage, 0);
    // Any stored number other than 0 reads as BONUS.
    lastPassLevelType = ReadInt(kLastPassLevelType, 0) == 0 ? LEVELTYPE::NORMAL : LEVELTYPE::BONUS;
    if (Store().HasKey(kOpenedSurpriseGiftBox)) openedSurpriseGiftBox = true;
}

// Takes the indices in play only. The field keeps just those, while the stored text also gets the
// later ones, so field and store may differ on purpose; the two list setters below work the same
// way.
void UserDataModel::SetUnlockFurnitureList(const std::vector<std::int32_t>& v) {
    unlockFurnitureList = v;
    Store().SetString(kUnlockFurnitureList, ToJsonText(WithLater(unlockFurnitureList, laterFurniture_)));
}

void UserDataModel::SetUnlockNewFurnitureList(const std::vector<std::int32_t>& v) {
    unlockNewFurnitureList = v;
    Store().SetString(kUnlockNewFurnitureList,
                      ToJsonText(WithLater(unlockNewFurnitureList, laterNewFurniture_)));
}

void UserDataModel::SetUnlockCarSkinList(const std::vector<std::int32_t>& v) {
    unlockCarSkinList = v;
    Store().SetString(kUnlockCarSkinList, ToJsonText(WithLater(unlockCarSkinList, laterCarSkins_)));
}

// A negative amount becomes 0 in both the field and the store, so a caller that must refuse a
// purchase has to compare the price before it subtracts.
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

// Limited to 0 to 3 like the loaded value: setting 4 stores 3. Read the field afterwards if the
// exact count matters.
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

// Stores the enum's number, so the values of LEVELTYPE are part of the save format: Init reads 0
// as NORMAL, and renumbering them would change the meaning of existing saves.
void UserDataModel::SetLastPassLevelType(LEVELTYPE v) {
    lastPassLevelType = v;
    Store().SetInt(kLastPassLevelType, static_cast<std::int32_t>(v));
}
