/*
 * Keeps one table of texts for the process and answers lookups from it. Every query goes through
 * Loaded, which reads the asset again when the table is unread or the asset root has changed.
 * References returned by Get point into the table, so such a reload or ClearCache ends them.
 */
#include "runtime/ui/Strings.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "runtime/Assets.h"
#include "runtime/Log.h"

namespace rt::ui {

namespace {

struct Table {
    bool loaded = false;
    std::string root;
    std::map<std::string, std::string, std::less<>> texts;
    std::set<std::string, std::less<>> missing;
    std::set<std::string> duplicates;
};

Table& State() {
    static Table table;
    return table;
}

void Read(Table& table) {
    // The table is marked as loaded before the read, so a broken asset is logged once and not
    // parsed again at each lookup.
    table = Table{};
    table.loaded = true;
    table.root = Assets::Root();
    try {
        std::set<std::string> seen;
        // The parsed object keeps one value per key, so repeats can be seen only during parsing.
        // Depth 1 means keys of the outermost object; returning true keeps every element.
        const auto noteDuplicates = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string() &&
                !seen.insert(parsed.get<std::string>()).second)
                table.duplicates.insert(parsed.get<std::string>());
            return true;
        };
        const nlohmann::json json = nlohmann::json::parse(Assets::LoadText(Strings::kAsset), noteDuplicates);
        for (const std::string& key : table.duplicates)
            Log::Error(std::string("the texts \"") + Strings::kAsset + "\" hold the key \"" + key + "\" twice");
        if (!json.is_object()) throw std::runtime_error("it is not an object of keys and texts");
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string()) throw std::runtime_error("\"" + key + "\" is not a text");
            table.texts.emplace(key, value.get<std::string>());
        }
    } catch (const std::exception& e) {
        // Drops texts added before the bad entry, so a faulty table counts as empty and not as
        // half filled.
        table.texts.clear();
        Log::Error(std::string("the texts \"") + Strings::kAsset + "\" cannot be read: " + e.what());
    }
}

Table& Loaded() {
    Table& table = State();
    if (!table.loaded || table.root != Assets::Root()) Read(table);
    return table;
}

}  // namespace

const std::string& Strings::Get(std::string_view key) {
    Table& table = Loaded();
    if (auto it = table.texts.find(key); it != table.texts.end()) return it->second;
    // The set owns a copy of the key, which gives Get a lasting string to return and limits the
    // log to the first request.
    auto [it, fresh] = table.missing.emplace(key);
    if (fresh) Log::Error("no text for \"" + std::string(key) + "\" in " + kAsset);
    return *it;
}

bool Strings::Has(std::string_view key) {
    return Loaded().texts.count(key) != 0;
}

std::vector<std::string> Strings::Keys() {
    std::vector<std::string> keys;
    for (const auto& [key, text] : Loaded().texts) keys.push_back(key);
    return keys;
}

std::vector<std::string> Strings::Missing() {
    const Table& table = Loaded();
    return {table.missing.begin(), table.missing.end()};
}

std::vector<std::string> Strings::Duplicates() {
    const Table& table = Loaded();
    return {table.duplicates.begin(), table.duplicates.end()};
}

void Strings::ClearCache() {
    State() = Table{};
}

}  // namespace rt::ui
