#pragma once
// Analytics kept in memory (scenario runs, tests): a count and the most recent events, so a
// long run does not grow without bound.
#include <cstddef>
#include <deque>

#include "ads/StatisticsController.h"

class MemoryAnalyticsBackend final : public AnalyticsBackend {
public:
    static constexpr std::size_t kKept = 256;

    void Send(const AnalyticsEvent& event) override;
    std::size_t SentCount() const { return sent_; }
    const std::deque<AnalyticsEvent>& Kept() const { return kept_; }

private:
    std::size_t sent_ = 0;
    std::deque<AnalyticsEvent> kept_;
};
