#pragma once
// The persistent key-value store: integers, floats and strings by key. A typed read of a key
// that holds another type gives the caller's default. Every set is written through at once.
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

// One SQLite file, WAL journal: every set is one committed transaction before it returns.
// A file that cannot be opened or read as a store is moved aside to "<file>.corrupt-<time>"
// and a fresh store is started; RecoveryMessage() then says what happened.
class SqliteStore final : public KeyValueStore {
public:
    // Opens (or creates) the store. Throws std::runtime_error only when not even a fresh file
    // can be created at that path, or when another process holds the file locked (a busy file
    // is not damaged, so it is left where it is).
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;

    const std::string& Path() const { return path_; }
    const std::string& RecoveryMessage() const { return recoveryMessage_; }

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
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string recoveryMessage_;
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
