#pragma once
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace sounds {

// The whole file, or nothing when it cannot be opened.
inline std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace sounds
