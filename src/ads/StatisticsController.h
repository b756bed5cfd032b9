#pragma once
// The analytics service. LogEvent never blocks and never fails towards the caller; events
// logged before the back end is open wait, in order, in a lock-guarded queue, and from then on a
// dispatcher carries them to the back end in order (see AnalyticsDispatcher).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using AnalyticsValue = std::variant<std::int64_t, double, std::string, bool>;
using EventAttributes = std::vector<std::pair<std::string, AnalyticsValue>>;

struct AnalyticsEvent {
    double time = 0.0;  // seconds since the epoch
    std::string name;
    std::optional<EventAttributes> attrs;
};

// Where events end up.
class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    virtual void Send(const AnalyticsEvent& event) = 0;
};

class AnalyticsDispatcher;
enum class AnalyticsDelivery;

class StatisticsController {
public:
    static StatisticsController* Instance;
    StatisticsController();
    ~StatisticsController();

    void LogEvent(const std::string& eventId,
                  const std::optional<EventAttributes>& attributes = std::nullopt);
    // Opens the back end: queued events are sent to it in the order they were logged, on a
    // thread of the dispatcher's own where the platform has threads.
    void SetBackend(std::shared_ptr<AnalyticsBackend> backend);
    void SetBackend(std::shared_ptr<AnalyticsBackend> backend, AnalyticsDelivery delivery);
    // Events not yet taken by the back end.
    std::size_t QueuedCount() const;
    // Waits at most `seconds` until the back end has every event; true when it has.
    bool Flush(double seconds);
    // Every event logged since the last call (for the scenario runner and tests). Only the
    // newest kRecentLimit are kept between calls.
    std::vector<AnalyticsEvent> TakeRecent();
    // Clock that stamps events (default: seconds since the epoch); headless runs may pass
    // their virtual time.
    void SetTimeSource(std::function<double()> now);

    static constexpr std::size_t kRecentLimit = 10000;

    // How long the end of the run waits for the back end to take what is left.
    static constexpr double kExitWaitSeconds = 2.0;

private:
    mutable std::mutex mutex_;
    std::function<double()> now_;
    std::vector<AnalyticsEvent> queue_;
    std::deque<AnalyticsEvent> recent_;
    // Shared so that a flush can wait without holding the lock LogEvent takes.
    std::shared_ptr<AnalyticsDispatcher> dispatcher_;
};
