/*
 * Converts comma-separated text with six lines per level into one line of JSON and appends it to a
 * file. ConvertSource splits the text, checks that the lines make whole levels, lets BuildJson
 * check and write each line, and strips white space last. ParseLevel adds the loading and saving
 * around it; the conversion is complete before the output file is opened, so a faulty source
 * leaves that file untouched.
 */
#include "progress/ParseLevelModel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "runtime/Assets.h"
#include "runtime/Log.h"

namespace {

constexpr std::size_t kRowsPerLevel = 6;
constexpr std::size_t kCellsPerRow = 4;

// Empty parts are kept: "a,,b" gives three parts, and text that ends in the separator gives a
// final empty one. The result therefore holds at least one part, even for empty text.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t pos = text.find(separator); pos != std::string::npos;
         pos = text.find(separator, start)) {
        parts.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Dropping the empty cells lets a row leave its label column blank: ",1,2,3,4" gives four cells.
std::vector<std::string> NonEmptyCells(const std::string& line) {
    std::vector<std::string> cells;
    for (auto& cell : Split(line, ','))
        if (!cell.empty()) cells.push_back(std::move(cell));
    return cells;
}

std::string Join(const std::vector<std::string>& cells, std::size_t first) {
    std::string joined;
    for (std::size_t i = first; i < cells.size(); ++i) {
        if (i > first) joined += ',';
        joined += cells[i];
    }
    return joined;
}

std::string RemoveWhiteSpace(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// A cell is a 32-bit integer written as JSON writes one ("7", "-1"; not "07" or "+7"), since it
// goes into the level file as written. White space around it is allowed (the output drops it).
bool IsIntegerCell(const std::string& cell) {
    const std::string trimmed = RemoveWhiteSpace(cell);
    const std::size_t digits = !trimmed.empty() && trimmed[0] == '-' ? 1 : 0;
    // The index `digits` is where the digits begin: 1 for "-7", 0 for "7". This turns away "",
    // "-", "07" and "-07", while "0" passes.
    if (trimmed.size() == digits || (trimmed[digits] == '0' && trimmed.size() > digits + 1)) return false;
    int value = 0;
    const char* end = trimmed.data() + trimmed.size();
    auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
    // A value outside the int range sets ec, and a leftover such as the "a" of "7a" stops ptr
    // before the end.
    return ec == std::errc() && ptr == end;
}

// Needs first <= cells.size(), or the unsigned subtraction wraps; BuildJson tests this before the
// call.
void CheckRow(const std::vector<std::string>& cells, std::size_t first, const std::string& dataPath,
              std::size_t lineIndex) {
    const std::size_t count = cells.size() - first;
    bool ok = count == kCellsPerRow;
    for (std::size_t i = first; ok && i < cells.size(); ++i) ok = IsIntegerCell(cells[i]);
    if (!ok)
        throw std::runtime_error(
            dataPath + ": line " + std::to_string(lineIndex + 1) +
            ": a board row must be four integer cells (after the level label), found \"" +
            Join(cells, first) + "\"");
}

// The line count must be a multiple of six, since a level's brackets are closed only on its sixth
// line. With 12 lines, index 0 opens level 0, index 5 closes it with "]},", index 6 opens level 1
// and index 11 ends it with "]}" and no comma.
std::string BuildJson(const std::vector<std::string>& lines, const std::string& dataPath) {
    std::string json = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> cells = NonEmptyCells(lines[i]);
        std::size_t first = 0;
        if (i % kRowsPerLevel == 0) {
            // The space inside the key does not reach the result, because ConvertSource removes
            // all white space afterwards.
            json += "{\" lvId\":" + std::to_string(i / kRowsPerLevel) + ",\"arrange2DList\":[";
            // Skips the label, whose text is not used: "A,1,2,3,4" leaves the row 1,2,3,4. If the
            // label is blank, the first number is taken for it and CheckRow fails on the three
            // cells left.
            first = 1;
        }
        if (cells.size() < first) {
            throw std::runtime_error(dataPath + ": line " + std::to_string(i + 1) +
                                     ": the first line of a level is empty (no label and no row)");
        }
        CheckRow(cells, first, dataPath, i);
        const std::string row = "[" + Join(cells, first) + "]";
        if (i % kRowsPerLevel == kRowsPerLevel - 1)
            json += row + (i + 1 == lines.size() ? "]}" : "]},");
        else
            json += row + ",";
    }
    return json + "]";
}

void AppendToFile(const std::string& savePath, const std::string& text) {
    std::ofstream out(savePath, std::ios::binary | std::ios::app);
    if (!out) throw std::runtime_error(savePath + ": cannot open the file for writing");
    out << text << '\n';
    // Flushing here brings a failed write into the stream state before the test below; left to the
    // destructor it would go unreported.
    out.flush();
    if (!out) throw std::runtime_error(savePath + ": writing failed");
}

}  // namespace

std::string ParseLevelModel::ConvertSource(const std::string& text, const std::string& dataPath) {
    std::vector<std::string> lines = Split(text, '\n');
    rt::Log::Info("fLines.Length=" + std::to_string(lines.size()));
    // Text ending in a line end splits into one part too many: 12 lines give 13 parts, which is
    // also the count logged above.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    // all_of is also true for an empty list, so empty text stops here; the next test would let it
    // through, as 0 is a multiple of six.
    if (std::all_of(lines.begin(), lines.end(),
                    [](const std::string& l) { return RemoveWhiteSpace(l).empty(); }))
        throw std::runtime_error(dataPath + ": the source holds no levels");
    if (lines.size() % kRowsPerLevel != 0) {
        throw std::runtime_error(dataPath + ": " + std::to_string(lines.size()) +
                                 " lines is not a multiple of six; the last level has only " +
                                 std::to_string(lines.size() % kRowsPerLevel) + " rows");
    }
    const std::string json = BuildJson(lines, dataPath);
    rt::Log::Info("jsonStr==" + json);
    return RemoveWhiteSpace(json);
}

void ParseLevelModel::ParseLevel(const std::string& dataPath, const std::string& savePath) {
    AppendToFile(savePath, ConvertSource(rt::Assets::LoadText(dataPath), dataPath));
}
