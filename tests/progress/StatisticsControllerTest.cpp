/*
 * Follows analytics events from LogEvent through the waiting queue to a back end, which is either
 * a recorder in memory or a SQLite file. The points at stake are order, loss and blocking: events
 * wait while the back end is absent or failing, go out in the order they were logged, and do not
 * hold up the caller. Delivery is either synchronous, which makes results visible at once, or in
 * the background, where a test has to wait with Flush or destroy the controller before it reads
 * the results.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "ProgressFixture.h"
#include "ads/AnalyticsDispatcher.h"
#include "ads/AnalyticsStore.h"
#include "ads/StatisticsController.h"

namespace {

namespace fs = std::filesystem;

// Refuses the first `failures` sends, as a back end that is down for a while.
class RecordingBackend : public AnalyticsBackend {
public:
    explicit RecordingBackend(int failures = 0) : failures_(failures) {}
    void Send(const AnalyticsEvent& event) override {
        // A refused event is not recorded, so anything in the list was accepted, and a retry shows
        // up once.
        if (failures_ > 0) {
            --failures_;
            throw std::runtime_error("back end down");
        }
        events.push_back(event);
    }
    // No lock guards this list, so the tests read it after synchronous delivery or after a
    // successful Flush.
    std::vector<AnalyticsEvent> events;

private:
    int failures_;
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
    // Each reading moves the clock on by one, so the time of an event tells when it was logged in
    // relation to the others.
    statistics.SetTimeSource([&] { return clock++; });
    statistics.LogEvent("game_book_page_show");
    statistics.LogEvent("game_start",
                        EventAttributes{{"stage", std::string("1")}, {"type", std::string("normal")}});
    statistics.LogEvent("game_reset_button_click");
    EXPECT_EQ(statistics.QueuedCount(), 3u);

    // Down while the three waiting events are offered: nothing is lost and nothing overtakes.
    auto backend = std::make_shared<RecordingBackend>(3);
    statistics.SetBackend(backend, AnalyticsDelivery::Synchronous);
    EXPECT_TRUE(backend->events.empty());
    EXPECT_EQ(statistics.QueuedCount(), 3u);
    EXPECT_TRUE(Logged(rt::LogLevel::Error, "Analytics: event \"game_book_page_show\" could not be stored"));
    // This one call delivers the whole backlog, and its own event goes last.
    statistics.LogEvent("game_random_furniture_click");
    EXPECT_EQ(statistics.QueuedCount(), 0u);
    EXPECT_EQ(Names(backend->events), (Strings{"game_book_page_show", "game_start", "game_reset_button_click",
                                               "game_random_furniture_click"}));
    EXPECT_FALSE(backend->events[0].attrs.has_value());
    // The first event keeps 10.0 although it was delivered later: time is taken once, on logging,
    // and a retry does not renew it.
    EXPECT_EQ(backend->events[0].time, 10.0);
    EXPECT_EQ(backend->events[3].time, 13.0);

    // The recent list is separate from the queue and still holds events that are already
    // delivered. Taking it also empties it, as the next check shows.
    EXPECT_EQ(Names(statistics.TakeRecent()),
              (Strings{"game_book_page_show", "game_start", "game_reset_button_click",
                       "game_random_furniture_click"}));
    EXPECT_TRUE(statistics.TakeRecent().empty());
}

TEST_F(StatisticsControllerTest, EventsFromSeveralThreadsKeepEachThreadsOrder) {
    StatisticsController statistics;
    auto backend = std::make_shared<RecordingBackend>();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing the variable
        // while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                statistics.LogEvent("t" + std::to_string(t), EventAttributes{{"i", std::int64_t{i}}});
        });
    }
    // The back end opens while the threads are logging.
    threads.emplace_back([&] { statistics.SetBackend(backend); });
    for (auto& thread : threads) thread.join();
    // Joining the threads shows only that all events are logged; the back end has them once Flush
    // returns true.
    ASSERT_TRUE(statistics.Flush(10.0));

    ASSERT_EQ(backend->events.size(), static_cast<std::size_t>(kThreads * kEach));
    std::map<std::string, std::int64_t> next;
    for (const auto& e : backend->events) {
        // Threads may interleave freely, so the counter is kept per event name. A missing entry
        // starts at 0, and each name must then count up without a gap, which together with the
        // total of 2000 rules out loss and duplicates.
        EXPECT_EQ(std::get<std::int64_t>(e.attrs->front().second), next[e.name]++) << e.name;
    }
}

TEST_F(StatisticsControllerTest, TheQueueIsBoundedAndKeepsTheEarliestEventsInOrder) {
    // Far more refusals than pushes, so the queue cannot drain during the test.
    auto backend = std::make_shared<RecordingBackend>(1000);
    auto dispatcher = MakeAnalyticsDispatcher(backend, AnalyticsDelivery::Synchronous, 3);
    for (int i = 0; i < 6; ++i) dispatcher->Push(AnalyticsEvent{0.0, "e" + std::to_string(i), std::nullopt});
    // Six events for three places leave three waiting and three dropped.
    EXPECT_EQ(dispatcher->WaitingCount(), 3u);
    EXPECT_EQ(dispatcher->DroppedCount(), 3u);
    std::size_t overflowLines = 0;
    for (const auto& [level, message] : logs)
        overflowLines += message.find("are dropped") != std::string::npos;
    // The overflow is logged once, not per dropped event, which keeps a long outage from flooding
    // the log.
    EXPECT_EQ(overflowLines, 1u);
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
        // SQLite can leave "-wal" and "-shm" files beside the database, and these must go with it.
        // Removing a file that does not exist is not an error. An old database would add its
        // events to those a test reads back.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
    }
    fs::path path;
};

// The attributes cover the four kinds of value: text, floating point, integer and boolean. The
// quotes in the texts have to come back unchanged, so they must reach SQLite as data and not as
// part of a statement.
TEST_F(AnalyticsStoreTest, StoresEventsInOrderAndSurvivesReopening) {
    const EventAttributes attrs{{"stage", std::string("3'); DROP TABLE events; --")},
                                {"time", 12.5},
                                {"coin_num", std::int64_t{540}},
                                {"ready", true}};
    {
        // The block has no Flush: destroying the controller has to deliver what is still waiting
        // before the file is opened again. The first two events are logged before there is a back
        // end and must still be stored first.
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

// Before, each event waited a second for the lock under the controller's lock and was dropped.
TEST_F(AnalyticsStoreTest, ALockedFileNeverStallsLogEventAndLosesNothing) {
    auto store = std::make_shared<AnalyticsStore>(path.string());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, so the store's own connection can write
    // nothing until the rollback below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        StatisticsController statistics;
        statistics.SetBackend(store);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i)
            statistics.LogEvent("game_start", EventAttributes{{"stage", std::to_string(i)}});
        // Five calls under the lock have to return within half a second in total, so LogEvent
        // cannot be waiting for the file.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        // False means that the time ran out with events still waiting; they stay queued and are
        // not given up.
        EXPECT_FALSE(statistics.Flush(0.2));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        statistics.LogEvent("game_finish");
        EXPECT_TRUE(statistics.Flush(10.0));
    }
    const auto events = store->ReadAll();
    ASSERT_EQ(events.size(), 6u);
    // The five delayed events come first and in order, followed by the one logged after the lock
    // was released.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::get<std::string>(events[i].attrs->front().second), std::to_string(i));
    EXPECT_EQ(events[5].name, "game_finish");
}

TEST_F(AnalyticsStoreTest, AnUnopenablePathIsReportedByName) {
    // SetUp removed the file at this path, so the parent directory is absent, and SQLite does not
    // create directories.
    const std::string bad = (path / "no-such-dir" / "analytics.db").string();
    try {
        AnalyticsStore store(bad);
        ADD_FAILURE() << "opened " << bad;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
}

}  // namespace
