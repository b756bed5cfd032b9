/*
 * Keeps the store's values in memory and passes changes on to a writer that commits them to the
 * save file. Getters read only the map; setters and deletes update it at once and collect a change
 * set, which EndOfChange submits unless a batch is open. The constructor locks and reads an
 * existing file, recovers it if damaged, and settles whether the run saves, starts with a failing
 * writer, or has none and merely counts what is lost. The destructor flushes and logs what could
 * not be saved.
 */
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"
#include "runtime/SqliteSaveFile.h"
#include "runtime/StoreWriter.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

struct SqliteStore::Impl {
    std::map<std::string, StoreValue> values;
    // Changes since the last transaction was sent.
    StoreChangeSet changes;
    // Batches nest: only the EndBatch that brings this back to 0 sends the changes.
    int batchDepth = 0;
    double exitWaitSeconds = 0.0;
    // Destroyed in reverse: the writer stops before the file closes, the lock goes last.
    SaveFileLock lock;
    std::unique_ptr<SqliteSaveFile> file;
    std::unique_ptr<StoreWriter> writer;  // none: this run saves nothing
    std::string whyNothingIsSaved;
    // Changes dropped for want of a writer, kept as a number for PendingCount and the destructor's
    // message.
    std::size_t unsaved = 0;

    // Fills the map without recording changes, since a healthy file already holds these values;
    // Recover records them itself for its fresh file.
    void Load(StoreEntries entries) {
        for (auto& [key, value] : entries) values.insert_or_assign(std::move(key), std::move(value));
    }

    void Change(const std::string& key, StoreValue value) {
        auto it = values.find(key);
        // Setting the value a key already has sends nothing. The comparison includes the type, so
        // the int 1 over the float 1.0 is a change.
        if (it != values.end() && it->second == value) return;
        values.insert_or_assign(key, value);
        changes.Put(key, std::move(value));
        EndOfChange();
    }

    // Outside a batch every change is a transaction of its own.
    void EndOfChange() {
        if (batchDepth > 0 || changes.Empty()) return;
        if (writer)
            writer->Submit(std::move(changes));
        else
            unsaved += changes.Count();
        // A set that was moved from has no promised content, so collecting starts with a new one.
        changes = StoreChangeSet();
    }

    void StartWriter(StoreWriterKind kind, const std::string& path, bool failing) {
        // The writer keeps this plain pointer, so the file object must not be replaced once the
        // writer runs; Recover, which replaces it, comes before.
        SqliteSaveFile* target = file.get();
        writer = MakeStoreWriter(
            kind, [target](const StoreChangeSet& c) { return target->Commit(c); }, path, failing);
    }

    void SaveNothing(std::string why) {
        whyNothingIsSaved = std::move(why);
        // Closes the connection. The constructor also takes a null file after Recover as the sign
        // to stop there.
        file.reset();
    }

    // Moves the damaged file aside and starts a fresh one holding every key that still read. The
    // carried keys are the first transaction of the fresh store.
    void Recover(const std::string& path, SqliteSaveFile::Reading& reading, std::string& recoveryMessage,
                 std::string& notice) {
        // SQLite has to let go of the file before it and its companions are renamed.
        file->Close();
        const std::size_t carried = reading.values.size();
        // Copied before Load moves the values out. The fresh file starts empty, so each carried
        // key has to count as a change to reach it.
        for (const auto& [key, value] : reading.values) changes.Put(key, value);
        Load(std::move(reading.values));
        const std::string keys = Count(carried, "key that still reads", "keys that still read");

        std::string error;
        const std::optional<std::string> aside = MoveSaveAside(path, error);
        if (!aside) {
            notice = "The saved progress in " + path + " is damaged (" + reading.problem +
                     ") and cannot be moved aside (" + error + "): this run plays from the " + keys +
                     " and saves nothing.";
            Log::Error(notice);
            SaveNothing("the damaged save could not be replaced");
            return;
        }
        // The lock belongs to the open file and not to its name, so after the rename it covers the
        // copy kept aside. It is held until Recover returns, while the fresh file gets a lock of
        // its own.
        SaveFileLock damagedFileLock = std::move(lock);
        try {
            file = std::make_unique<SqliteSaveFile>(path);
            file->Create();
        } catch (const std::exception& e) {
            notice = "The saved progress in " + path + " was damaged (" + reading.problem +
                     "); it was kept as " + *aside + ", but no fresh store can be started (" + e.what() +
                     "): this run plays from the " + keys + " and saves nothing.";
            Log::Error(notice);
            SaveNothing("no fresh store could be started");
            return;
        }
        lock = SaveFileLock(path);
        recoveryMessage = "The saved progress in " + path + " could not be read whole (" + reading.problem +
                          "); it was kept as " + *aside + " and the " + keys +
                          " were carried into a fresh store.";
        notice = recoveryMessage;
        Log::Error(recoveryMessage);
    }
};

SqliteStore::Options::Options() : writer(DefaultStoreWriterKind()) {}

SqliteStore::SqliteStore(const std::string& path, Options options)
    : impl_(std::make_unique<Impl>()), path_(path) {
    Impl& s = *impl_;
    s.exitWaitSeconds = options.exitWaitSeconds;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) throw std::runtime_error("the store " + path + " is a folder, not a file");
    s.file = std::make_unique<SqliteSaveFile>(path);

    std::string whyNotWritable;
    if (!fs::exists(status)) {
        s.file->Create();
        // SaveFileLock opens a file but does not create one, so a new store has to exist first.
        s.lock = SaveFileLock(path);
    } else {
        // Taken before SQLite opens the file: closing a descriptor of ours later must not drop
        // the locks SQLite holds on it.
        s.lock = SaveFileLock(path);
        SqliteSaveFile::Reading reading = s.file->Read();
        switch (reading.health) {
            case SqliteSaveFile::Health::Unreadable:
                // A lock or missing permissions may pass, so the file is not moved aside as a
                // damaged one would be.
                throw std::runtime_error("cannot read the store " + path + " (" + reading.problem +
                                         "); it was left as it is");
            case SqliteSaveFile::Health::Foreign:
                // A foreign database comes without values, so Recover keeps it aside and carries 0
                // keys.
                reading.problem = "not a store of this game: " + reading.problem;
                [[fallthrough]];
            case SqliteSaveFile::Health::Damaged:
                s.Recover(path, reading, recoveryMessage_, notice_);
                if (!s.file) return;
                break;
            case SqliteSaveFile::Health::Healthy:
                s.Load(std::move(reading.values));
                whyNotWritable = reading.problem;
                break;
        }
    }

    // Tested after the read, because the run still plays from the values in the file.
    if (s.lock.HeldElsewhere()) {
        notice_ = "Another game is using the save " + path + ": this run plays from it and saves nothing.";
        Log::Error(notice_);
        s.SaveNothing("another game was using the save");
        return;
    }
    // Skipped when the read already gave a reason, and after a recovery, whose Create has proved a
    // write.
    if (whyNotWritable.empty() && recoveryMessage_.empty()) whyNotWritable = s.file->PrepareWrites();
    if (!whyNotWritable.empty()) {
        notice_ = "Progress cannot be saved to " + path + " (" + whyNotWritable +
                  "): this run plays from the save as it is and writes it as soon as the file takes writes.";
        Log::Error(notice_);
    }
    const bool failing = !whyNotWritable.empty();
    s.StartWriter(options.writer, path, failing);
    if (!s.changes.Empty()) s.EndOfChange();
}

SqliteStore::~SqliteStore() {
    Impl& s = *impl_;
    // A batch still open at exit would hold its changes back.
    s.batchDepth = 0;
    s.EndOfChange();
    if (s.writer) {
        if (!s.writer->Flush(s.exitWaitSeconds))
            Log::Error(Count(s.writer->PendingCount(), "change", "changes") + " could not be saved to " +
                       path_ + " (" + s.writer->LastError() + "); they are lost.");
        s.writer.reset();
    } else if (s.unsaved > 0) {
        Log::Error("Nothing of this run was saved to " + path_ + " (" + s.whyNothingIsSaved +
                   "): " + Count(s.unsaved, "change is", "changes are") + " lost.");
    }
}

bool SqliteStore::CanSave() const {
    return impl_->writer != nullptr;
}

std::size_t SqliteStore::PendingCount() const {
    const Impl& s = *impl_;
    // Counts the changes an open batch holds back, plus those waiting in the writer or, without
    // one, those dropped.
    return s.changes.Count() + (s.writer ? s.writer->PendingCount() : s.unsaved);
}

std::optional<StoreValue> SqliteStore::Get(const std::string& key) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::nullopt;
    return it->second;
}

namespace {

template <class T>
T TypedOr(const std::optional<StoreValue>& value, const T& defaultValue) {
    // A value of another type gives the default as well, without conversion: GetFloat on a key
    // holding the int 3 returns defaultValue.
    if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
    return defaultValue;
}

}  // namespace

std::int32_t SqliteStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    return TypedOr(Get(key), defaultValue);
}

float SqliteStore::GetFloat(const std::string& key, float defaultValue) const {
    return TypedOr(Get(key), defaultValue);
}

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return TypedOr(Get(key), defaultValue);
}

void SqliteStore::SetInt(const std::string& key, std::int32_t value) {
    impl_->Change(key, value);
}

void SqliteStore::SetFloat(const std::string& key, float value) {
    impl_->Change(key, value);
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
    impl_->Change(key, value);
}

bool SqliteStore::HasKey(const std::string& key) const {
    return impl_->values.count(key) > 0;
}

void SqliteStore::DeleteKey(const std::string& key) {
    Impl& s = *impl_;
    // Deleting a key that is not there sends nothing.
    if (s.values.erase(key) == 0) return;
    s.changes.Remove(key);
    s.EndOfChange();
}

void SqliteStore::DeleteAll() {
    Impl& s = *impl_;
    s.values.clear();
    s.changes.RemoveAll();
    s.EndOfChange();
}

std::vector<std::pair<std::string, StoreValue>> SqliteStore::All() const {
    return {impl_->values.begin(), impl_->values.end()};
}

void SqliteStore::BeginBatch() {
    ++impl_->batchDepth;
}

void SqliteStore::EndBatch() {
    Impl& s = *impl_;
    // An EndBatch without a BeginBatch is ignored, so the depth does not fall below 0.
    if (s.batchDepth > 0 && --s.batchDepth == 0) s.EndOfChange();
}

bool SqliteStore::Flush(double seconds) {
    const Impl& s = *impl_;
    if (!s.writer) return false;
    // Does not end an open batch: while one holds changes back the answer is false, even if the
    // writer has finished.
    return s.writer->Flush(seconds) && s.changes.Empty();
}

}  // namespace rt
