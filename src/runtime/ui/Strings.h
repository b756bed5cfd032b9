#pragma once
// The player-facing texts of the game, by key, from one text asset: "UI/Strings.json", an object
// of keys and texts. Game code never spells a player-facing text itself; it asks for its key.
//
//   label->text = rt::ui::Strings::Get("hud.stage") + std::to_string(lvId);   // "STAGE\n12"
//
// The table is read on first use (and again after the asset root changes). A key the table
// lacks, or a table that cannot be read, is reported once and shows the key itself, so a missing
// text is plain to see and never stops the game. A key written twice in the table is reported
// too (the later text is the one shown): two texts meant for two places.
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {

class Strings {
public:
    static constexpr const char* kAsset = "UI/Strings.json";

    static const std::string& Get(std::string_view key);
    static bool Has(std::string_view key);
    static std::vector<std::string> Keys();
    // Keys asked for that the table lacks, since the table was read.
    static std::vector<std::string> Missing();
    // Keys the table holds more than once.
    static std::vector<std::string> Duplicates();
    static void ClearCache();
};

}  // namespace rt::ui
