#pragma once
// The converter from the designers' level source text to a level file.
#include <iosfwd>
#include <string>

namespace levels {

// Converts the text asset `dataPath` (e.g. "GameData/LevelSource") into the level file `savePath`.
// The file is replaced only when the new text reads back as a level list, so a broken source
// leaves it as it was. Faults go to `err`; true on success.
bool ConvertLevelSource(const std::string& dataPath, const std::string& savePath, std::ostream& out,
                        std::ostream& err);

}  // namespace levels
