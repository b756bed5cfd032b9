/*
 * Stamps events and passes them on in logging order, keeping a separate bounded copy of the newest
 * ones for TakeRecent. Until SetBackend supplies a back end, LogEvent collects events in queue_;
 * afterwards it pushes them to the dispatcher. One mutex guards the clock, both lists and the
 * dispatcher pointer, while the waits in Flush and SetBackend happen outside it.
 */
#include "ads/StatisticsController.h"

#include <chrono>
#include <exception>
#include <iterator>

#include "ads/AnalyticsDispatcher.h"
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
    // A controller built later has taken over Instance, and destroying this one must not clear it.
    if (Instance == this) Instance = nullptr;
    if (!dispatcher_) return;
    if (!dispatcher_->Flush(kExitWaitSeconds))
        rt::Log::Error("Analytics: " + std::to_string(dispatcher_->WaitingCount()) +
                       " events could not be stored before the end of the run");
    dispatcher_.reset();
}

void StatisticsController::LogEvent(const std::string& eventId,
                                    const std::optional<EventAttributes>& attributes) {
    std::lock_guard lock(mutex_);
    // The clock runs under the lock, so a custom time source must not call back into this
    // controller: the mutex is not recursive.
    AnalyticsEvent event{now_ ? now_() : 0.0, eventId, attributes};
    // At 10000 entries the oldest is dropped before the new one goes in. This limits the recent
    // copy alone, not delivery.
    if (recent_.size() >= kRecentLimit) recent_.pop_front();
    recent_.push_back(event);
    if (dispatcher_)
        dispatcher_->Push(std::move(event));
    else
        queue_.push_back(std::move(event));
}

void StatisticsController::SetBackend(std::shared_ptr<AnalyticsBackend> backend) {
    SetBackend(std::move(backend), DefaultAnalyticsDelivery());
}

void StatisticsController::SetBackend(std::shared_ptr<AnalyticsBackend> backend, AnalyticsDelivery delivery) {
    std::shared_ptr<AnalyticsDispatcher> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::move(dispatcher_);
        if (backend) {
            dispatcher_ = MakeAnalyticsDispatcher(std::move(backend), delivery);
            // The backlog is pushed under the same lock that LogEvent takes, so no newer event can
            // overtake it. With a null back end this block is skipped and later events queue up
            // again.
            for (auto& event : queue_) dispatcher_->Push(std::move(event));
            queue_.clear();
        }
    }
    // The old back end keeps what it was given; it is let go outside the lock.
    if (previous) previous->Flush(kExitWaitSeconds);
}

std::size_t StatisticsController::QueuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + (dispatcher_ ? dispatcher_->WaitingCount() : 0);
}

bool StatisticsController::Flush(double seconds) {
    std::shared_ptr<AnalyticsDispatcher> dispatcher;
    {
        std::lock_guard lock(mutex_);
        if (!dispatcher_) return queue_.empty();
        // The copied pointer keeps the dispatcher alive through the wait even if SetBackend
        // replaces it meanwhile.
        dispatcher = dispatcher_;
    }
    return dispatcher->Flush(seconds);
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
    // An empty function restores the default clock.
    now_ = now ? std::move(now) : std::function<double()>(SecondsSinceEpoch);
}
