/*
 * Filters messages by level and switch, then passes them to the sink or, without one, to stderr.
 * The level functions all go through Write, which reads settings shared by the whole process; the
 * setters change those under the same mutex.
 */
#include "runtime/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace rt {
namespace {

struct LogState {
    std::mutex mutex;
    bool enabled = true;
    LogLevel minimum = LogLevel::Debug;
    std::function<void(LogLevel, std::string_view)> sink;
};

// A function-local static is built on first use, thread-safely, so logging works even during
// static initialisation.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "log";
}

}  // namespace

void Log::Debug(std::string_view message) {
    Write(LogLevel::Debug, message);
}
void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    std::function<void(LogLevel, std::string_view)> sink;
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        const bool isError = level == LogLevel::Error;
        // The comparison relies on LogLevel being declared in rising severity: with a minimum of
        // Warning, Info is dropped.
        if (!isError && (!s.enabled || level < s.minimum)) return;
        // Calling a copy means a concurrent SetSink cannot destroy the function while it runs.
        sink = s.sink;
    }
    // The sink runs unlocked so it may log itself without deadlocking.
    if (sink) {
        sink(level, message);
        return;
    }
    // The line is written in one call so that messages from several threads do not mix within it.
    const std::string line = std::string("[") + LevelName(level) + "] " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

void Log::SetEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().enabled = enabled;
}

bool Log::Enabled() {
    std::lock_guard lock(State().mutex);
    return State().enabled;
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minimum = level;
}

void Log::SetSink(std::function<void(LogLevel, std::string_view)> sink) {
    std::lock_guard lock(State().mutex);
    State().sink = std::move(sink);
}

}  // namespace rt
