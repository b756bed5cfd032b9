// The level source converter: whatever it accepts must read back as a level file with one
// level for every six lines.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzQuiet.h"
#include "progress/LevelDataModel.h"
#include "progress/ParseLevelModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string json;
    try {
        json = ParseLevelModel::ConvertSource(text, "GameData/LevelSource");
    } catch (const std::runtime_error&) {
        return 0;
    }
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() == '\n') --lines;
    try {
        const auto levels = LevelDataModel::ParseList(json, "converted");
        if (levels.size() * 6 != lines) __builtin_trap();
    } catch (const std::runtime_error&) {
        __builtin_trap();  // accepted text that is no level file
    }
    return 0;
}
