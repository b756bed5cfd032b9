#pragma once
// Carries logged events to the analytics back end in logging order, so that logging never waits
// for it. An event the back end refuses (it throws) stays at the head of the queue and is sent
// again, before any later one, when the next event comes in, on Flush, and (threaded) every
// second while events wait. The queue holds at most `capacity` events; past that, new events are
// dropped and counted, with one log line per overflow.
#include <cstddef>
#include <memory>

#include "ads/StatisticsController.h"

enum class AnalyticsDelivery {
    Synchronous,  // sends inside Push, on the caller's thread (browsers, tests)
    Threaded,     // sends on a thread of its own
};

class AnalyticsDispatcher {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    virtual ~AnalyticsDispatcher() = default;
    // Returns at once (the threaded dispatcher takes one short lock); false when the event was
    // dropped because the queue is full.
    virtual bool Push(AnalyticsEvent event) = 0;
    // Waits at most `seconds` until every event is sent; returns early, false, when a send made
    // after the call began failed.
    virtual bool Flush(double seconds) = 0;
    // Events waiting to be sent, and events dropped so far.
    virtual std::size_t WaitingCount() const = 0;
    virtual std::size_t DroppedCount() const = 0;
};

// The platform's choice: threaded where threads exist.
AnalyticsDelivery DefaultAnalyticsDelivery();

std::unique_ptr<AnalyticsDispatcher> MakeAnalyticsDispatcher(
    std::shared_ptr<AnalyticsBackend> backend, AnalyticsDelivery delivery,
    std::size_t capacity = AnalyticsDispatcher::kDefaultCapacity);
