#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "ProgressFixture.h"
#include "ads/AnalyticsStore.h"
#include "ads/StatisticsController.h"

namespace {

namespace fs = std::filesystem;

class RecordingBackend : public AnalyticsBackend {
public:
    void Send(const AnalyticsEvent& event) override {
        if (event.name == "explode") throw std::runtime_error("back end down");
        events.push_back(event);
    }
    std::vector<AnalyticsEvent> events;
};

std::vector<std::string> Names(const std::vector<AnalyticsEvent>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
}

using StatisticsControllerTest = ProgressTest;
using Strings = std::vector<std::string>;

TEST_F(StatisticsControllerTest, QueuedEventsReachTheBackendInOrder) {
    StatisticsController statistics;
    EXPECT_EQ(StatisticsController::Instance, &statistics);
    double clock = 10.0;
    statistics.SetTimeSource([&] { return clock++; });
    statistics.LogEvent("game_book_page_show");
    statistics.LogEvent("game_start",
                        EventAttributes{{"stage", std::string("1")}, {"type", std::string("normal")}});
    statistics.LogEvent("explode");
    EXPECT_EQ(statistics.QueuedCount(), 3u);

    auto backend = std::make_shared<RecordingBackend>();
    statistics.SetBackend(backend);
    statistics.LogEvent("game_random_furniture_click");
    EXPECT_EQ(statistics.QueuedCount(), 0u);
    EXPECT_EQ(Names(backend->events),
              (Strings{"game_book_page_show", "game_start", "game_random_furniture_click"}));
    EXPECT_FALSE(backend->events[0].attrs.has_value());
    EXPECT_EQ(backend->events[0].time, 10.0);
    EXPECT_EQ(backend->events[2].time, 13.0);
    EXPECT_TRUE(Logged(rt::LogLevel::Warning, "\"explode\""));

    EXPECT_EQ(Names(statistics.TakeRecent()),
              (Strings{"game_book_page_show", "game_start", "explode", "game_random_furniture_click"}));
    EXPECT_TRUE(statistics.TakeRecent().empty());
}

TEST_F(StatisticsControllerTest, EventsFromSeveralThreadsKeepEachThreadsOrder) {
    StatisticsController statistics;
    auto backend = std::make_shared<RecordingBackend>();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                statistics.LogEvent("t" + std::to_string(t), EventAttributes{{"i", std::int64_t{i}}});
        });
    }
    // The back end opens while the threads are logging.
    threads.emplace_back([&] { statistics.SetBackend(backend); });
    for (auto& thread : threads) thread.join();

    ASSERT_EQ(backend->events.size(), static_cast<std::size_t>(kThreads * kEach));
    std::map<std::string, std::int64_t> next;
    for (const auto& e : backend->events) {
        EXPECT_EQ(std::get<std::int64_t>(e.attrs->front().second), next[e.name]++) << e.name;
    }
}

class AnalyticsStoreTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        path = fs::temp_directory_path() / ("truckload-analytics-" + std::to_string(::getpid()) + ".db");
        Remove();
    }
    void TearDown() override {
        Remove();
        ProgressTest::TearDown();
    }
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
    }
    fs::path path;
};

TEST_F(AnalyticsStoreTest, StoresEventsInOrderAndSurvivesReopening) {
    const EventAttributes attrs{{"stage", std::string("3'); DROP TABLE events; --")},
                                {"time", 12.5},
                                {"coin_num", std::int64_t{540}},
                                {"ready", true}};
    {
        StatisticsController statistics;
        statistics.LogEvent("game_finish", attrs);
        statistics.LogEvent("game_book_page_show");
        statistics.SetBackend(std::make_shared<AnalyticsStore>(path.string()));
        statistics.LogEvent("it's \"quoted\"");
    }
    AnalyticsStore reopened(path.string());
    const auto events = reopened.ReadAll();
    EXPECT_EQ(Names(events), (Strings{"game_finish", "game_book_page_show", "it's \"quoted\""}));
    EXPECT_EQ(events[0].attrs, attrs);
    EXPECT_FALSE(events[1].attrs.has_value());
    EXPECT_GT(events[0].time, 1.0e9);  // seconds since the epoch
    EXPECT_EQ(AttributesToJson(attrs),
              R"({"stage":"3'); DROP TABLE events; --","time":12.5,"coin_num":540,"ready":true})");
}

TEST_F(AnalyticsStoreTest, AnUnopenablePathIsReportedByName) {
    const std::string bad = (path / "no-such-dir" / "analytics.db").string();
    try {
        AnalyticsStore store(bad);
        ADD_FAILURE() << "opened " << bad;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
}

}  // namespace
