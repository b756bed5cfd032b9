#pragma once
// Items worked off in order by a handler that may fail, either on a thread of the queue's own or
// inside Push and Flush on the caller's thread (browsers have no threads). An item the handler
// refuses stays at the head and is offered again, before any later one, when the next item comes
// in, on Flush, and (threaded) every `retryInterval` while items wait.
//
//   rt::RetryQueue<Event>::Hooks hooks;
//   hooks.handle = [&](const Event& e) { return backend.Send(e); };  // "" when it took it
//   rt::RetryQueue<Event> queue(rt::RetryQueue<Event>::Threaded, std::move(hooks));
//   queue.Push(event);  // returns at once
//   queue.Flush(2.0);   // at exit: true when every item was handled
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

namespace rt {

template <class Item>
class RetryQueue {
public:
    enum Mode { Synchronous, Threaded };

    struct Hooks {
        // Handles one item; "" when it is done with it, otherwise why not.
        std::function<std::string(const Item&)> handle;
        // When set, the items waiting are joined into one, handled as one attempt that covers
        // them all; otherwise they are handled one at a time.
        std::function<Item(const std::deque<Item>&)> join;
        // What an item counts for in WaitingWeight (1 when unset).
        std::function<std::size_t(const Item&)> weight;
        // The first failure of a run of them, the first success after one, a full queue. Called
        // with the queue's lock held: they must not call back into the queue.
        std::function<void(const Item& head, const std::string& error)> failed;
        std::function<void()> recovered;
        std::function<void(std::size_t capacity)> overflowed;
    };

    // `failing`: the handler is known to refuse items already (reported by the caller), so its
    // first refusal is not reported again.
    RetryQueue(Mode mode, Hooks hooks, std::size_t capacity = std::numeric_limits<std::size_t>::max(),
               std::chrono::milliseconds retryInterval = std::chrono::seconds(2), bool failing = false)
        : hooks_(std::move(hooks)), capacity_(capacity), retryInterval_(retryInterval), failing_(failing) {
        if (mode == Threaded) thread_ = std::thread([this] { Run(); });
    }

    ~RetryQueue() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        thread_.join();
    }

    RetryQueue(const RetryQueue&) = delete;
    RetryQueue& operator=(const RetryQueue&) = delete;

    // False when the queue is full and the item was dropped.
    bool Push(Item item) {
        std::unique_lock lock(mutex_);
        if (items_.size() >= capacity_) {
            if (!overflowing_ && hooks_.overflowed) hooks_.overflowed(capacity_);
            overflowing_ = true;
            ++dropped_;
            return false;
        }
        overflowing_ = false;
        items_.push_back(std::move(item));
        if (!thread_.joinable()) {
            DrainHere(lock);
            return true;
        }
        retryNow_ = true;
        lock.unlock();
        work_.notify_one();
        return true;
    }

    // Waits at most `seconds` until every item is handled. Returns early, false, when an attempt
    // made after the call began failed. True when nothing waits.
    bool Flush(double seconds) {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) {
            DrainHere(lock);
            return items_.empty();
        }
        if (items_.empty()) return true;
        const std::uint64_t firstNewAttempt = started_ + 1;
        retryNow_ = true;
        work_.notify_one();
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(seconds));
        progress_.wait_until(lock, deadline,
                             [&] { return items_.empty() || (failing_ && finished_ >= firstNewAttempt); });
        return items_.empty();
    }

    std::size_t WaitingCount() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    std::size_t WaitingWeight() const {
        std::lock_guard lock(mutex_);
        std::size_t total = 0;
        for (const Item& item : items_) total += hooks_.weight ? hooks_.weight(item) : 1;
        return total;
    }
    std::size_t DroppedCount() const {
        std::lock_guard lock(mutex_);
        return dropped_;
    }
    // Items handled so far.
    std::uint64_t HandledCount() const {
        std::lock_guard lock(mutex_);
        return handled_;
    }
    // Why the last attempt failed; "" after a success.
    std::string LastError() const {
        std::lock_guard lock(mutex_);
        return lastError_;
    }

private:
    // One attempt at the head. The thread lets the lock go while the handler works (it copies
    // what it offers); on the caller's thread the lock stays, so attempts never overlap.
    void Attempt(std::unique_lock<std::mutex>& lock) {
        const std::size_t taken = hooks_.join ? items_.size() : 1;
        const Item offered = hooks_.join && taken > 1 ? hooks_.join(items_) : items_.front();
        ++started_;
        const bool threaded = thread_.joinable();
        if (threaded) lock.unlock();
        std::string error = hooks_.handle(offered);
        if (threaded) lock.lock();
        ++finished_;
        if (error.empty()) {
            // Only the attempt removes items, and new ones go behind those it covered.
            for (std::size_t i = 0; i < taken; ++i) items_.pop_front();
            handled_ += taken;
            if (failing_ && hooks_.recovered) hooks_.recovered();
            failing_ = false;
        } else {
            if (!failing_ && hooks_.failed) hooks_.failed(items_.front(), error);
            failing_ = true;
        }
        lastError_ = std::move(error);
        progress_.notify_all();
    }

    void DrainHere(std::unique_lock<std::mutex>& lock) {
        while (!items_.empty()) {
            Attempt(lock);
            if (failing_) return;
        }
    }

    // Waits for something to handle; false when the queue is to stop.
    bool WaitForWork(std::unique_lock<std::mutex>& lock) {
        work_.wait(lock, [&] { return stop_ || !items_.empty(); });
        if (stop_) return false;
        if (failing_ && !retryNow_) work_.wait_for(lock, retryInterval_, [&] { return stop_ || retryNow_; });
        return !stop_;
    }

    void Run() {
        std::unique_lock lock(mutex_);
        while (WaitForWork(lock)) {
            retryNow_ = false;
            Attempt(lock);
        }
    }

    Hooks hooks_;
    const std::size_t capacity_;
    const std::chrono::milliseconds retryInterval_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable progress_;
    std::deque<Item> items_;
    std::string lastError_;
    std::uint64_t handled_ = 0;
    std::uint64_t started_ = 0;
    std::uint64_t finished_ = 0;
    std::size_t dropped_ = 0;
    bool failing_;
    bool overflowing_ = false;
    bool retryNow_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts once every other member is in place
};

}  // namespace rt
