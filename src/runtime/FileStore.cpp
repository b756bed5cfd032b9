/*
 * Keeps typed entries in memory and mirrors them to one file. The constructor loads the file,
 * getters read memory only, and a change marks the store dirty and rewrites the whole file, unless
 * an open batch puts that off. Writing goes through a draft that is renamed over the file once
 * complete. A damaged file is moved aside and its readable entries carried on; if it cannot be
 * moved, the run saves nothing, so that the file stays as it is.
 */
#include "runtime/FileStore.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "runtime/Log.h"
#include "runtime/SqliteSaveFile.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

// Decode demands this exact text, so changing it makes existing files count as damaged with no
// readable entry.
constexpr std::string_view kHeader = "truckload-store 1\n";
constexpr std::string_view kEnd = "end ";

// 32-bit FNV-1a over the type, key and value text; the multiplication is meant to wrap. Encode and
// Decode must pass the same text in the same order, or sound entries would be dropped.
std::uint32_t Checksum(char type, std::string_view key, std::string_view value) {
    std::uint32_t hash = 2166136261u;
    const auto mix = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            // The cast keeps the sum the same whether char is signed or not.
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
    };
    mix(std::string_view(&type, 1));
    mix(key);
    mix(value);
    return hash;
}

char TypeOf(const StoreValue& value) {
    if (std::holds_alternative<std::int32_t>(value)) return 'i';
    if (std::holds_alternative<float>(value)) return 'f';
    return 's';
}

std::string ValueText(const StoreValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&value)) {
        char text[32];
        // Nine significant digits bring any finite float back unchanged: 0.1f is written as
        // 0.100000001 and reads back as the same float.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(*f));
        return text;
    }
    return std::get<std::string>(value);
}

// A number must use up its whole text, so "12x" gives nothing, as does an integer too large for 32
// bits. Empty text is valid only for a string.
std::optional<StoreValue> ParseValue(char type, const std::string& text) {
    if (type == 's') return StoreValue(text);
    if (text.empty()) return std::nullopt;
    if (type == 'i') {
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return StoreValue(value);
    }
    if (type == 'f') {
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        if (end != text.c_str() + text.size()) return std::nullopt;
        return StoreValue(value);
    }
    return std::nullopt;
}

// Reads numbers and fixed text off the front of a byte string.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : rest_(bytes) {}

    bool AtEnd() const { return rest_.empty(); }
    // A mismatch consumes nothing, so the caller can probe for one text and then try another.
    bool Take(std::string_view expected) {
        if (rest_.substr(0, expected.size()) != expected) return false;
        rest_.remove_prefix(expected.size());
        return true;
    }
    // Stops at the first character that is no digit and leaves it for the next Take. Leading
    // spaces are not skipped, and a number that overflows T fails.
    template <class T>
    bool Number(T& value, int base = 10) {
        const auto [end, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value, base);
        if (ec != std::errc() || end == rest_.data()) return false;
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        return true;
    }
    bool Bytes(std::size_t count, std::string& out) {
        // Checked before copying, so a garbled length fails here without a huge allocation.
        if (rest_.size() < count) return false;
        out.assign(rest_.substr(0, count));
        rest_.remove_prefix(count);
        return true;
    }
    char Peek() const { return rest_.empty() ? '\0' : rest_.front(); }
    void Skip() { rest_.remove_prefix(1); }

private:
    std::string_view rest_;
};

void Put(MemoryStore& store, const std::string& key, const StoreValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) store.SetInt(key, *i);
    if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Writes each entry as a line with type, key size, value size and checksum, then the bytes of key
// and value. An int 12 under "coins" becomes "i 5 2", its sum, and "coins12" on the next line.
// Sizes in front let keys and values hold spaces and newlines. The last line counts the entries.
std::string FileStore::Encode(const std::vector<std::pair<std::string, StoreValue>>& entries) {
    std::string out(kHeader);
    for (const auto& [key, value] : entries) {
        const char type = TypeOf(value);
        const std::string text = ValueText(value);
        char sum[16];
        std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(Checksum(type, key, text)));
        out += type;
        out += ' ' + std::to_string(key.size()) + ' ' + std::to_string(text.size()) + ' ' + sum + '\n';
        out += key;
        out += text;
        out += '\n';
    }
    out += std::string(kEnd) + std::to_string(entries.size()) + '\n';
    return out;
}

FileStore::Decoded FileStore::Decode(const std::string& bytes) {
    Decoded decoded;
    MemoryStore read;
    Cursor cursor(bytes);
    if (!cursor.Take(kHeader)) {
        decoded.problem = "not a store file";
        return decoded;
    }
    std::size_t records = 0, damaged = 0;
    for (;;) {
        // Cannot be mistaken for a record, as those begin with i, f or s.
        if (cursor.Take(kEnd)) break;
        const char type = cursor.Peek();
        cursor.Skip();
        std::size_t keySize = 0, valueSize = 0;
        std::uint32_t sum = 0;
        std::string key, text;
        const bool framed = (type == 'i' || type == 'f' || type == 's') && cursor.Take(" ") &&
                            cursor.Number(keySize) && cursor.Take(" ") && cursor.Number(valueSize) &&
                            cursor.Take(" ") && cursor.Number(sum, 16) && cursor.Take("\n") &&
                            cursor.Bytes(keySize, key) && cursor.Bytes(valueSize, text) && cursor.Take("\n");
        // Without a sound frame the start of the next record is unknown, so reading stops and
        // keeps what came before.
        if (!framed) {
            decoded.problem = "cut short or garbled after " + Count(records, "entry", "entries");
            decoded.entries = read.All();
            return decoded;
        }
        ++records;
        const std::optional<StoreValue> value = ParseValue(type, text);
        // The frame was sound, so only this entry is dropped and reading goes on at the next one.
        if (!value || Checksum(type, key, text) != sum) {
            ++damaged;
            continue;
        }
        Put(read, key, *value);
    }
    std::size_t count = 0;
    // Only the first problem found is reported. Damaged records count towards records, so the
    // total differs only when whole records are missing or extra.
    if (!cursor.Number(count) || !cursor.Take("\n") || !cursor.AtEnd())
        decoded.problem = "its end is garbled";
    else if (count != records)
        decoded.problem = "it holds " + Count(records, "entry", "entries") + " of " + std::to_string(count);
    else if (damaged > 0)
        decoded.problem = Count(damaged, "entry fails its checksum", "entries fail their checksums");
    decoded.entries = read.All();
    return decoded;
}

// A path with nothing there gives an empty store, and the file appears with the first write. A
// folder at the path throws.
FileStore::FileStore(std::string path, WrittenHook written)
    : path_(std::move(path)), written_(std::move(written)) {
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (fs::is_directory(status)) throw std::runtime_error("the store " + path_ + " is a folder, not a file");
    if (fs::exists(status)) Load();
}

void FileStore::Load() {
    std::ifstream in(path_, std::ios::binary);
    // Going on with an empty store would let the next change replace a file that merely could not
    // be opened.
    if (!in) throw std::runtime_error("cannot read the store " + path_ + "; it was left as it is");
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) throw std::runtime_error("cannot read the store " + path_ + "; it was left as it is");
    // An empty file is an empty store.
    if (bytes.empty()) return;
    Decoded decoded = Decode(bytes);
    if (!decoded.problem.empty()) {
        Recover(std::move(decoded));
        return;
    }
    // Put goes straight to values_, past Changed, so loading does not write the file again.
    for (const auto& [key, value] : decoded.entries) Put(values_, key, value);
}

// Moves the damaged file aside and starts a fresh one holding every entry that still read.
void FileStore::Recover(Decoded decoded) {
    for (const auto& [key, value] : decoded.entries) Put(values_, key, value);
    const std::string keys = Count(decoded.entries.size(), "key that still reads", "keys that still read");
    std::string error;
    const std::optional<std::string> aside = MoveSaveAside(path_, error);
    if (!aside) {
        notice_ = "The saved progress in " + path_ + " is damaged (" + decoded.problem +
                  ") and cannot be moved aside (" + error + "): this run plays from the " + keys +
                  " and saves nothing.";
        Log::Error(notice_);
        // Without this the next change would rename a new file over the damaged one and lose what
        // did not read.
        saveNothing_ = true;
        return;
    }
    recoveryMessage_ = "The saved progress in " + path_ + " could not be read whole (" + decoded.problem +
                       "); it was kept as " + *aside + " and the " + keys +
                       " were carried into a fresh store.";
    // Set before Write, so that a failed write can replace the notice with its own;
    // recoveryMessage_ stays.
    notice_ = recoveryMessage_;
    Log::Error(recoveryMessage_);
    dirty_ = true;
    Write();
}

std::int32_t FileStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    return values_.GetInt(key, defaultValue);
}

float FileStore::GetFloat(const std::string& key, float defaultValue) const {
    return values_.GetFloat(key, defaultValue);
}

std::string FileStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return values_.GetString(key, defaultValue);
}

std::optional<StoreValue> FileStore::Get(const std::string& key) const {
    return values_.Get(key);
}

void FileStore::SetInt(const std::string& key, std::int32_t value) {
    values_.SetInt(key, value);
    Changed();
}

void FileStore::SetFloat(const std::string& key, float value) {
    values_.SetFloat(key, value);
    Changed();
}

void FileStore::SetString(const std::string& key, const std::string& value) {
    values_.SetString(key, value);
    Changed();
}

bool FileStore::HasKey(const std::string& key) const {
    return values_.HasKey(key);
}

void FileStore::DeleteKey(const std::string& key) {
    // Deleting an absent key costs no write.
    if (!values_.HasKey(key)) return;
    values_.DeleteKey(key);
    Changed();
}

void FileStore::DeleteAll() {
    values_.DeleteAll();
    Changed();
}

std::vector<std::pair<std::string, StoreValue>> FileStore::All() const {
    return values_.All();
}

void FileStore::BeginBatch() {
    ++batchDepth_;
}

void FileStore::EndBatch() {
    // Batches nest and only the outermost end writes, once for all changes. An end without a begin
    // is ignored.
    if (batchDepth_ > 0 && --batchDepth_ == 0 && dirty_) Write();
}

bool FileStore::Flush(double) {
    // Writes even inside an open batch. The result is false when the write failed or saving is
    // turned off with changes waiting.
    if (dirty_) Write();
    return !dirty_;
}

void FileStore::Changed() {
    // Set first, as Write clears it only on success; after a failure the next change or Flush
    // tries again.
    dirty_ = true;
    if (batchDepth_ == 0) Write();
}

bool FileStore::Write() {
    if (saveNothing_) return false;
    const std::string draft = path_ + ".new";
    std::string problem;
    {
        std::ofstream out(draft, std::ios::binary | std::ios::trunc);
        const std::string bytes = Encode(values_.All());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check, because buffered bytes may fail only when they are flushed.
        out.close();
        if (!out) problem = "the file " + draft + " cannot be written";
    }
    std::error_code ec;
    if (problem.empty()) {
        // The old file stays in place until the complete draft takes over its name.
        fs::rename(draft, path_, ec);
        if (ec) problem = ec.message();
    }
    if (!problem.empty()) {
        // A half-written draft goes; anything else in its place is not ours to remove.
        if (fs::is_regular_file(fs::symlink_status(draft, ec))) fs::remove(draft, ec);
        // Only the first failure of a row is logged, or each change would repeat it.
        if (!failing_) {
            failing_ = true;
            notice_ = "Progress cannot be saved to " + path_ + " (" + problem +
                      "): the changes are kept and written as soon as the file takes them.";
            Log::Error(notice_);
        }
        return false;
    }
    if (failing_) {
        failing_ = false;
        Log::Info("Progress is being saved to " + path_ + " again");
    }
    dirty_ = false;
    // Runs after dirty_ is cleared, so the hook sees a store with nothing left to write.
    if (written_) written_();
    return true;
}

}  // namespace rt
