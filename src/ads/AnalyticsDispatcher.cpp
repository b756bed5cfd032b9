/*
 * Puts a retry queue between event logging and the analytics back end. The dispatcher passes its
 * calls straight to the queue, which gets its behaviour from three hooks: one sends an event, and
 * two log failures and overflow. The delivery mode picks a threaded or a synchronous queue.
 */
#include "ads/AnalyticsDispatcher.h"

#include <exception>

#include "runtime/Log.h"
#include "runtime/RetryQueue.h"

namespace {

class QueuedDispatcher final : public AnalyticsDispatcher {
public:
    // The one-second argument is the pause between retries while events wait.
    QueuedDispatcher(std::shared_ptr<AnalyticsBackend> backend, AnalyticsDelivery delivery,
                     std::size_t capacity)
        : queue_(delivery == AnalyticsDelivery::Threaded ? Queue::Threaded : Queue::Synchronous,
                 Hooks(std::move(backend)), capacity, std::chrono::seconds(1)) {}

    bool Push(AnalyticsEvent event) override { return queue_.Push(std::move(event)); }
    bool Flush(double seconds) override { return queue_.Flush(seconds); }
    std::size_t WaitingCount() const override { return queue_.WaitingCount(); }
    std::size_t DroppedCount() const override { return queue_.DroppedCount(); }

private:
    using Queue = rt::RetryQueue<AnalyticsEvent>;

    // The send hook holds its own shared pointer, so the back end lives at least as long as the
    // hook.
    static Queue::Hooks Hooks(std::shared_ptr<AnalyticsBackend> backend) {
        Queue::Hooks hooks;
        // Turns the back end's exceptions into the queue's error text, with an empty string for
        // success. The catch-all matters in threaded mode, where an exception leaving the thread
        // would end the program.
        hooks.handle = [backend](const AnalyticsEvent& event) -> std::string {
            try {
                backend->Send(event);
                return {};
            } catch (const std::exception& e) {
                return e.what();
            } catch (...) {
                return "unknown error";
            }
        };
        hooks.failed = [](const AnalyticsEvent& event, const std::string& error) {
            rt::Log::Error("Analytics: event \"" + event.name + "\" could not be stored (" + error +
                           "); it and the events after it wait and are sent again");
        };
        hooks.overflowed = [](std::size_t capacity) {
            rt::Log::Error(
                "Analytics: " + std::to_string(capacity) +
                " events are waiting for the back end; new events are dropped until it takes them");
        };
        return hooks;
    }

    Queue queue_;
};

}  // namespace

// Browser builds send on the caller's thread, so a slow back end there holds up whoever logs;
// other builds use a thread.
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
    return std::make_unique<QueuedDispatcher>(std::move(backend), delivery, capacity);
}
