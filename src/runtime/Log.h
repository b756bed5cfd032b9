#pragma once
// The runtime's log. Diagnostic output (Debug, Info, Warning) can be switched off for the rest
// of a run; errors are always written. Output goes to stderr unless a sink is set (tests).
// Unlike the other services the log is one for the whole process, since any thread may write
// to it; a new Application switches diagnostics back on.
#include <functional>
#include <string>
#include <string_view>

namespace rt {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    static void SetEnabled(bool enabled);
    static bool Enabled();
    static void SetMinimumLevel(LogLevel level);
    // Replaces the output (nullptr: back to stderr).
    static void SetSink(std::function<void(LogLevel, std::string_view)> sink);
};

}  // namespace rt
