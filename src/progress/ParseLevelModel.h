#pragma once
// Content tool: turns the designers' level source text (six comma-separated lines per level,
// the first cell of a level's first line a label) into the JSON of a level file.
#include <string>

class ParseLevelModel {
public:
    // Reads the packaged text asset `dataPath` and appends the level array, without white space
    // and followed by a line end, to the file `savePath`. A final empty line is ignored. Throws
    // std::runtime_error naming the source and the line when the source holds no line, when the
    // line count is not a multiple of six or a row is not four integers, and naming `savePath`
    // when it cannot be written; nothing is written then. A missing or invalid `dataPath` throws
    // rt::AssetError.
    static void ParseLevel(const std::string& dataPath, const std::string& savePath);
    // The conversion alone: the level array of the source `text` without white space; errors
    // name `dataPath` as above.
    static std::string ConvertSource(const std::string& text, const std::string& dataPath);
};
