#pragma once
// The analytics service. LogEvent never blocks and never fails towards the caller; events
// logged before the back end is open wait, in order, in a lock-guarded queue.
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

class StatisticsController {
public:
    static StatisticsController* Instance;
    StatisticsController();
    ~StatisticsController();

    void LogEvent(const std::string& eventId,
                  const std::optional<EventAttributes>& attributes = std::nullopt);
    // Opens the back end: queued events are sent to it in the order they were logged.
    void SetBackend(std::shared_ptr<AnalyticsBackend> backend);
    std::size_t QueuedCount() const;
    // Every event logged since the last call (for the scenario runner and tests). Only the
    // newest kRecentLimit are kept between calls.
    std::vector<AnalyticsEvent> TakeRecent();
    // Clock that stamps events (default: seconds since the epoch); headless runs may pass
    // their virtual time.
    void SetTimeSource(std::function<double()> now);

    static constexpr std::size_t kRecentLimit = 10000;

private:
    void SendSafely(const AnalyticsEvent& event);

    mutable std::mutex mutex_;
    std::function<double()> now_;
    std::vector<AnalyticsEvent> queue_;
    std::deque<AnalyticsEvent> recent_;
    std::shared_ptr<AnalyticsBackend> backend_;
};
