#include "ads/StatisticsController.h"

#include <chrono>
#include <exception>
#include <iterator>

#include "runtime/Log.h"

namespace {
double SecondsSinceEpoch() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

StatisticsController* StatisticsController::Instance = nullptr;

StatisticsController::StatisticsController() : now_(SecondsSinceEpoch) {
    Instance = this;
}

StatisticsController::~StatisticsController() {
    if (Instance == this) Instance = nullptr;
}

void StatisticsController::LogEvent(const std::string& eventId,
                                    const std::optional<EventAttributes>& attributes) {
    std::lock_guard lock(mutex_);
    AnalyticsEvent event{now_ ? now_() : 0.0, eventId, attributes};
    if (recent_.size() >= kRecentLimit) recent_.pop_front();
    recent_.push_back(event);
    if (backend_)
        SendSafely(event);
    else
        queue_.push_back(std::move(event));
}

void StatisticsController::SetBackend(std::shared_ptr<AnalyticsBackend> backend) {
    std::lock_guard lock(mutex_);
    backend_ = std::move(backend);
    if (!backend_) return;
    for (const auto& event : queue_) SendSafely(event);
    queue_.clear();
}

std::size_t StatisticsController::QueuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::vector<AnalyticsEvent> StatisticsController::TakeRecent() {
    std::lock_guard lock(mutex_);
    std::vector<AnalyticsEvent> taken(std::make_move_iterator(recent_.begin()),
                                      std::make_move_iterator(recent_.end()));
    recent_.clear();
    return taken;
}

void StatisticsController::SetTimeSource(std::function<double()> now) {
    std::lock_guard lock(mutex_);
    now_ = now ? std::move(now) : std::function<double()>(SecondsSinceEpoch);
}

// Back-end failures stay here: the event is dropped and the reason logged.
void StatisticsController::SendSafely(const AnalyticsEvent& event) {
    try {
        backend_->Send(event);
    } catch (const std::exception& e) {
        rt::Log::Warning("Analytics: event \"" + event.name + "\" was not stored: " + e.what());
    } catch (...) {
        rt::Log::Warning("Analytics: event \"" + event.name + "\" was not stored");
    }
}
