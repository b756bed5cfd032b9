#pragma once
// The persistent key-value store: integers, floats and strings by key. A typed read of a key
// that holds another type gives the caller's default. Every set is visible to reads at once and
// on its way to disk as one transaction; the sets between BeginBatch and EndBatch (a StoreBatch)
// go as one transaction together, so that one event of the game is saved whole or not at all.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt {

using StoreValue = std::variant<std::int32_t, float, std::string>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;
    virtual std::optional<StoreValue> Get(const std::string& key) const = 0;
    virtual void SetInt(const std::string& key, std::int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Every key with its value, sorted by key.
    virtual std::vector<std::pair<std::string, StoreValue>> All() const = 0;

    // Batches nest; the outermost EndBatch sends everything set since its BeginBatch.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
    // Waits at most `seconds` until every change so far is on disk; true when it is. Returns
    // sooner, false, when the file refuses the write.
    virtual bool Flush(double /*seconds*/) { return true; }
};

// Groups the sets of one event into one transaction for as long as it lives:
//   { rt::StoreBatch batch(rt::Prefs::Store()); user.SetKeyCount(..); user.SetNormalPassLevel(..); }
class StoreBatch {
public:
    explicit StoreBatch(KeyValueStore& store) : store_(store) { store_.BeginBatch(); }
    ~StoreBatch() { store_.EndBatch(); }
    StoreBatch(const StoreBatch&) = delete;
    StoreBatch& operator=(const StoreBatch&) = delete;

private:
    KeyValueStore& store_;
};

// In memory, for tests and for runs that must not touch the player's save.
class MemoryStore final : public KeyValueStore {
public:
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
    std::optional<StoreValue> Get(const std::string& key) const override;
    void SetInt(const std::string& key, std::int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<std::pair<std::string, StoreValue>> All() const override;

private:
    std::vector<std::pair<std::string, StoreValue>> values_;  // sorted by key
};

enum class StoreWriterKind {
    Synchronous,  // each transaction is written inside the set that ends it (browsers, tests)
    Threaded,     // a thread of the store's own writes; a set never waits for the disk
};

// One SQLite file, WAL journal. Values are read once at open and kept in memory; each change
// goes to a writer that commits it as one transaction, in order. A change the file does not take
// stays pending and goes in with the next write that succeeds; at destruction the store waits a
// bounded time for the writer and logs what could not be saved.
//
// Opening never moves aside a file that opens and passes the full integrity check. A save that
// reads but cannot be written (write-protected, a read-only folder, a lock held by another
// program, companions that are folders) is played from, with Notice() saying so. A file that
// fails the check, or is not a store, is moved aside to "<file>.corrupt-<time>" with its
// companions, and every key that still reads is carried into a fresh store (RecoveryMessage()). While another
// process of the game holds the save, this one reads it and saves nothing.
class SqliteStore final : public KeyValueStore {
public:
    struct Options {
        StoreWriterKind writer;
        double exitWaitSeconds = 3.0;
        Options();
    };

    // Opens (or creates) the store. Throws std::runtime_error when no fresh file can be created
    // at that path, or when the file cannot be read at all (it is left where it is). A database
    // with another layout is no store: it is moved aside like a damaged one.
    explicit SqliteStore(const std::string& path, Options options = Options());
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    const std::string& Path() const { return path_; }
    // Set when a damaged file was moved aside.
    const std::string& RecoveryMessage() const { return recoveryMessage_; }
    // The one thing to tell the player about this save, or "": the recovery above, or why
    // progress cannot be saved in this run.
    const std::string& Notice() const { return notice_; }
    // False when this run writes nothing at all (another game holds the save, or a damaged file
    // could not be replaced).
    bool CanSave() const;
    // Changes set but not yet on disk.
    std::size_t PendingCount() const;

    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
    std::optional<StoreValue> Get(const std::string& key) const override;
    void SetInt(const std::string& key, std::int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<std::pair<std::string, StoreValue>> All() const override;
    void BeginBatch() override;
    void EndBatch() override;
    bool Flush(double seconds) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string recoveryMessage_;
    std::string notice_;
};

class Prefs {
public:
    // The store of the running application's platform, chosen by the executable.
    static KeyValueStore& Store();
    // The default save file: SDL's per-user preference folder + "progress.db"; when SDL is not
    // available, $XDG_DATA_HOME/truckload (or ~/.local/share/truckload).
    static std::string DefaultSavePath();
};

}  // namespace rt
