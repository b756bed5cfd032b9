/*
 * Feeds level files as JSON text to LevelDataModel::ParseList and checks both what it accepts and
 * how it refuses. The parser is forgiving about the id and type, which fall back to defaults, but
 * strict about the board, where each row needs four integer cells. Refusals are checked through
 * the exception text, which has to name the file and then the place of the fault.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "progress/LevelDataModel.h"

namespace {

// Returns the message of the refusal, or an empty string when the text is accepted. An empty
// string lacks the file prefix, so wrongly accepted input fails the test below. Exceptions of
// other kinds pass through.
std::string ParseError(const std::string& text) {
    try {
        LevelDataModel::ParseList(text, "GameData/Level");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(LevelDataModelTest, ReadsFieldsByNameWithDefaultsForMissingOnes) {
    const auto levels = LevelDataModel::ParseList(
        R"([{"arrange2DList":[[-1,7,1,-1]],"extra":"ignored"},
            {"type":1,"arrange2DList":[[0,0,0,0],[1,-5,1,1]],"lvId":42}])",
        "GameData/Level");
    ASSERT_EQ(levels.size(), 2u);
    // The first level has neither "lvId" nor "type", so it gets 0 and NORMAL, and its unknown
    // "extra" key does no harm.
    EXPECT_EQ(levels[0].lvId, 0);
    EXPECT_EQ(levels[0].type, LEVELTYPE::NORMAL);
    EXPECT_EQ(levels[0].arrange2DList, (std::vector<std::vector<std::int32_t>>{{-1, 7, 1, -1}}));
    EXPECT_EQ(levels[1].lvId, 42);
    EXPECT_EQ(levels[1].type, LEVELTYPE::BONUS);
    EXPECT_EQ(levels[1].arrange2DList, (std::vector<std::vector<std::int32_t>>{{0, 0, 0, 0}, {1, -5, 1, 1}}));
    EXPECT_TRUE(LevelDataModel::ParseList("[]", "GameData/Level").empty());
}

struct BadFile {
    const char* text;
    const char* expected;  // part of the message after the file name
    // GoogleTest finds this overload by argument lookup and shows the JSON text in its output
    // instead of the raw bytes of the struct.
    friend void PrintTo(const BadFile& f, std::ostream* os) { *os << f.text; }
};

class LevelDataModelErrorTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(LevelDataModelErrorTest, NamesTheFileAndThePosition) {
    const std::string message = ParseError(GetParam().text);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("GameData/Level: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
}

// Levels, rows and columns count from 0, but bytes count from 1: the second comma of the first
// case is byte 12. 4294967296 is 2^32 and would wrap to 0 if it were narrowed without a range
// check. 1e400 does not fit a double, so the JSON reader itself rejects it, even in "lvId", whose
// value would otherwise not matter.
INSTANTIATE_TEST_SUITE_P(
    Malformed, LevelDataModelErrorTest,
    ::testing::Values(BadFile{R"([{"lvId":1,,"arrange2DList":[]}])", "invalid JSON at byte 12"},
                      BadFile{R"({"arrange2DList":[]})", "expected a JSON array of levels"},
                      BadFile{R"([{"arrange2DList":[]}, 5])", "level 1: a level must be a JSON object"},
                      BadFile{R"([{"lvId":3}])", "level 0: \"arrange2DList\" is missing"},
                      BadFile{R"([{"arrange2DList":{"0":[1,1,1,1]}}])", "level 0: \"arrange2DList\" must be"},
                      BadFile{R"([{"arrange2DList":[[1,1,1,1],[1,1,1]]}])", "level 0, row 1: a row must be"},
                      BadFile{R"([{"arrange2DList":[[1,1,1,1,1]]}])", "level 0, row 0: a row must be"},
                      BadFile{R"([{"arrange2DList":[]},{"arrange2DList":[[1,"1",1,1]]}])",
                              "level 1, row 0, column 1: a cell must be"},
                      BadFile{R"([{"arrange2DList":[[1,1.5,1,1]]}])", "row 0, column 1"},
                      BadFile{R"([{"arrange2DList":[[1,1,1,4294967296]]}])", "row 0, column 3"},
                      BadFile{R"([{"arrange2DList":[[1,1,1,1e400]]}])", "invalid JSON"},
                      BadFile{R"([{"lvId":1e400,"arrange2DList":[]}])", "invalid JSON"}));

// Both are overwritten when a level is handed out, so nothing stored there can be wrong.
TEST(LevelDataModelTest, AStoredIdOrTypeOfAnyValueOrKindIsIgnored) {
    const auto levels = LevelDataModel::ParseList(
        R"([{"lvId":"1","type":2,"arrange2DList":[[0,0,-1,-1]]},
            {"lvId":4294967296,"type":"bonus","arrange2DList":[]},
            {"lvId":null,"type":[1],"arrange2DList":[]},
            {"lvId":2.5,"type":{"kind":1},"arrange2DList":[]}])",
        "GameData/Level");
    ASSERT_EQ(levels.size(), 4u);
    for (const LevelDataModel& level : levels) {
        EXPECT_EQ(level.lvId, 0);
        EXPECT_EQ(level.type, LEVELTYPE::NORMAL);
    }
    // An unusable id or type must not cost the level its board.
    EXPECT_EQ(levels[0].arrange2DList, (std::vector<std::vector<std::int32_t>>{{0, 0, -1, -1}}));
}

}  // namespace
