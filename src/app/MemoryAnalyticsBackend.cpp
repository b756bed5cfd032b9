/*
 * Counts each event sent and keeps the latest 256, dropping the oldest first.
 */
#include "app/MemoryAnalyticsBackend.h"

void MemoryAnalyticsBackend::Send(const AnalyticsEvent& event) {
    ++sent_;
    if (kept_.size() == kKept) kept_.pop_front();
    kept_.push_back(event);
}
