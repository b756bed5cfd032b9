/*
 * Runs the converter that turns comma-separated board sources into level JSON, and compares the
 * files it writes byte by byte with stored results. Each test gets a private temporary directory,
 * because the converter appends to its target and leftovers would change the outcome. Sources are
 * read through the asset root, while the target is an ordinary path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ProgressFixture.h"
#include "progress/ParseLevelModel.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are, which a byte comparison needs. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ParseLevelModelTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // Replaces the root set by the base SetUp, so it has to come after it.
        rt::Assets::SetRoot(TRUCKLOAD_TEST_DATA);
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("truckload-parse-level-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        out = dir / "Level.json";
    }
    void TearDown() override {
        fs::remove_all(dir);
        ProgressTest::TearDown();
    }

    fs::path dir;
    fs::path out;
};

TEST_F(ParseLevelModelTest, WritesTheLevelJsonByteForByte) {
    ParseLevelModel::ParseLevel("levels/source12", out.string());

    const std::string expected = ReadFile(TRUCKLOAD_TEST_DATA "/levels/source12.expected.json");
    EXPECT_EQ(ReadFile(out), expected);
    // The text is a level file the game reads back: two levels of six rows, "lvId" 0 and 1.
    const auto levels = LevelDataModel::ParseList(expected, out.string());
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1].lvId, 1);
    EXPECT_EQ(levels[1].arrange2DList.size(), 6u);

    EXPECT_TRUE(Logged(rt::LogLevel::Info, "fLines.Length=13"));
    EXPECT_TRUE(Logged(rt::LogLevel::Info, "jsonStr==[{\" lvId\":0,\"arrange2DList\":[[-1,1,1,-1]"));
}

TEST_F(ParseLevelModelTest, AppendsToAnExistingFile) {
    ParseLevelModel::ParseLevel("levels/source12", out.string());
    ParseLevelModel::ParseLevel("levels/source12", out.string());

    const std::string once = ReadFile(TRUCKLOAD_TEST_DATA "/levels/source12.expected.json");
    // A second run adds a second JSON array after the first, so a caller that wants a single level
    // list has to remove the old file beforehand.
    EXPECT_EQ(ReadFile(out), once + once);
}

TEST_F(ParseLevelModelTest, RefusesBrokenSourcesAndWritesNothing) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first conversion.
    std::ofstream(out) << "kept\n";
    struct Case {
        const char* dataPath;
        const char* message;
    };
    for (const Case& c :
         {Case{"levels/source3lines", "levels/source3lines: 3 lines is not a multiple of six"},
          Case{"levels/sourcebadcell", "levels/sourcebadcell: line 3: a board row must be four"}}) {
        try {
            ParseLevelModel::ParseLevel(c.dataPath, out.string());
            ADD_FAILURE() << c.dataPath << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(ParseLevelModel::ParseLevel("levels/missing", out.string()), rt::AssetError);
    // Cells go into the JSON as written, so they must be written as JSON integers.
    for (const char* cell : {"07", "+7", "-", "1e3", "2147483648"}) {
        // The value before the first comma is not a cell; four cells follow it. Five more valid
        // rows complete a level of six, so the tested cell is the only reason left to refuse.
        // 2147483648 is one above the 32-bit maximum, and 07 and +7 are not JSON numbers.
        std::string source = "1," + std::string(cell) + ",0,0,-1\n";
        for (int i = 0; i < 5; ++i) source += ",-1,-1,-1,-1\n";
        EXPECT_THROW(ParseLevelModel::ConvertSource(source, "levels/cells"), std::runtime_error) << cell;
    }
    for (const char* empty : {"", "\n"}) {
        try {
            ParseLevelModel::ConvertSource(empty, "levels/empty");
            ADD_FAILURE() << "an empty source was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("levels/empty: "), std::string::npos) << e.what();
        }
    }
    // Checked after all the failures: since output is appended, even a partial write by one of
    // them would show behind the old text.
    EXPECT_EQ(ReadFile(out), "kept\n");
}

TEST_F(ParseLevelModelTest, UnwritableTargetIsAnError) {
    // The parent directory is not created on demand. A standard file stream fails silently unless
    // asked, so the failure has to be turned into an exception.
    EXPECT_THROW(ParseLevelModel::ParseLevel("levels/source12", (dir / "no-such-dir" / "x.json").string()),
                 std::runtime_error);
}

}  // namespace
