#pragma once
// The key-value store kept as one small file, rewritten whole on every change: for a platform
// whose files only become durable when the platform copies them somewhere (a browser's
// IndexedDB), where a database's journal protects nothing.
//
//   rt::FileStore store("/save/progress.kv", [] { CopyFilesToTheBrowser(); });
//   store.SetInt("userNormalPassLevel", 3);   // the file is replaced, then the hook runs
//
// Each write goes to "<file>.new" first and is renamed over the file, so the file always holds
// one complete state. Every entry carries its own checksum and the file ends with the number of
// entries: a file that fails either check is damaged. A damaged file is moved aside to
// "<file>.corrupt-<time>", every entry that still reads is carried into a fresh file, and
// Notice() says so (also on the error log). A write that fails keeps the changes in memory and
// tries again with the next change; Notice() says once that progress cannot be saved.
//
// File layout (bytes, so keys and texts may hold anything):
//   truckload-store 1\n
//   <type> <key bytes> <value bytes> <checksum>\n<key><value>\n     once per key, in key order
//   end <entries>\n
// type is i (32-bit integer), f (float, "%.9g") or s (string); the checksum is FNV-1a (32 bits,
// lower-case hex) over the type letter, the key and the value.
#include <cstddef>
#include <functional>
#include <string>

#include "runtime/KeyValueStore.h"

namespace rt {

class FileStore final : public KeyValueStore {
public:
    // Runs after each successful write of the file (a platform copies it to durable storage).
    using WrittenHook = std::function<void()>;

    // Reads the file, or starts empty when there is none (the file is created with the first
    // change). Throws std::runtime_error when the path is a folder or the file exists but cannot
    // be read at all (it is left as it is).
    explicit FileStore(std::string path, WrittenHook written = {});

    const std::string& Path() const { return path_; }
    // Set when a damaged file was moved aside.
    const std::string& RecoveryMessage() const { return recoveryMessage_; }
    // The one thing to tell the player about this save, or "".
    const std::string& Notice() const { return notice_; }
    // Changes not yet in the file.
    bool Dirty() const { return dirty_; }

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
    // Writes what is pending; true when the file holds every change. Never waits.
    bool Flush(double seconds) override;

    // What a file's bytes hold: the entries that read, and why the rest does not ("" when whole).
    struct Decoded {
        std::vector<std::pair<std::string, StoreValue>> entries;  // sorted by key
        std::string problem;
    };
    static std::string Encode(const std::vector<std::pair<std::string, StoreValue>>& entries);
    static Decoded Decode(const std::string& bytes);

private:
    void Load();
    void Recover(Decoded decoded);
    void Changed();
    bool Write();

    std::string path_;
    WrittenHook written_;
    MemoryStore values_;
    int batchDepth_ = 0;
    bool dirty_ = false;
    bool failing_ = false;
    bool saveNothing_ = false;
    std::string recoveryMessage_;
    std::string notice_;
};

}  // namespace rt
