#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

enum class ValueType { Int = 0, Float = 1, String = 2 };

// The companions SQLite keeps next to a database file; they travel with it when it is moved.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

// A store that is busy in another process is not corrupt: it must not be moved aside.
class StoreBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resets a prepared statement when a call is done with it, whatever way it leaves.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* operator*() const { return statement_; }

private:
    sqlite3_stmt* statement_;
};

void BindKey(sqlite3_stmt* statement, const std::string& key) {
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

bool IsBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

std::optional<StoreValue> ReadValue(sqlite3_stmt* statement, int typeColumn) {
    const int valueColumn = typeColumn + 1;
    switch (static_cast<ValueType>(sqlite3_column_int(statement, typeColumn))) {
        case ValueType::Int:
            return StoreValue{static_cast<std::int32_t>(sqlite3_column_int64(statement, valueColumn))};
        case ValueType::Float:
            // SQLite turns NaN into NULL on the way in.
            if (sqlite3_column_type(statement, valueColumn) == SQLITE_NULL)
                return StoreValue{std::numeric_limits<float>::quiet_NaN()};
            return StoreValue{static_cast<float>(sqlite3_column_double(statement, valueColumn))};
        case ValueType::String: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, valueColumn));
            const int bytes = sqlite3_column_bytes(statement, valueColumn);
            return StoreValue{text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string()};
        }
    }
    return std::nullopt;
}

std::string UnusedAsideName(const std::string& path) {
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string candidate = base;
    std::error_code ec;
    for (int n = 1; fs::exists(candidate, ec) || fs::exists(candidate + "-wal", ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

// Renames the store file and its companions; returns the new name of the store file.
std::string MoveAside(const std::string& path) {
    const std::string aside = UnusedAsideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) throw std::runtime_error("cannot move the unreadable store " + path + " aside: " + ec.message());
    for (const char* suffix : kCompanionSuffixes) {
        const std::string companion = path + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, aside + suffix, ec);
        if (ec) Log::Error("Cannot move " + companion + " aside: " + ec.message());
    }
    return aside;
}

}  // namespace

struct SqliteStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* all = nullptr;

    ~Impl() { Close(); }

    void Close() {
        for (sqlite3_stmt** s : {&get, &put, &remove, &removeAll, &all}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Opens the file as a store; returns why it cannot serve as one (empty when it can).
    std::string Open(const std::string& path, bool existed) {
        if (existed) {
            // Checked through a read-only connection first: closing a writer on a damaged file
            // would let SQLite checkpoint into it or delete its -wal before it is kept aside.
            if (std::string problem = Connect(path, SQLITE_OPEN_READONLY); !problem.empty()) return problem;
            std::string problem = QuickCheck();
            if (problem.empty()) problem = CheckSchema();
            Close();
            if (!problem.empty()) return problem;
        }
        if (std::string problem = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); !problem.empty())
            return problem;
        if (sqlite3_db_readonly(db, "main") == 1) return "the file is read-only";
        if (std::string problem = Configure(); !problem.empty()) return problem;
        if (std::string problem = Exec(kCreateTable); !problem.empty()) return problem;
        if (std::string problem = CheckSchema(); !problem.empty()) return problem;
        return Prepare();
    }

    std::string Connect(const std::string& path, int flags) {
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return Error();
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        return {};
    }

    std::string QuickCheck() {
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (IsBusy(rc)) throw StoreBusy(Error());
        if (rc != SQLITE_OK) return Error();
        std::string verdict;
        while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
            const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (verdict.empty() && line) verdict = line;
        }
        sqlite3_finalize(check);
        if (IsBusy(rc)) throw StoreBusy(Error());
        if (rc != SQLITE_DONE) return Error();
        return verdict == "ok" ? std::string() : "integrity check: " + verdict;
    }

    std::string Exec(const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        std::string problem = rc == SQLITE_OK ? "" : (message ? message : Error());
        sqlite3_free(message);
        if (IsBusy(rc)) throw StoreBusy(problem);
        return problem;
    }

    std::string Configure() {
        // WAL: a committed set survives a crash of the game whatever the sync level.
        if (std::string problem = Exec("PRAGMA journal_mode=WAL"); !problem.empty()) return problem;
        // FULL rather than NORMAL: a set must also survive a power loss right after it returns;
        // at about 15,000 sets/s the cost is nothing next to the game's few writes per level.
        return Exec("PRAGMA synchronous=FULL");
    }

    // A store without its table yet is fine; one with another layout is not ours.
    std::string CheckSchema() {
        sqlite3_stmt* info = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &info, nullptr) != SQLITE_OK) return Error();
        std::string columns;
        while (sqlite3_step(info) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            columns += std::string(name ? name : "") + ",";
        }
        sqlite3_finalize(info);
        return columns.empty() || columns == "key,type,value," ? std::string()
                                                               : "unexpected table layout (" + columns + ")";
    }

    std::string Prepare() {
        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&get, "SELECT type, value FROM kv WHERE key = ?1"},
            {&put, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)"},
            {&remove, "DELETE FROM kv WHERE key = ?1"},
            {&removeAll, "DELETE FROM kv"},
            {&all, "SELECT key, type, value FROM kv ORDER BY key"},
        };
        for (const auto& [statement, sql] : statements)
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK)
                return Error();
        return {};
    }

    // Runs a write statement; one autocommit statement is one durable transaction.
    void Write(sqlite3_stmt* statement, const std::string& what) {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE) Log::Error("Could not save " + what + " in the store: " + Error());
    }

    void Put(const std::string& key, ValueType type, const StoreValue& value) {
        StatementUse use(put);
        BindKey(put, key);
        sqlite3_bind_int(put, 2, static_cast<int>(type));
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int64(put, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_double(put, 3, static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_text(put, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        Write(put, "\"" + key + "\"");
    }
};

SqliteStore::SqliteStore(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    std::string problem;
    try {
        problem = impl_->Open(path, existed);
    } catch (const StoreBusy& busy) {
        throw std::runtime_error("the store " + path + " is in use by another process: " + busy.what());
    }
    if (problem.empty()) return;
    impl_->Close();
    if (!existed) throw std::runtime_error("cannot create the store " + path + ": " + problem);

    const std::string aside = MoveAside(path);
    recoveryMessage_ = "The saved progress in " + path + " could not be read (" + problem +
                       "); it was kept as " + aside + " and a fresh store was started.";
    Log::Error(recoveryMessage_);
    impl_ = std::make_unique<Impl>();
    problem = impl_->Open(path, false);
    if (!problem.empty()) throw std::runtime_error("cannot create the store " + path + ": " + problem);
}

SqliteStore::~SqliteStore() = default;

std::optional<StoreValue> SqliteStore::Get(const std::string& key) const {
    StatementUse use(impl_->get);
    BindKey(*use, key);
    const int rc = sqlite3_step(*use);
    if (rc == SQLITE_ROW) return ReadValue(*use, 0);
    if (rc != SQLITE_DONE) Log::Error("Could not read \"" + key + "\" from the store: " + impl_->Error());
    return std::nullopt;
}

std::int32_t SqliteStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    auto value = Get(key);
    return value && std::holds_alternative<std::int32_t>(*value) ? std::get<std::int32_t>(*value)
                                                                 : defaultValue;
}

float SqliteStore::GetFloat(const std::string& key, float defaultValue) const {
    auto value = Get(key);
    return value && std::holds_alternative<float>(*value) ? std::get<float>(*value) : defaultValue;
}

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto value = Get(key);
    return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value)
                                                                : defaultValue;
}

void SqliteStore::SetInt(const std::string& key, std::int32_t value) {
    impl_->Put(key, ValueType::Int, value);
}

void SqliteStore::SetFloat(const std::string& key, float value) {
    impl_->Put(key, ValueType::Float, value);
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
    impl_->Put(key, ValueType::String, value);
}

bool SqliteStore::HasKey(const std::string& key) const {
    return Get(key).has_value();
}

void SqliteStore::DeleteKey(const std::string& key) {
    StatementUse use(impl_->remove);
    BindKey(*use, key);
    impl_->Write(*use, "the removal of \"" + key + "\"");
}

void SqliteStore::DeleteAll() {
    StatementUse use(impl_->removeAll);
    impl_->Write(*use, "the removal of every key");
}

std::vector<std::pair<std::string, StoreValue>> SqliteStore::All() const {
    std::vector<std::pair<std::string, StoreValue>> out;
    StatementUse use(impl_->all);
    int rc;
    while ((rc = sqlite3_step(*use)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(*use, 0));
        std::string name(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(*use, 0)));
        if (auto value = ReadValue(*use, 1)) out.emplace_back(std::move(name), std::move(*value));
    }
    if (rc != SQLITE_DONE) Log::Error("Could not list the store: " + impl_->Error());
    return out;
}

}  // namespace rt
