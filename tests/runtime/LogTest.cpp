/*
 * Checks which messages reach the log's sink as logging is switched off or its minimum level
 * raised, and that a sink may itself log. The fixture installs a sink that records every message
 * it gets, and the tests compare those records.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/Log.h"

namespace rt {
namespace {

class LogTest : public ::testing::Test {
protected:
    LogTest() {
        // The view is copied into a string because the text behind it may not outlive the call.
        Log::SetSink(
            [this](LogLevel level, std::string_view m) { lines.emplace_back(level, std::string(m)); });
    }
    ~LogTest() override {
        // The sink captures this fixture, so leaving it installed would let later messages write
        // into a destroyed vector.
        Log::SetSink(nullptr);
        Log::SetEnabled(true);
        Log::SetMinimumLevel(LogLevel::Debug);
    }
    std::vector<std::pair<LogLevel, std::string>> lines;
};

TEST_F(LogTest, SwitchingOffSilencesDiagnosticsButNeverErrors) {
    Log::Debug("d");
    Log::Info("i");
    Log::Warning("w");
    Log::Error("e");
    EXPECT_EQ(lines.size(), 4u);
    lines.clear();
    Log::SetEnabled(false);
    EXPECT_FALSE(Log::Enabled());
    Log::Debug("d");
    Log::Info("i");
    Log::Warning("w");
    Log::Error("still written");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::make_pair(LogLevel::Error, std::string("still written")));
}

TEST_F(LogTest, MinimumLevelFiltersBelowIt) {
    Log::SetMinimumLevel(LogLevel::Warning);
    Log::Info("i");
    Log::Write(LogLevel::Warning, "w");
    // The limit is inclusive: Warning passed while it was the minimum and is dropped once Error
    // is.
    Log::SetMinimumLevel(LogLevel::Error);
    Log::Warning("w2");
    Log::Error("e");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, "w");
    EXPECT_EQ(lines[1].second, "e");
}

TEST_F(LogTest, SinkMayLogFromInsideItself) {
    Log::SetSink([this](LogLevel level, std::string_view m) {
        lines.emplace_back(level, std::string(m));
        // The check on the text ends the recursion after one step. A log that held a plain lock
        // while calling its sink would hang here.
        if (m == "outer") Log::Info("inner");
    });
    Log::Info("outer");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].second, "inner");
}

}  // namespace
}  // namespace rt
