#pragma once
// The save file behind SqliteStore: one SQLite database holding the table
// kv (key TEXT PRIMARY KEY, type INTEGER, value). Not thread-safe: after opening, one thread at a
// time uses it (the store's writer).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/KeyValueStore.h"
#include "runtime/StoreWriter.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

using StoreEntries = std::vector<std::pair<std::string, StoreValue>>;

class SqliteSaveFile {
public:
    enum class Health {
        Healthy,     // opens and passes the full integrity check
        Damaged,     // opens as SQLite (or is not a database at all) but fails the check
        Foreign,     // a sound database that is not a store (another table layout)
        Unreadable,  // cannot be opened now: permissions, locks, companions that are not files
    };
    struct Reading {
        Health health = Health::Unreadable;
        std::string problem;  // why it is not healthy
        StoreEntries values;  // every key when healthy; the keys that still read when damaged
    };

    explicit SqliteSaveFile(std::string path);
    ~SqliteSaveFile();
    SqliteSaveFile(const SqliteSaveFile&) = delete;
    SqliteSaveFile& operator=(const SqliteSaveFile&) = delete;

    // Opens an existing file for writing when it can, for reading when not, and reads it.
    Reading Read();
    // Creates a fresh, empty store at the path. Throws std::runtime_error when it cannot.
    void Create();
    // Makes the file ready for writes and proves that a write goes through; "" when it does.
    std::string PrepareWrites();
    // One transaction; "" when it is committed, otherwise why not.
    std::string Commit(const StoreChangeSet& changes);
    void Close();

    // Decodes one stored row; the declared type wins when the SQLite value fits it, otherwise
    // the value keeps the kind SQLite holds it in (an integer beyond 32 bits becomes its text).
    static std::optional<StoreValue> DecodeRow(sqlite3_stmt* statement, int typeColumn);

private:
    enum class Access { None, ReadWrite, ReadOnly, Immutable };

    int Connect(const std::string& name, int flags, int busyMilliseconds);
    int OpenForReading(std::string& problem);
    std::string Describe(int rc) const;
    std::string CheckIntegrity(bool& damaged);
    std::string CheckLayout();
    StoreEntries ReadAll(bool& complete);
    StoreEntries ReadWhatStillReads();
    std::string Exec(const char* sql);
    std::string Apply(const StoreChangeSet& changes);
    bool Prepare();
    void Finalize();

    std::string path_;
    sqlite3* db_ = nullptr;
    Access access_ = Access::None;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
};

// Keeps a second game off a save the first one writes: an exclusive advisory lock on the file,
// held until the object goes. Take it before any SQLite connection opens the file, and let it go
// only after they are closed.
class SaveFileLock {
public:
    SaveFileLock() = default;
    explicit SaveFileLock(const std::string& path);
    ~SaveFileLock();
    SaveFileLock(SaveFileLock&& other) noexcept;
    SaveFileLock& operator=(SaveFileLock&& other) noexcept;

    // Another process holds the lock.
    bool HeldElsewhere() const { return heldElsewhere_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

// Renames the file and its SQLite companions to "<path>.corrupt-<time>"; returns the new name of
// the file, or nullopt (with `error`) when the file itself cannot be renamed.
std::optional<std::string> MoveSaveAside(const std::string& path, std::string& error);

}  // namespace rt
