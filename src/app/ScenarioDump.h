#pragma once
// The scenario runner's `dump`: one JSON object describing the level, its pieces, the truck,
// the hint, the last page opened, the store, and what happened since the previous dump.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/StatisticsController.h"

namespace rt {
class KeyValueStore;
}
class GameManager;
class PageManager;

// What happened since the previous dump.
struct DumpRecords {
    std::string page;  // "" when no page was opened
    std::vector<AnalyticsEvent> events;
    std::vector<std::string> sounds;
    std::size_t haptics = 0;
};

class ScenarioDump {
public:
    // `game` may be null (before start); level, pieces, car and hint are then null. `scene` is the
    // active scene's name ("" when there is none yet); `pages` those of the game scene, or null.
    static nlohmann::ordered_json Build(std::int64_t frame, double time, const std::string& scene,
                                        GameManager* game, const PageManager* pages,
                                        const rt::KeyValueStore& store, const DumpRecords& records);
};
