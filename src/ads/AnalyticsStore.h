#pragma once
// The analytics back end of desktop runs: one SQLite file in the save folder, one row per
// event (time, name, attributes as a JSON object or NULL when absent), in logging order.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/StatisticsController.h"

struct sqlite3;
struct sqlite3_stmt;

class AnalyticsStore final : public AnalyticsBackend {
public:
    // Opens or creates the file. Throws std::runtime_error naming the path when it cannot.
    explicit AnalyticsStore(const std::string& path);
    ~AnalyticsStore() override;
    AnalyticsStore(const AnalyticsStore&) = delete;
    AnalyticsStore& operator=(const AnalyticsStore&) = delete;

    // "analytics.db" next to the player's save file.
    static std::string DefaultPath();

    // Throws std::runtime_error when the row cannot be written (StatisticsController catches it).
    void Send(const AnalyticsEvent& event) override;
    // Every stored event, oldest first.
    std::vector<AnalyticsEvent> ReadAll() const;
    const std::string& Path() const { return path_; }

private:
    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    mutable std::mutex mutex_;
};

// The attributes as a compact JSON object in their logging order; "null" when absent.
std::string AttributesToJson(const std::optional<EventAttributes>& attributes);
std::optional<EventAttributes> AttributesFromJson(const std::string& text);
