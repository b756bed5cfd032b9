#pragma once
// The level checker: reads level files through the asset root, proves every level solvable and
// prints its figures, one line per level.
#include <iosfwd>
#include <string>
#include <vector>

#include "core/vocab/EnumModel.h"

namespace levels {

// A level file and the type of the levels it holds, which tells the tutorial levels.
struct LevelFile {
    std::string assetPath;  // a text asset path such as "GameData/Level"
    LEVELTYPE type = LEVELTYPE::NORMAL;
};

// Levels are numbered from 1 as the game hands them out; the tutorial levels among them are played
// under the tutorial's take-back rule. Faults (an unreadable or malformed file, a malformed level,
// one with more pieces than a board holds, one that cannot be solved under the rules it is played
// by) go to `err`, naming the file and the level number. True when every file was read and every
// level can be solved.
bool CheckLevelFiles(const std::vector<LevelFile>& files, std::ostream& out, std::ostream& err);

}  // namespace levels
