/*
 * Writes analytics events as rows of an SQLite table and reads them back in insertion order. The
 * constructor opens the database, creates the table and prepares one insert statement, which Send
 * rebinds for each event. Attributes travel as JSON text through AttributesToJson and
 * AttributesFromJson. Send and ReadAll hold the same mutex because they share one connection, and
 * Exec and Send report errors through Fail, which throws with the path and SQLite's message.
 */
#include "ads/AnalyticsStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "runtime/KeyValueStore.h"

namespace {

using ordered_json = nlohmann::ordered_json;

ordered_json ToJson(const AnalyticsValue& value) {
    // Parentheses matter here: with braces the JSON library may wrap the value in a one-element
    // array.
    return std::visit([](const auto& v) { return ordered_json(v); }, value);
}

AnalyticsValue FromJson(const ordered_json& value) {
    if (value.is_boolean()) return value.get<bool>();
    // Integers are tested before numbers in general, since is_number is true for them too. A
    // double of 2.0 is written as "2.0", so it comes back as a double.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    // SQLite's buffer is valid only until the statement moves on, so the text is copied here; a
    // null pointer becomes an empty string.
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

std::string AttributesToJson(const std::optional<EventAttributes>& attributes) {
    if (!attributes) return "null";
    ordered_json object = ordered_json::object();
    // A repeated key keeps its first position but takes the last value: a=1, b=2, a=3 gives
    // {"a":3,"b":2}.
    for (const auto& [key, value] : *attributes) object[key] = ToJson(value);
    return object.dump();
}

std::optional<EventAttributes> AttributesFromJson(const std::string& text) {
    const ordered_json parsed = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Malformed text parses to a discarded value, which is not an object, so it gives nullopt just
    // as "null" does.
    if (!parsed.is_object()) return std::nullopt;
    EventAttributes attributes;
    for (const auto& [key, value] : parsed.items()) attributes.emplace_back(key, FromJson(value));
    return attributes;
}

AnalyticsStore::AnalyticsStore(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; its message must be copied before
        // the close frees it.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error(path + ": cannot open the analytics store: " + message);
    }
    try {
        sqlite3_busy_timeout(db_, 1000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec(
            "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, "
            "name TEXT NOT NULL, attrs TEXT)");
        if (sqlite3_prepare_v2(db_, "INSERT INTO events (time, name, attrs) VALUES (?1, ?2, ?3)", -1,
                               &insert_, nullptr) != SQLITE_OK)
            Fail("cannot prepare the insert");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        // The insert is prepared last, so no statement is left open at this point.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

AnalyticsStore::~AnalyticsStore() {
    // The statement goes first: sqlite3_close refuses a connection that still has unfinalized
    // statements.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

std::string AnalyticsStore::DefaultPath() {
    const std::filesystem::path save(rt::Prefs::DefaultSavePath());
    return (save.parent_path() / "analytics.db").string();
}

void AnalyticsStore::Send(const AnalyticsEvent& event) {
    std::lock_guard lock(mutex_);
    const std::string attrs = event.attrs ? AttributesToJson(event.attrs) : std::string();
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    sqlite3_bind_double(insert_, 1, event.time);
    sqlite3_bind_text(insert_, 2, event.name.c_str(), static_cast<int>(event.name.size()), SQLITE_TRANSIENT);
    // Absent attributes become SQL NULL, while an empty list is stored as "{}", so ReadAll can
    // tell the two apart.
    if (event.attrs)
        sqlite3_bind_text(insert_, 3, attrs.c_str(), static_cast<int>(attrs.size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(insert_, 3);
    const int rc = sqlite3_step(insert_);
    // Resetting straight after the step ends the statement's hold on the database, even on
    // failure; rc keeps the outcome for the check below.
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE) Fail("cannot store event \"" + event.name + "\"");
}

std::vector<AnalyticsEvent> AnalyticsStore::ReadAll() const {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT time, name, attrs FROM events ORDER BY id", -1, &select, nullptr) !=
        SQLITE_OK)
        Fail("cannot read the events");
    std::vector<AnalyticsEvent> events;
    while (sqlite3_step(select) == SQLITE_ROW) {
        AnalyticsEvent event;
        event.time = sqlite3_column_double(select, 0);
        event.name = ColumnText(select, 1);
        if (sqlite3_column_type(select, 2) != SQLITE_NULL)
            event.attrs = AttributesFromJson(ColumnText(select, 2));
        events.push_back(std::move(event));
    }
    sqlite3_finalize(select);
    return events;
}

void AnalyticsStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before it is freed, because Fail throws and nothing after it runs.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        Fail(message);
    }
}

void AnalyticsStore::Fail(const std::string& what) const {
    throw std::runtime_error(path_ + ": analytics store: " + what + " (" + sqlite3_errmsg(db_) + ")");
}
