/*
 * Counts named events in one process-wide table and remembers the latest name. Mark writes both,
 * Count and Last read them, and Reset clears them together.
 */
#include "runtime/Profiler.h"

#include <map>

namespace rt {

namespace {

struct Markers {
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, std::size_t, std::less<>> counts;
    std::string last;
};

Markers& State() {
    static Markers markers;
    return markers;
}

}  // namespace

void Profiler::Mark(std::string_view name) {
    Markers& m = State();
    auto it = m.counts.find(name);
    if (it == m.counts.end()) it = m.counts.emplace(std::string(name), 0).first;
    ++it->second;
    m.last = it->first;
}

std::size_t Profiler::Count(std::string_view name) {
    const Markers& m = State();
    const auto it = m.counts.find(name);
    return it == m.counts.end() ? 0 : it->second;
}

std::string Profiler::Last() {
    return State().last;
}

void Profiler::Reset() {
    State().counts.clear();
    State().last.clear();
}

}  // namespace rt
