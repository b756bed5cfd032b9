/*
 * Reads, checks, salvages and writes the save database over a single SQLite connection. Read opens
 * the file, then checks its integrity, then its layout, then loads the rows; the step that fails
 * decides the health, and damage leads to a salvage of the rows. Writing needs PrepareWrites
 * first, which switches to WAL, proves a write and prepares the statements that Apply runs.
 * Connection, access mode and statements belong together: Connect drops all three, and Commit
 * builds them again when they are not ready for writing. SaveFileLock and MoveSaveAside work on
 * the file itself, outside SQLite.
 */
#include "runtime/SqliteSaveFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <system_error>

namespace rt {

namespace {

namespace fs = std::filesystem;

// These numbers are stored in the type column, so changing one would make existing saves decode
// differently.
enum class ValueType { Int = 0, Float = 1, String = 2 };

// The companions SQLite keeps next to a database file; they travel with it when it is moved.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// The value column has no declared type, so SQLite converts nothing on the way in: the text "12"
// stays text. CheckLayout compares the column names and their order, so a change here needs one
// there.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
// A key the game never uses, written and removed again to prove that writes go through.
constexpr const char* kProbe =
    "INSERT OR REPLACE INTO kv (key, type, value) VALUES ('\x7f"
    "write-check', 0, 0);"
    "DELETE FROM kv WHERE key = '\x7f"
    "write-check'";

// Start-up may wait a little for another program's lock; the writer, off the frame, longer.
constexpr int kReadBusyMilliseconds = 1000;
constexpr int kProbeBusyMilliseconds = 250;
constexpr int kWriteBusyMilliseconds = 2000;

// Connect turns on extended result codes, which keep the primary code in the low byte:
// SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff gives 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// After these the connection is not worth keeping: the next attempt opens the file afresh.
bool NeedsReopen(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
           primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_PERM;
}

// A missing file, an empty one, a folder, a link and a failed query all give false; only a regular
// file with bytes in it gives true.
bool IsNonEmptyFile(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    const auto size = fs::file_size(path, ec);
    return !ec && size > 0;
}

// Reading the main file alone is only sound when no journal may hold part of its state.
bool CanReadMainFileAlone(const std::string& path) {
    return !IsNonEmptyFile(path + "-wal") && !IsNonEmptyFile(path + "-journal");
}

// Escapes the characters that a URI would take for an escape, the query or the fragment: "a#1"
// becomes "file:a%231?immutable=1". Immutable tells SQLite that the file will not change, so it
// takes no locks on it.
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789abcdef";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// An integrity report can run over many lines; this keeps it to one line in a message. A text of
// 250 bytes comes out as its first 200 and "...".
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ';';
    constexpr std::size_t kLongest = 200;
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

// Casting a finite double beyond the float range is undefined in C++, so such a value becomes the
// infinity of its sign: 1e300 gives +infinity. NaN and the infinities skip the branch and are cast
// as they are.
float ToFloat(double value) {
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX))
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Nothing is cut off: 2147483647 stays an int, while 2147483648 becomes the string "2147483648".
StoreValue IntegerValue(sqlite3_int64 value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::to_string(value);
    return static_cast<std::int32_t>(value);
}

// The pointer is fetched before the size, so that the size is that of the form just fetched.
// SQLite hands out a null pointer for an empty blob, which becomes an empty string.
std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

// Taking the length from SQLite keeps text with zero bytes inside whole. The text call may convert
// the value, so the size is asked for after it; NULL gives an empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// Finalizes a statement however the scope is left.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    // A failed prepare leaves the pointer null, which sqlite3_finalize accepts.
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return rc_ == SQLITE_OK && statement_; }
    int PrepareCode() const { return rc_; }
    sqlite3_stmt* operator*() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    int rc_ = SQLITE_OK;
};

struct SeenRow {
    sqlite3_int64 rowid = 0;
    StoreValue value;
};

// Keeps, for each key, the row written last (the highest rowid): a damaged index can leave a
// second row behind for a key.
void Keep(std::map<std::string, SeenRow>& seen, std::string key, sqlite3_int64 rowid, StoreValue value) {
    // A row met again under the same rowid changes nothing, so the second scan does not replace
    // what the first one found.
    auto it = seen.find(key);
    if (it == seen.end())
        seen.emplace(std::move(key), SeenRow{rowid, std::move(value)});
    else if (rowid > it->second.rowid)
        it->second = SeenRow{rowid, std::move(value)};
}

// Steps a "rowid, key, type, value" scan in rowid order (`direction` 1 or -1) until it ends, the
// file stops it, or the rows stop coming in order: a damaged tree can lead a cursor in circles.
void Scan(sqlite3* db, const char* sql, int direction, std::map<std::string, SeenRow>& seen) {
    Statement scan(db, sql);
    if (!scan.Ok()) return;
    std::optional<sqlite3_int64> previous;
    while (sqlite3_step(*scan) == SQLITE_ROW) {
        const sqlite3_int64 rowid = sqlite3_column_int64(*scan, 0);
        // The factor lets one test serve both directions: going down from rowid 9 to 7 gives -2 *
        // -1 = 2 and goes on, while 9 to 9 gives 0 and 9 to 12 gives -3, and both stop the scan.
        if (previous && (rowid - *previous) * direction <= 0) return;
        previous = rowid;
        // A damaged row can come back without a key, and ColumnText would file it under the empty
        // string.
        if (sqlite3_column_type(*scan, 1) == SQLITE_NULL) continue;
        if (auto value = SqliteSaveFile::DecodeRow(*scan, 2))
            Keep(seen, ColumnText(*scan, 1), rowid, std::move(*value));
    }
}

// A second move within the same second must not replace the first, so "-1", "-2" and so on are
// added until a name is free. A leftover "-wal" also rules a name out, since it would end up
// beside a database it does not belong to.
std::string UnusedAsideName(const std::string& path) {
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string candidate = base;
    std::error_code ec;
    for (int n = 1; fs::exists(candidate, ec) || fs::exists(candidate + "-wal", ec); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

}  // namespace

SqliteSaveFile::SqliteSaveFile(std::string path) : path_(std::move(path)) {}

SqliteSaveFile::~SqliteSaveFile() {
    Close();
}

std::optional<StoreValue> SqliteSaveFile::DecodeRow(sqlite3_stmt* statement, int typeColumn) {
    const int valueColumn = typeColumn + 1;
    const int storage = sqlite3_column_type(statement, valueColumn);
    const bool typeIsInteger = sqlite3_column_type(statement, typeColumn) == SQLITE_INTEGER;
    // A type that is not an integer becomes -1, which matches no ValueType, so the row decodes by
    // its storage alone.
    const sqlite3_int64 declared = typeIsInteger ? sqlite3_column_int64(statement, typeColumn) : -1;
    // Only Float needs the declared type: an integer 3 stored under type 1 comes back as 3.0f,
    // under type 0 as the int 3. Text or a blob declared as Float falls through to the switch and
    // keeps its own kind.
    if (declared == static_cast<int>(ValueType::Float)) {
        // SQLite turns NaN into NULL on the way in.
        if (storage == SQLITE_NULL) return StoreValue{std::numeric_limits<float>::quiet_NaN()};
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            return StoreValue{ToFloat(sqlite3_column_double(statement, valueColumn))};
    }
    switch (storage) {
        case SQLITE_INTEGER:
            return IntegerValue(sqlite3_column_int64(statement, valueColumn));
        case SQLITE_FLOAT:
            return StoreValue{ToFloat(sqlite3_column_double(statement, valueColumn))};
        case SQLITE_TEXT:
            return StoreValue{ColumnText(statement, valueColumn)};
        case SQLITE_BLOB:
            return StoreValue{ColumnBytes(statement, valueColumn)};
        // NULL under a type other than Float holds no value; the callers leave such a row out.
        default:
            return std::nullopt;
    }
}

// Replaces the current connection and leaves access_ at None; the caller sets it once it knows
// what the connection allows. After a failure db_ can still be open, so that Describe can read the
// message from it, and closing it is up to the caller.
int SqliteSaveFile::Connect(const std::string& name, int flags, int busyMilliseconds) {
    Close();
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (db_) {
        sqlite3_extended_result_codes(db_, 1);
        // Until the file is known to be sound, closing must not checkpoint a journal into it.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        sqlite3_busy_timeout(db_, busyMilliseconds);
    }
    // Opening is lazy: reading the schema is what touches the file.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return rc;
}

// With a connection, the text is that of its last error and rc is not used, so this has to run
// before Close and before a later call replaces the message.
std::string SqliteSaveFile::Describe(int rc) const {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    const int systemError = db_ ? sqlite3_system_errno(db_) : 0;
    if (systemError != 0) message += std::string(" (") + std::strerror(systemError) + ")";
    return message;
}

// Writing first: it is what rolls back a journal left by a crash. Then read-only, then the main
// file alone when nothing else can hold part of it.
int SqliteSaveFile::OpenForReading(std::string& problem) {
    int rc = Connect(path_, SQLITE_OPEN_READWRITE, kReadBusyMilliseconds);
    if (rc == SQLITE_OK) {
        // SQLite falls back to reading when a file is write-protected, even if asked for writing,
        // so the access comes from the connection and not from the flags.
        access_ = sqlite3_db_readonly(db_, "main") == 1 ? Access::ReadOnly : Access::ReadWrite;
        if (access_ == Access::ReadOnly) problem = "the file is write-protected";
        return rc;
    }
    problem = Describe(rc);
    // Another way of opening would read the same damaged bytes, so no further attempt is made.
    if (IsDamage(rc)) return rc;
    const int firstRc = rc;
    rc = Connect(path_, SQLITE_OPEN_READONLY, kReadBusyMilliseconds);
    // On success the problem keeps the reason why the open for writing failed. Read passes it on,
    // which tells the caller that the file can be read but not written.
    if (rc == SQLITE_OK || IsDamage(rc)) {
        access_ = Access::ReadOnly;
        if (IsDamage(rc)) problem = Describe(rc);
        return rc;
    }
    if (CanReadMainFileAlone(path_)) {
        rc = Connect(ImmutableUri(path_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, kReadBusyMilliseconds);
        if (rc == SQLITE_OK || IsDamage(rc)) {
            access_ = Access::Immutable;
            if (IsDamage(rc)) problem = Describe(rc);
            return rc;
        }
    }
    // With every attempt failed, the first code goes back, because it is the one that the text in
    // problem describes.
    Close();
    return firstRc;
}

// Returns "" for a sound file. The flag tells a broken file from a check that could not run, for
// instance because of a lock; Read salvages rows only in the first case.
std::string SqliteSaveFile::CheckIntegrity(bool& damaged) {
    damaged = false;
    Statement check(db_, "PRAGMA integrity_check");
    if (!check.Ok()) {
        damaged = IsDamage(check.PrepareCode());
        return Describe(check.PrepareCode());
    }
    std::string verdict;
    int rc;
    // Only the first finding is kept, but the rows are stepped to the end, so that rc tells a
    // finished check from one that an error stopped.
    while ((rc = sqlite3_step(*check)) == SQLITE_ROW)
        if (verdict.empty()) verdict = ColumnText(*check, 0);
    if (rc != SQLITE_DONE) {
        damaged = IsDamage(rc);
        return Describe(rc);
    }
    if (verdict == "ok") return {};
    damaged = true;
    return "integrity check: " + OneLine(verdict);
}

// A store without its table yet is fine; a database with other tables or another layout is not
// a store.
std::string SqliteSaveFile::CheckLayout() {
    Statement info(db_, "PRAGMA table_info(kv)");
    if (!info.Ok()) return Describe(info.PrepareCode());
    std::string columns;
    while (sqlite3_step(*info) == SQLITE_ROW) columns += ColumnText(*info, 1) + ",";
    // A missing table gives no rows, so columns stays empty and the count below decides: no tables
    // at all is a new store, others without kv make it foreign.
    if (columns == "key,type,value,") return {};
    if (!columns.empty()) return "unexpected table layout (" + columns + ")";
    Statement tables(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    if (tables.Ok() && sqlite3_step(*tables) == SQLITE_ROW && sqlite3_column_int(*tables, 0) > 0)
        return "it holds other tables and no store";
    return {};
}

StoreEntries SqliteSaveFile::ReadAll(bool& complete) {
    StoreEntries values;
    complete = true;
    Statement all(db_, "SELECT key, type, value FROM kv ORDER BY key");
    if (!all.Ok()) {
        // No table yet: an empty store.
        complete = sqlite3_errcode(db_) == SQLITE_ERROR;
        return values;
    }
    int rc;
    while ((rc = sqlite3_step(*all)) == SQLITE_ROW) {
        if (auto value = DecodeRow(*all, 1)) values.emplace_back(ColumnText(*all, 0), std::move(*value));
    }
    // A loop that ended on an error leaves a partial list, which must not pass for the whole
    // store; Read then turns to salvage. Rows that DecodeRow rejects do not count as incomplete.
    complete = rc == SQLITE_DONE;
    return values;
}

// Every way to the rows in turn: the table in both directions (a bad page stops a scan, not the
// other one), then each key the index still knows.
StoreEntries SqliteSaveFile::ReadWhatStillReads() {
    // Keyed by name, so a key found in more than one way appears once in the result.
    std::map<std::string, SeenRow> seen;
    // NOT INDEXED keeps both scans on the table's own tree, so a broken key index cannot hide rows
    // from them.
    Scan(db_, "SELECT rowid, key, type, value FROM kv NOT INDEXED ORDER BY rowid", 1, seen);
    Scan(db_, "SELECT rowid, key, type, value FROM kv NOT INDEXED ORDER BY rowid DESC", -1, seen);
    Statement keys(db_, "SELECT key FROM kv ORDER BY key");
    Statement lookup(db_, "SELECT rowid, type, value FROM kv WHERE key = ?1");
    if (keys.Ok() && lookup.Ok()) {
        std::optional<std::string> previous;
        while (sqlite3_step(*keys) == SQLITE_ROW) {
            // The lookup binds its key as text, which would not match a key of another storage
            // class.
            if (sqlite3_column_type(*keys, 0) != SQLITE_TEXT) continue;
            const std::string key = ColumnText(*keys, 0);
            // The index lists each key once, in order; anything else is a cursor going round.
            if (previous && key <= *previous) break;
            previous = key;
            if (seen.count(key)) continue;
            // SQLite refuses new bindings while a statement stands on a row, so the previous
            // lookup is reset first.
            sqlite3_reset(*lookup);
            sqlite3_bind_text(*lookup, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(*lookup) != SQLITE_ROW) continue;
            if (auto value = DecodeRow(*lookup, 1)) Keep(seen, key, sqlite3_column_int64(*lookup, 0), *value);
        }
    }
    StoreEntries values;
    for (auto& [key, row] : seen) values.emplace_back(key, std::move(row.value));
    return values;
}

SqliteSaveFile::Reading SqliteSaveFile::Read() {
    Reading reading;
    const int rc = OpenForReading(reading.problem);
    if (rc != SQLITE_OK) {
        reading.health = IsDamage(rc) ? Health::Damaged : Health::Unreadable;
        Close();
        return reading;
    }
    // Empty when the file opened for writing. It is set aside because the checks below reuse
    // reading.problem, and put back at the end: a healthy reading with a problem is one that
    // cannot be written.
    const std::string readOnlyReason = reading.problem;
    bool damaged = false;
    reading.problem = CheckIntegrity(damaged);
    if (!reading.problem.empty()) {
        reading.health = damaged ? Health::Damaged : Health::Unreadable;
        // A check that could not run says nothing about the rows, so values stays empty unless the
        // file is damaged. The connection stays open here, and the caller closes it before moving
        // the file.
        if (damaged) reading.values = ReadWhatStillReads();
        return reading;
    }
    reading.problem = CheckLayout();
    if (!reading.problem.empty()) {
        reading.health = Health::Foreign;
        return reading;
    }
    bool complete = true;
    reading.values = ReadAll(complete);
    if (!complete) {
        reading.health = Health::Damaged;
        reading.problem = "a row could not be read: " + Describe(sqlite3_errcode(db_));
        reading.values = ReadWhatStillReads();
        return reading;
    }
    reading.health = Health::Healthy;
    reading.problem = readOnlyReason;
    return reading;
}

// A store that comes back without an exception has its table, has taken a test write and has its
// statements ready, so Commit can use this connection as it is.
void SqliteSaveFile::Create() {
    const int rc = Connect(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kProbeBusyMilliseconds);
    if (rc != SQLITE_OK) {
        // Taken before Close, which ends the connection that the message is read from.
        const std::string problem = Describe(rc);
        Close();
        throw std::runtime_error("cannot create the store " + path_ + ": " + problem);
    }
    access_ = sqlite3_db_readonly(db_, "main") == 1 ? Access::ReadOnly : Access::ReadWrite;
    const std::string problem = PrepareWrites();
    if (!problem.empty()) {
        Close();
        throw std::runtime_error("cannot create the store " + path_ + ": " + problem);
    }
}

std::string SqliteSaveFile::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    std::string problem;
    if (rc != SQLITE_OK) problem = message ? message : Describe(rc);
    // Describe already adds the system error, so it is added here only to a message that came from
    // sqlite3_exec.
    if (rc != SQLITE_OK && sqlite3_system_errno(db_) != 0 && message)
        problem += std::string(" (") + std::strerror(sqlite3_system_errno(db_)) + ")";
    // The message belongs to the caller of sqlite3_exec; freeing null is allowed.
    sqlite3_free(message);
    return problem;
}

std::string SqliteSaveFile::PrepareWrites() {
    if (access_ == Access::None) return "the file is not open";
    if (access_ != Access::ReadWrite) return "the file can only be opened for reading";
    // Takes back what Connect set: now that writes begin, the last close may fold the WAL into the
    // main file again.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
    sqlite3_busy_timeout(db_, kProbeBusyMilliseconds);
    // WAL: a committed transaction survives a crash of the game whatever the sync level. FULL
    // rather than NORMAL: it also survives a power loss right after the commit; the game writes
    // a few transactions per level.
    std::string problem = Exec("PRAGMA journal_mode=WAL");
    if (problem.empty()) problem = Exec("PRAGMA synchronous=FULL");
    // Takes the write lock at once, so another writer shows up here and not halfway through the
    // probe.
    if (problem.empty()) problem = Exec("BEGIN IMMEDIATE");
    if (problem.empty()) {
        problem = Exec(kCreateTable);
        if (problem.empty()) problem = Exec(kProbe);
        if (problem.empty()) problem = Exec("COMMIT");
        // A transaction left open would make the next BEGIN on this connection fail. The result is
        // ignored, since SQLite may already have rolled back by itself; the first problem is the
        // one to report.
        if (!problem.empty()) Exec("ROLLBACK");
    }
    sqlite3_busy_timeout(db_, kWriteBusyMilliseconds);
    // Comes last because the statements can only be prepared once the table exists. Commit takes a
    // set put_ as the sign that all this has been done.
    if (problem.empty() && !Prepare()) problem = Describe(sqlite3_errcode(db_));
    return problem;
}

// Drops earlier statements first, so PrepareWrites may run twice on one connection without leaking
// them. The persistent flag tells SQLite that they will be kept and reused.
bool SqliteSaveFile::Prepare() {
    Finalize();
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&put_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)"},
        {&remove_, "DELETE FROM kv WHERE key = ?1"},
        {&removeAll_, "DELETE FROM kv"},
    };
    for (const auto& [statement, sql] : statements)
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
            // All or none: after a failure every pointer is null, so testing put_ alone speaks for
            // the three.
            Finalize();
            return false;
        }
    return true;
}

void SqliteSaveFile::Finalize() {
    for (sqlite3_stmt** s : {&put_, &remove_, &removeAll_}) {
        // Finalizing null does nothing, so this may run in whatever state the statements are.
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

namespace {

// Fills parameters 2 and 3 of put_; Apply has bound the key as 1. A NaN reaches the table as NULL
// under type Float, which DecodeRow turns back into NaN.
int BindValue(sqlite3_stmt* put, const StoreValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(put, 2, static_cast<int>(ValueType::Int));
        return sqlite3_bind_int64(put, 3, *i);
    }
    if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(put, 2, static_cast<int>(ValueType::Float));
        return sqlite3_bind_double(put, 3, static_cast<double>(*f));
    }
    const auto& s = std::get<std::string>(value);
    sqlite3_bind_int(put, 2, static_cast<int>(ValueType::String));
    return sqlite3_bind_text(put, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Runs a prepared write statement once.
int Run(sqlite3_stmt* statement) {
    // The reset ends the statement, so it does not stand in the way of the COMMIT, and clearing
    // the bindings keeps this key and value out of the next run. DONE becomes SQLITE_OK, so that
    // Apply has one success code to test.
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

std::string SqliteSaveFile::Apply(const StoreChangeSet& changes) {
    if (std::string problem = Exec("BEGIN IMMEDIATE"); !problem.empty()) return problem;
    // The wipe runs before the entries, so a key put in the same set is still there afterwards.
    int rc = changes.clearAll ? Run(removeAll_) : SQLITE_OK;
    // The first entry that fails ends the loop, and the rollback below undoes those before it: a
    // set is stored whole or not at all.
    for (auto it = changes.entries.begin(); rc == SQLITE_OK && it != changes.entries.end(); ++it) {
        const auto& [key, value] = *it;
        // An entry without a value removes its key.
        sqlite3_stmt* statement = value ? put_ : remove_;
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) BindValue(statement, *value);
        rc = Run(statement);
    }
    std::string problem = rc == SQLITE_OK ? Exec("COMMIT") : Describe(rc);
    if (!problem.empty()) {
        Exec("ROLLBACK");
        if (NeedsReopen(rc == SQLITE_OK ? sqlite3_extended_errcode(db_) : rc)) Close();
    }
    return problem;
}

std::string SqliteSaveFile::Commit(const StoreChangeSet& changes) {
    // Covers a connection that was opened for reading, closed after an error or not prepared yet.
    // Opening afresh on each such commit is how a file that becomes writable later gets used.
    if (access_ != Access::ReadWrite || !put_) {
        // Without SQLITE_OPEN_CREATE, a file that has gone missing is an error and not a new,
        // empty store.
        const int rc = Connect(path_, SQLITE_OPEN_READWRITE, kWriteBusyMilliseconds);
        if (rc != SQLITE_OK) {
            const std::string problem = Describe(rc);
            Close();
            return problem;
        }
        access_ = sqlite3_db_readonly(db_, "main") == 1 ? Access::ReadOnly : Access::ReadWrite;
        if (std::string problem = PrepareWrites(); !problem.empty()) {
            Close();
            return problem;
        }
    }
    return Apply(changes);
}

// The statements go first, because sqlite3_close refuses to close a connection that still has
// some. Closing twice does nothing more.
void SqliteSaveFile::Close() {
    Finalize();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    access_ = Access::None;
}

// --- SaveFileLock -----------------------------------------------------------------------------

SaveFileLock::SaveFileLock(const std::string& path) {
    // flock needs no write access, so a write-protected save can be locked too. O_CLOEXEC keeps a
    // started program from inheriting the descriptor and the lock with it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that is missing or cannot be opened leaves the object without a lock, and
    // HeldElsewhere stays false.
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Read before close, which may change errno. Only EWOULDBLOCK means another holder; a file
    // system that cannot lock at all is not reported as one.
    heldElsewhere_ = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
}

SaveFileLock::~SaveFileLock() {
    // Closing the descriptor releases the lock; there is no separate unlock.
    if (fd_ >= 0) ::close(fd_);
}

SaveFileLock::SaveFileLock(SaveFileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), heldElsewhere_(other.heldElsewhere_) {}

SaveFileLock& SaveFileLock::operator=(SaveFileLock&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        heldElsewhere_ = other.heldElsewhere_;
    }
    return *this;
}

// --- Moving a damaged file aside --------------------------------------------------------------

std::optional<std::string> MoveSaveAside(const std::string& path, std::string& error) {
    const std::string aside = UnusedAsideName(path);
    std::error_code ec;
    // The main file goes first: if it cannot be renamed, its companions have not been touched and
    // everything is still in place.
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* suffix : kCompanionSuffixes) {
        const std::string companion = path + suffix;
        // symlink_status looks at the link itself, so a companion that is a link to nowhere is
        // moved as well.
        if (!fs::exists(fs::symlink_status(companion, ec))) continue;
        fs::rename(companion, aside + suffix, ec);
    }
    return aside;
}

}  // namespace rt
