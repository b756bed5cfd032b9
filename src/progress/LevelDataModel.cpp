/*
 * Turns the JSON text of a level file into LevelDataModel objects and gives up at the first wrong
 * shape. ParseList parses the text and passes each array element with its index to ParseLevel,
 * which passes each row on to ParseRow; the indices travel along so that Fail can say where the
 * fault lies. Syntax and shape faults leave as std::runtime_error, so the caller gets either the
 * whole list or none of it.
 */
#include "progress/LevelDataModel.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& sourceName, const std::string& where, const std::string& what) {
    throw std::runtime_error(sourceName + ": " + where + ": " + what);
}

bool IsInt32(const json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!value.is_number_integer()) return false;
    const auto v = value.get<std::int64_t>();
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

std::string LevelWhere(std::size_t level) {
    return "level " + std::to_string(level);
}

std::vector<std::int32_t> ParseRow(const json& row, const std::string& sourceName, std::size_t level,
                                   std::size_t rowIndex) {
    const std::string where = LevelWhere(level) + ", row " + std::to_string(rowIndex);
    if (!row.is_array() || row.size() != 4)
        Fail(sourceName, where, "a row must be an array of exactly four integers");
    std::vector<std::int32_t> cells;
    cells.reserve(4);
    for (std::size_t col = 0; col < row.size(); ++col) {
        if (!IsInt32(row[col]))
            Fail(sourceName, where + ", column " + std::to_string(col), "a cell must be a 32-bit integer");
        cells.push_back(row[col].get<std::int32_t>());
    }
    return cells;
}

// Keys other than the three looked up here are ignored. The number of rows is not checked, so an
// empty "arrange2DList" gives a level without rows.
LevelDataModel ParseLevel(const json& object, const std::string& sourceName, std::size_t level) {
    const std::string where = LevelWhere(level);
    if (!object.is_object()) Fail(sourceName, where, "a level must be a JSON object");
    LevelDataModel model;
    // Both are overwritten when the level is handed out: a value of another kind is ignored.
    if (auto it = object.find("lvId"); it != object.end() && IsInt32(*it))
        model.lvId = it->get<std::int32_t>();
    // Only the integer 1 selects BONUS; 0, 2 or a text leave the default NORMAL.
    if (auto it = object.find("type"); it != object.end() && IsInt32(*it) && it->get<std::int32_t>() == 1)
        model.type = LEVELTYPE::BONUS;
    auto rows = object.find("arrange2DList");
    if (rows == object.end()) Fail(sourceName, where, "\"arrange2DList\" is missing");
    if (!rows->is_array()) Fail(sourceName, where, "\"arrange2DList\" must be an array of rows");
    model.arrange2DList.reserve(rows->size());
    for (std::size_t r = 0; r < rows->size(); ++r)
        model.arrange2DList.push_back(ParseRow((*rows)[r], sourceName, level, r));
    return model;
}

}  // namespace

std::vector<LevelDataModel> LevelDataModel::ParseList(const std::string& text,
                                                      const std::string& sourceName) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(sourceName + ": invalid JSON at byte " + std::to_string(e.byte) + ": " +
                                 e.what());
    } catch (const json::exception& e) {
        // A number beyond what a double holds, such as 1e400.
        throw std::runtime_error(sourceName + ": invalid JSON: " + e.what());
    }
    // An empty array passes and gives an empty list.
    if (!document.is_array()) throw std::runtime_error(sourceName + ": expected a JSON array of levels");
    std::vector<LevelDataModel> levels;
    levels.reserve(document.size());
    for (std::size_t i = 0; i < document.size(); ++i)
        levels.push_back(ParseLevel(document[i], sourceName, i));
    return levels;
}
