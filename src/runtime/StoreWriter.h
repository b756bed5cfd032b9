#pragma once
// Writes a store's changes to disk off the caller's path. Sets are written in the order
// submitted, each inside one transaction: the sets waiting when the writer gets to them go in
// together as one, which is the state after the last of them. Sets whose write fails stay
// queued and are tried again, before any later one, when the next set comes in, on Flush, and
// (threaded writer) every two seconds while they wait (see RetryQueue).
//
//   auto writer = MakeStoreWriter(StoreWriterKind::Threaded, [&](const StoreChangeSet& c) {
//       return file.Commit(c);  // "" when written, otherwise why not
//   });
//   writer->Submit(std::move(changes));  // returns at once
//   writer->Flush(3.0);                  // at exit: true when everything is on disk
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/KeyValueStore.h"

namespace rt {

// What one transaction changes: optionally every key removed first, then each entry set to its
// value or (nullopt) removed.
struct StoreChangeSet {
    bool clearAll = false;
    std::map<std::string, std::optional<StoreValue>> entries;

    bool Empty() const { return !clearAll && entries.empty(); }
    void Put(const std::string& key, StoreValue value) { entries[key] = std::move(value); }
    void Remove(const std::string& key) { entries[key] = std::nullopt; }
    void RemoveAll() {
        clearAll = true;
        entries.clear();
    }
    // Changes counted for messages: one per key, one for a removal of every key.
    std::size_t Count() const { return entries.size() + (clearAll ? 1 : 0); }
    // Adds the changes of a set that comes after this one.
    void Append(const StoreChangeSet& later) {
        if (later.clearAll) RemoveAll();
        for (const auto& [key, value] : later.entries) entries[key] = value;
    }
};

// Writes one change set as one transaction; returns "" on success, otherwise the reason.
using StoreCommit = std::function<std::string(const StoreChangeSet&)>;

class StoreWriter {
public:
    virtual ~StoreWriter() = default;

    virtual void Submit(StoreChangeSet changes) = 0;
    // Waits at most `seconds` until every submitted set is written. Returns early, false, when
    // an attempt made after the call began failed. True when nothing is left to write.
    virtual bool Flush(double seconds) = 0;
    // Changes submitted and not yet written.
    virtual std::size_t PendingCount() const = 0;
    // Why the last attempt failed; "" after a success.
    virtual std::string LastError() const = 0;
    // Change sets written so far.
    virtual std::uint64_t CommittedCount() const = 0;
};

// The platform's choice: threaded where threads exist.
StoreWriterKind DefaultStoreWriterKind();

// `what` names the file in log lines. `failing` says the file is already known to refuse writes (reported
// once by the caller), so the first failure is not logged again.
std::unique_ptr<StoreWriter> MakeStoreWriter(StoreWriterKind kind, StoreCommit commit, std::string what,
                                             bool failing = false);

}  // namespace rt
