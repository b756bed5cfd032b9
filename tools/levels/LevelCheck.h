#pragma once
// The level checker: reads level files through the asset root, proves every level solvable and
// prints its figures, one line per level.
#include <iosfwd>
#include <string>
#include <vector>

namespace levels {

// `assetPaths` are text asset paths such as "GameData/Level". Faults (an unreadable or malformed
// file, a malformed or unsolvable level) go to `err`, naming the file and the level number.
// True when every file was read and every level can be solved.
bool CheckLevelFiles(const std::vector<std::string>& assetPaths, std::ostream& out, std::ostream& err);

}  // namespace levels
