#pragma once
// The game's UI pictures (coin, key, chest, the pointing finger, switches, key slots, the door
// caption's burst, a star, a reward's rays, each truck skin's side view and its outline) painted
// into one sprite atlas page, with the atlas file that names
// them and the procedural looks of the game's buttons and panels (assets/UI/README.md).
#include <cstdint>
#include <string>
#include <vector>

namespace uiart {

struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight, top row first
    std::string atlasJson;           // the atlas file's text
};

inline constexpr const char* kAtlasName = "Game";  // UI/Game.json over UI/Game.png

Sheet PaintGameSheet();
// PNG bytes of the page.
std::string EncodePng(const Sheet& sheet);

}  // namespace uiart
