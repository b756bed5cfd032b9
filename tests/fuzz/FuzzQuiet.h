#pragma once
// Keeps the runtime's log out of a fuzzing run's output.
#include "runtime/Log.h"

inline void QuietLog() {
    static const bool once = [] {
        rt::Log::SetSink([](rt::LogLevel, std::string_view) {});
        return true;
    }();
    (void)once;
}
