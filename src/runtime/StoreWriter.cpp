/*
 * Adapts a generic retry queue to a store's change sets. The queue does the ordering, waiting and
 * retrying, while the hooks built here commit a set, merge the waiting ones, weigh them and log
 * failures and recoveries. Submitted sets move into the queue, and the status methods just pass on
 * the queue's answers.
 */
#include "runtime/StoreWriter.h"

#include "runtime/Log.h"
#include "runtime/RetryQueue.h"

namespace rt {

namespace {

class QueuedStoreWriter final : public StoreWriter {
public:
    QueuedStoreWriter(StoreWriterKind kind, StoreCommit commit, const std::string& what, bool failing)
        : queue_(kind == StoreWriterKind::Threaded ? Queue::Threaded : Queue::Synchronous,
                 Hooks(std::move(commit), what), std::numeric_limits<std::size_t>::max(),
                 std::chrono::seconds(2), failing) {}

    void Submit(StoreChangeSet changes) override { queue_.Push(std::move(changes)); }
    bool Flush(double seconds) override { return queue_.Flush(seconds); }
    std::size_t PendingCount() const override { return queue_.WaitingWeight(); }
    std::string LastError() const override { return queue_.LastError(); }
    std::uint64_t CommittedCount() const override { return queue_.HandledCount(); }

private:
    using Queue = RetryQueue<StoreChangeSet>;

    // The two logging hooks capture the name by value, because they outlive the constructor
    // argument it came from.
    static Queue::Hooks Hooks(StoreCommit commit, const std::string& what) {
        Queue::Hooks hooks;
        hooks.handle = std::move(commit);
        // The sets waiting go in as one transaction: the state after the last of them.
        hooks.join = [](const std::deque<StoreChangeSet>& waiting) {
            StoreChangeSet merged;
            // Oldest first, since later entries win: {a=1, b=2} followed by {a removed} merges to
            // a removed, b=2. A set with clearAll also discards whatever was merged before it.
            for (const StoreChangeSet& changes : waiting) merged.Append(changes);
            return merged;
        };
        // Makes PendingCount a number of changes, not of sets: clearAll plus three entries weighs
        // 4.
        hooks.weight = [](const StoreChangeSet& changes) { return changes.Count(); };
        hooks.failed = [what](const StoreChangeSet&, const std::string& error) {
            Log::Error("Progress could not be saved to " + what + " (" + error +
                       "); the changes are kept and written as soon as the file takes them");
        };
        hooks.recovered = [what] { Log::Info("Progress is being saved to " + what + " again"); };
        return hooks;
    }

    Queue queue_;
};

}  // namespace

StoreWriterKind DefaultStoreWriterKind() {
#ifdef __EMSCRIPTEN__
    return StoreWriterKind::Synchronous;
#else
    return StoreWriterKind::Threaded;
#endif
}

std::unique_ptr<StoreWriter> MakeStoreWriter(StoreWriterKind kind, StoreCommit commit, std::string what,
                                             bool failing) {
    return std::make_unique<QueuedStoreWriter>(kind, std::move(commit), what, failing);
}

}  // namespace rt
