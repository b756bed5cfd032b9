#include "ads/AnalyticsDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "runtime/Log.h"

namespace {

constexpr auto kRetryInterval = std::chrono::seconds(1);

// Sends one event; "" when the back end took it, otherwise why not.
std::string TrySend(AnalyticsBackend& backend, const AnalyticsEvent& event) {
    try {
        backend.Send(event);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// The queue and its reports, shared by both dispatchers; callers hold their own lock.
class EventQueue {
public:
    explicit EventQueue(std::size_t capacity) : capacity_(capacity) {}

    bool Add(AnalyticsEvent event) {
        if (events_.size() >= capacity_) {
            if (!overflowing_)
                rt::Log::Error(
                    "Analytics: " + std::to_string(capacity_) +
                    " events are waiting for the back end; new events are dropped until it takes them");
            overflowing_ = true;
            ++dropped_;
            return false;
        }
        overflowing_ = false;
        events_.push_back(std::move(event));
        return true;
    }
    void Failed(const AnalyticsEvent& event, const std::string& error) {
        if (!failing_)
            rt::Log::Error("Analytics: event \"" + event.name + "\" could not be stored (" + error +
                           "); it and the events after it wait and are sent again");
        failing_ = true;
    }
    void Sent() {
        events_.pop_front();
        failing_ = false;
    }
    bool Empty() const { return events_.empty(); }
    std::size_t Size() const { return events_.size(); }
    std::size_t Dropped() const { return dropped_; }
    bool Failing() const { return failing_; }
    const AnalyticsEvent& Front() const { return events_.front(); }

private:
    std::size_t capacity_;
    std::deque<AnalyticsEvent> events_;
    std::size_t dropped_ = 0;
    bool overflowing_ = false;
    bool failing_ = false;
};

class SynchronousDispatcher final : public AnalyticsDispatcher {
public:
    SynchronousDispatcher(std::shared_ptr<AnalyticsBackend> backend, std::size_t capacity)
        : backend_(std::move(backend)), queue_(capacity) {}

    bool Push(AnalyticsEvent event) override {
        std::lock_guard lock(mutex_);
        const bool queued = queue_.Add(std::move(event));
        Drain();
        return queued;
    }
    bool Flush(double) override {
        std::lock_guard lock(mutex_);
        Drain();
        return queue_.Empty();
    }
    std::size_t WaitingCount() const override {
        std::lock_guard lock(mutex_);
        return queue_.Size();
    }
    std::size_t DroppedCount() const override {
        std::lock_guard lock(mutex_);
        return queue_.Dropped();
    }

private:
    void Drain() {
        while (!queue_.Empty()) {
            if (const std::string error = TrySend(*backend_, queue_.Front()); !error.empty()) {
                queue_.Failed(queue_.Front(), error);
                return;
            }
            queue_.Sent();
        }
    }

    std::shared_ptr<AnalyticsBackend> backend_;
    mutable std::mutex mutex_;
    EventQueue queue_;
};

class ThreadedDispatcher final : public AnalyticsDispatcher {
public:
    ThreadedDispatcher(std::shared_ptr<AnalyticsBackend> backend, std::size_t capacity)
        : backend_(std::move(backend)), queue_(capacity), thread_([this] { Run(); }) {}

    ~ThreadedDispatcher() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        thread_.join();
    }

    bool Push(AnalyticsEvent event) override {
        bool queued = false;
        {
            std::lock_guard lock(mutex_);
            queued = queue_.Add(std::move(event));
            retryNow_ = true;
        }
        work_.notify_one();
        return queued;
    }

    bool Flush(double seconds) override {
        std::unique_lock lock(mutex_);
        if (queue_.Empty()) return true;
        const std::uint64_t firstNewAttempt = started_ + 1;
        retryNow_ = true;
        work_.notify_one();
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(seconds));
        progress_.wait_until(lock, deadline, [&] {
            return queue_.Empty() || (queue_.Failing() && finished_ >= firstNewAttempt);
        });
        return queue_.Empty();
    }

    std::size_t WaitingCount() const override {
        std::lock_guard lock(mutex_);
        return queue_.Size();
    }
    std::size_t DroppedCount() const override {
        std::lock_guard lock(mutex_);
        return queue_.Dropped();
    }

private:
    bool WaitForWork(std::unique_lock<std::mutex>& lock) {
        work_.wait(lock, [&] { return stop_ || !queue_.Empty(); });
        if (stop_) return false;
        if (queue_.Failing() && !retryNow_)
            work_.wait_for(lock, kRetryInterval, [&] { return stop_ || retryNow_; });
        return !stop_;
    }

    void Run() {
        std::unique_lock lock(mutex_);
        while (WaitForWork(lock)) {
            retryNow_ = false;
            // Only this thread removes events, and the queue keeps the front where it is.
            const AnalyticsEvent& event = queue_.Front();
            ++started_;
            lock.unlock();
            const std::string error = TrySend(*backend_, event);
            lock.lock();
            ++finished_;
            if (error.empty())
                queue_.Sent();
            else
                queue_.Failed(event, error);
            progress_.notify_all();
        }
    }

    std::shared_ptr<AnalyticsBackend> backend_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable progress_;
    EventQueue queue_;
    std::uint64_t started_ = 0;
    std::uint64_t finished_ = 0;
    bool retryNow_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts once every other member is in place
};

}  // namespace

AnalyticsDelivery DefaultAnalyticsDelivery() {
#ifdef __EMSCRIPTEN__
    return AnalyticsDelivery::Synchronous;
#else
    return AnalyticsDelivery::Threaded;
#endif
}

std::unique_ptr<AnalyticsDispatcher> MakeAnalyticsDispatcher(std::shared_ptr<AnalyticsBackend> backend,
                                                             AnalyticsDelivery delivery,
                                                             std::size_t capacity) {
    if (delivery == AnalyticsDelivery::Synchronous)
        return std::make_unique<SynchronousDispatcher>(std::move(backend), capacity);
    return std::make_unique<ThreadedDispatcher>(std::move(backend), capacity);
}
