/*
 * Holds typed values in a vector of key/value pairs sorted by key, so a lookup is a binary search
 * and All() can hand the vector back as it stands. Single-key reads, sets and deletes find their
 * place through FindSlot, and the typed getters pass what Get finds to TypedOr. Separately, it
 * fetches the running application's store and builds the path of the default save file.
 */
#include "runtime/KeyValueStore.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "runtime/Log.h"
#include "runtime/Runtime.h"

namespace rt {

namespace {

// No conversion between types takes place: a key holding the integer 3, read as a float, gives the
// default and not 3.0.
template <class T>
T TypedOr(const std::optional<StoreValue>& value, const T& defaultValue) {
    if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
    return defaultValue;
}

// A variable that is set but empty counts as unset; with neither usable, the save lands in the
// working directory.
std::string FallbackSaveFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/truckload/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/truckload/";
    return "./";
}

using Entries = std::vector<std::pair<std::string, StoreValue>>;

// Gives the first entry whose key is not less than `key`, which may be another key or the end:
// with "a" and "c" stored, "b" finds "c". Callers must therefore check both before using it.
Entries::const_iterator FindSlot(const Entries& entries, const std::string& key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const auto& entry, const std::string& k) { return entry.first < k; });
}

void Upsert(Entries& entries, const std::string& key, StoreValue value) {
    // FindSlot returns a const iterator; its offset gives a mutable one. Inserting exactly there
    // keeps the vector sorted.
    auto it = entries.begin() + (FindSlot(entries, key) - entries.cbegin());
    if (it != entries.end() && it->first == key)
        it->second = std::move(value);
    else
        entries.insert(it, {key, std::move(value)});
}

}  // namespace

// --- MemoryStore ----------------------------------------------------------------------------

std::optional<StoreValue> MemoryStore::Get(const std::string& key) const {
    auto it = FindSlot(values_, key);
    if (it == values_.end() || it->first != key) return std::nullopt;
    return it->second;
}

std::int32_t MemoryStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    return TypedOr(Get(key), defaultValue);
}

float MemoryStore::GetFloat(const std::string& key, float defaultValue) const {
    return TypedOr(Get(key), defaultValue);
}

std::string MemoryStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return TypedOr(Get(key), defaultValue);
}

void MemoryStore::SetInt(const std::string& key, std::int32_t value) {
    Upsert(values_, key, value);
}

void MemoryStore::SetFloat(const std::string& key, float value) {
    Upsert(values_, key, value);
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
    Upsert(values_, key, value);
}

bool MemoryStore::HasKey(const std::string& key) const {
    return Get(key).has_value();
}

void MemoryStore::DeleteKey(const std::string& key) {
    auto it = FindSlot(values_, key);
    if (it != values_.end() && it->first == key) values_.erase(it);
}

void MemoryStore::DeleteAll() {
    values_.clear();
}

std::vector<std::pair<std::string, StoreValue>> MemoryStore::All() const {
    return values_;
}

// --- Prefs ----------------------------------------------------------------------------------

KeyValueStore& Prefs::Store() {
    return Runtime::Current().platform.GetStore();
}

std::string Prefs::DefaultSavePath() {
    std::string folder;
    if (char* pref = SDL_GetPrefPath("Truckload", "Truckload")) {
        folder = pref;
        SDL_free(pref);
    } else {
        folder = FallbackSaveFolder();
        // With an error code a failure is logged instead of thrown, and the path is still
        // returned.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) Log::Error("Cannot create the save folder " + folder + ": " + ec.message());
    }
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "progress.db";
}

}  // namespace rt
