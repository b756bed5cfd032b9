#include "runtime/StoreWriter.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "runtime/Log.h"

namespace rt {

namespace {

constexpr auto kRetryInterval = std::chrono::seconds(2);

// The sets waiting in the queue as one.
StoreChangeSet Merged(const std::deque<StoreChangeSet>& queue) {
    StoreChangeSet merged;
    for (const StoreChangeSet& changes : queue) merged.Append(changes);
    return merged;
}

// Says once when writing starts to fail and once when it works again.
class FailureReport {
public:
    FailureReport(std::string what, bool failing) : what_(std::move(what)), failing_(failing) {}

    void Failed(const std::string& error) {
        if (!failing_)
            Log::Error("Progress could not be saved to " + what_ + " (" + error +
                       "); the changes are kept and written as soon as the file takes them");
        failing_ = true;
    }
    void Succeeded() {
        if (failing_) Log::Info("Progress is being saved to " + what_ + " again");
        failing_ = false;
    }
    bool Failing() const { return failing_; }

private:
    std::string what_;
    bool failing_;
};

class SynchronousStoreWriter final : public StoreWriter {
public:
    SynchronousStoreWriter(StoreCommit commit, std::string what, bool failing)
        : commit_(std::move(commit)), report_(std::move(what), failing) {}

    void Submit(StoreChangeSet changes) override {
        pending_ += changes.Count();
        queue_.push_back(std::move(changes));
        Drain();
    }

    bool Flush(double) override {
        Drain();
        return queue_.empty();
    }

    std::size_t PendingCount() const override { return pending_; }
    std::string LastError() const override { return lastError_; }
    std::uint64_t CommittedCount() const override { return committed_; }

private:
    void Drain() {
        if (queue_.empty()) return;
        lastError_ = commit_(queue_.size() == 1 ? queue_.front() : Merged(queue_));
        if (!lastError_.empty()) {
            report_.Failed(lastError_);
            return;
        }
        committed_ += queue_.size();
        queue_.clear();
        pending_ = 0;
        report_.Succeeded();
    }

    StoreCommit commit_;
    FailureReport report_;
    std::deque<StoreChangeSet> queue_;
    std::size_t pending_ = 0;
    std::string lastError_;
    std::uint64_t committed_ = 0;
};

class ThreadedStoreWriter final : public StoreWriter {
public:
    ThreadedStoreWriter(StoreCommit commit, std::string what, bool failing)
        : commit_(std::move(commit)), report_(std::move(what), failing), thread_([this] { Run(); }) {}

    ~ThreadedStoreWriter() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        thread_.join();
    }

    void Submit(StoreChangeSet changes) override {
        {
            std::lock_guard lock(mutex_);
            pending_ += changes.Count();
            queue_.push_back(std::move(changes));
            retryNow_ = true;
        }
        work_.notify_one();
    }

    bool Flush(double seconds) override {
        std::unique_lock lock(mutex_);
        if (queue_.empty()) return true;
        // The first attempt that starts after this call; a failure before it says nothing new.
        const std::uint64_t firstNewAttempt = started_ + 1;
        retryNow_ = true;
        work_.notify_one();
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(seconds));
        progress_.wait_until(lock, deadline, [&] {
            return queue_.empty() || (report_.Failing() && finished_ >= firstNewAttempt);
        });
        return queue_.empty();
    }

    std::size_t PendingCount() const override {
        std::lock_guard lock(mutex_);
        return pending_;
    }
    std::string LastError() const override {
        std::lock_guard lock(mutex_);
        return lastError_;
    }
    std::uint64_t CommittedCount() const override {
        std::lock_guard lock(mutex_);
        return committed_;
    }

private:
    // Waits for something to write; false when the writer is to stop.
    bool WaitForWork(std::unique_lock<std::mutex>& lock) {
        work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return false;
        if (report_.Failing() && !retryNow_)
            work_.wait_for(lock, kRetryInterval, [&] { return stop_ || retryNow_; });
        return !stop_;
    }

    void Run() {
        std::unique_lock lock(mutex_);
        while (WaitForWork(lock)) {
            retryNow_ = false;
            const std::size_t taken = queue_.size();
            StoreChangeSet changes = Merged(queue_);
            ++started_;
            lock.unlock();
            std::string error = commit_(changes);
            lock.lock();
            ++finished_;
            if (error.empty()) {
                // Only this thread removes from the queue; what came in meanwhile stays.
                for (std::size_t i = 0; i < taken; ++i) {
                    pending_ -= queue_.front().Count();
                    queue_.pop_front();
                }
                committed_ += taken;
                report_.Succeeded();
            } else {
                report_.Failed(error);
            }
            lastError_ = std::move(error);
            progress_.notify_all();
        }
    }

    StoreCommit commit_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable progress_;
    std::deque<StoreChangeSet> queue_;
    FailureReport report_;
    std::size_t pending_ = 0;
    std::string lastError_;
    std::uint64_t committed_ = 0;
    std::uint64_t started_ = 0;
    std::uint64_t finished_ = 0;
    bool retryNow_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts once every other member is in place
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
    if (kind == StoreWriterKind::Synchronous)
        return std::make_unique<SynchronousStoreWriter>(std::move(commit), std::move(what), failing);
    return std::make_unique<ThreadedStoreWriter>(std::move(commit), std::move(what), failing);
}

}  // namespace rt
