/*
 * Runs the level tool as a separate process and judges it by its exit code, its printed text and
 * the files it leaves. Each test has a directory of its own in which the fixture writes a small
 * valid set of level files; a test changes some of them, calls Tool and searches the captured
 * output. `check` reports on the levels, and `parse` converts a text source into a level file.
 * Exit code 0 means success, 1 bad content and 2 a wrong command line.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kTool = TRUCKLOAD_BINARY_DIR "/tools/truckload-levels";

struct ToolRun {
    // Stays -1 when the tool didn't exit by itself, for instance when a signal ended it, so it
    // matches none of the codes the tests expect.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that can't be opened reads as an empty string, so a missing output shows up as a failed
// comparison, not as an exception.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before the tool is started.
    std::ofstream(path, std::ios::binary) << text;
}

// An asset root of its own per test, with level files that the test fills in.
class LevelsTool : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves root_ empty, which TearDown checks before it removes anything.
        if (!fs::exists(kTool)) GTEST_SKIP() << kTool << " is not built";
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        root_ = fs::path(::testing::TempDir()) /
                ("levels-tool-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        WriteFixture();
    }

    // Two small normal levels and one bonus level, all solvable.
    void WriteFixture() {
        // Clears the whole root, including output of an earlier run, so a test can call this
        // between cases to get back to a known state.
        fs::remove_all(root_);
        Write(root_ / "GameData/Level.json", R"([{"lvId":0,"arrange2DList":[[-1,0,0,-1]]},
            {"lvId":1,"arrange2DList":[[0,0,1,-1],[-1,-1,-1,-1]]}])");
        Write(root_ / "GameData/BonusLevel.json", R"([{"arrange2DList":[[0,0,-1,-1],[1,1,-1,-1]]}])");
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    // `arguments` goes to the shell as it is and is split at spaces, so callers have to quote
    // paths themselves. The output files lie in root_, which must exist before the call because
    // the shell opens them.
    ToolRun Tool(const std::string& arguments) {
        const fs::path out = root_ / "stdout.txt";
        const fs::path err = root_ / "stderr.txt";
        const std::string command =
            "'" + kTool + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
        // system() returns a wait status, not the exit code, so it has to be taken apart with the
        // macros below.
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
    }

    // Begins with a space so that it can be appended straight to a command.
    std::string Assets() const { return " --assets '" + root_.string() + "'"; }

    fs::path root_;
};

}  // namespace

// Both normal levels of the fixture are tutorial levels: their figures count the moves that stand.
TEST_F(LevelsTool, CheckPrintsOneLineOfFiguresPerLevel) {
    ToolRun run = Tool("check" + Assets());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Sizes are columns by rows after compaction, so level 2 loses its empty row and column and
    // shows as 3x1. In the bonus level 4 of the 8 first moves can still win, each leading to a
    // position of difficulty 3: (8 - 4 + 4 * 3) / 4 = 4.
    EXPECT_EQ(
        run.out,
        "GameData/Level level 1: 2x1, 2 pieces, 2 covers, 3 positions, 0 dead ends, difficulty 0.00, "
        "solution 1 moves (tutorial rule)\n"
        "GameData/Level level 2: 3x1, 3 pieces, 2 covers, 5 positions, 1 dead ends, difficulty 1.00, "
        "solution 2 moves (tutorial rule)\n"
        "GameData/BonusLevel level 1: 2x2, 4 pieces, 2 covers, 17 positions, 6 dead ends, difficulty 4.00, "
        "solution 3 moves\n");
}

TEST_F(LevelsTool, CheckFailsNamingTheBrokenLevelOrFile) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        // Only has to occur somewhere in the error text, so a message may say more than this.
        const char* named;
    };
    // Levels are counted from 1 in the messages but rows from 0: the short row is the first row of
    // the second level, hence "row 0". Seven full rows of four make the 28 pieces.
    const Case cases[] = {
        {"unsolvable", "GameData/Level.json",
         R"([{"arrange2DList":[[0,0,-1,-1]]},{"arrange2DList":[[0,1,0,-1]]}])",
         "GameData/Level level 2 cannot be solved"},
        {"a level with no cover pair", "GameData/BonusLevel.json", R"([{"arrange2DList":[[1,1,1,1]]}])",
         "GameData/BonusLevel level 1 cannot be solved"},
        {"not JSON", "GameData/Level.json", R"([{"arrange2DList":[[0,0,-1,-1]]},)", "GameData/Level"},
        {"a short row", "GameData/Level.json",
         R"([{"arrange2DList":[[0,0,-1,-1]]},{"arrange2DList":[[0,0,1]]}])", "row 0"},
        {"too many pieces", "GameData/Level.json",
         R"([{"arrange2DList":[[0,0,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1],
            [1,1,1,1],[1,1,1,1],[1,1,1,1]]}])",
         "GameData/Level level 1 holds 28 pieces, more than the 24 a board holds"},
        {"no levels", "GameData/BonusLevel.json", "[]", "GameData/BonusLevel holds no levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores both files first, so that the file written next is the only broken one.
        WriteFixture();
        Write(root_ / c.file, c.text);
        ToolRun run = Tool("check" + Assets());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    }
    // A missing file must fail the run too, yet not end it early: the figures of the intact file
    // are still expected in the output.
    WriteFixture();
    fs::remove(root_ / "GameData/BonusLevel.json");
    ToolRun missing = Tool("check" + Assets());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("GameData/BonusLevel"), std::string::npos) << missing.err;
    EXPECT_NE(missing.out.find("GameData/Level level 2"), std::string::npos)
        << "the other file is still checked";
}

// Three covers in a row pass only by a cover onto a cover before the last move, which the tutorial
// takes back: a player of levels 1 to 5 would be stuck there, later and in bonus levels not.
TEST_F(LevelsTool, CheckPlaysTheTutorialLevelsUnderTheTakeBackRule) {
    const std::string threeCovers = R"({"arrange2DList":[[0,0,0,-1]]})";
    const std::string pair = R"({"arrange2DList":[[0,0,-1,-1]]})";
    // As level 2 the three covers fall under the tutorial rule. Each first move is taken back, so
    // the start is the one position and also the one dead end.
    Write(root_ / "GameData/Level.json", "[" + pair + "," + threeCovers + "]");
    ToolRun tutorial = Tool("check" + Assets());
    EXPECT_EQ(tutorial.exitCode, 1);
    EXPECT_NE(
        tutorial.err.find("GameData/Level level 2 cannot be solved under the tutorial's take-back rule"),
        std::string::npos)
        << tutorial.err;
    EXPECT_NE(tutorial.out.find("GameData/Level level 2: 3x1, 3 pieces, 3 covers, 1 positions, 1 dead ends, "
                                "no solution (tutorial rule)"),
              std::string::npos)
        << tutorial.out;

    std::string later = "[";
    // Five solvable pairs push the three covers to level 6, the first normal level played without
    // the rule. The expected text runs across the line break to show that the rule's mark ends
    // with level 5.
    for (int level = 1; level <= 5; ++level) later += pair + ",";
    Write(root_ / "GameData/Level.json", later + threeCovers + "]");
    Write(root_ / "GameData/BonusLevel.json", "[" + threeCovers + "]");
    ToolRun past = Tool("check" + Assets());
    EXPECT_EQ(past.exitCode, 0) << past.err;
    EXPECT_NE(past.out.find("GameData/Level level 5: 2x1, 2 pieces, 2 covers, 3 positions, 0 dead ends, "
                            "difficulty 0.00, solution 1 moves (tutorial rule)\n"
                            "GameData/Level level 6: 3x1"),
              std::string::npos)
        << past.out;
}

TEST_F(LevelsTool, BadCommandLinesGetTheUsage) {
    // Covers no command, an unknown one, a surplus argument, an unknown option, an option without
    // its value, parse without a target, and an option with no command.
    for (const std::string arguments : {"", "solve", "check extra", "check --fast", "check --assets",
                                        "parse GameData/LevelSource", "--assets"}) {
        ToolRun run = Tool(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.err.find("usage: truckload-levels"), std::string::npos) << arguments;
    }
    // Help that was asked for is a success and goes to standard output, whereas the usage after a
    // mistake goes to standard error.
    ToolRun help = Tool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: truckload-levels"), std::string::npos);
}

TEST_F(LevelsTool, ParseReplacesTheTargetOnlyWithAGoodConversion) {
    // Each line holds a label field and four values, and six lines make a level, so these twelve
    // give two. The labels "1" and "label" leave no trace in the result, where lvId counts from 0.
    // One line ends in \r\n to show that this is accepted as well.
    std::string source = "1,-1,0,0,-1\n";
    for (int i = 0; i < 5; ++i) source += ",-1,-1,-1,-1\n";
    source += "label,0,0,1,-1\n,1,1,1,1\r\n,-1,-1,-1,-1\n,-1,-1,-1,-1\n,-1,-1,-1,-1\n,-1,-1,-1,-1\n";
    Write(root_ / "GameData/LevelSource.txt", source);
    const fs::path target = root_ / "out/Level.json";
    Write(target, "old content\n");

    // The first pass replaces the old content, the second a file that is already good; both must
    // give the same bytes.
    for (int pass = 0; pass < 2; ++pass) {
        ToolRun run = Tool("parse GameData/LevelSource '" + target.string() + "'" + Assets());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Read(target),
                  R"([{"lvId":0,"arrange2DList":[[-1,0,0,-1],[-1,-1,-1,-1],[-1,-1,-1,-1],[-1,-1,-1,-1],)"
                  R"([-1,-1,-1,-1],[-1,-1,-1,-1]]},{"lvId":1,"arrange2DList":[[0,0,1,-1],[1,1,1,1],)"
                  R"([-1,-1,-1,-1],[-1,-1,-1,-1],[-1,-1,-1,-1],[-1,-1,-1,-1]]}])"
                  "\n");
    }

    // A thirteenth line starts a third level with one row of six, which makes the whole source
    // invalid, although the first two levels are still good.
    Write(root_ / "GameData/LevelSource.txt", source + ",0,0,-1,-1\n");
    ToolRun broken = Tool("parse GameData/LevelSource '" + target.string() + "'" + Assets());
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("GameData/LevelSource"), std::string::npos) << broken.err;
    EXPECT_NE(Read(target).find(R"("lvId":1)"), std::string::npos) << "the last good file stays";
    // No half-written file may remain beside the target after a failure.
    EXPECT_FALSE(fs::exists(target.string() + ".part"));

    ToolRun unknown = Tool("parse GameData/NoSuchSource '" + target.string() + "'" + Assets());
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("GameData/NoSuchSource"), std::string::npos) << unknown.err;
}

// An empty source is no level file; the target and a file of someone else's beside it stay.
TEST_F(LevelsTool, ParseOfAnEmptySourceIsAnErrorAndTouchesNothing) {
    const fs::path target = root_ / "out/Level.json";
    Write(target, "[{\"lvId\":0,\"arrange2DList\":[[0,0,-1,-1]]}]\n");
    // This name is the target's with ".part" added, so the test notices if the tool writes over or
    // deletes a file it didn't create.
    Write(target.string() + ".part", "someone else's draft");
    // A source with no bytes and one with only a line break must be treated alike.
    for (const char* source : {"", "\n"}) {
        Write(root_ / "GameData/EmptySource.txt", source);
        ToolRun run = Tool("parse GameData/EmptySource '" + target.string() + "'" + Assets());
        EXPECT_EQ(run.exitCode, 1) << "source \"" << source << "\": " << run.out;
        EXPECT_NE(run.err.find("GameData/EmptySource"), std::string::npos) << run.err;
        EXPECT_EQ(Read(target), "[{\"lvId\":0,\"arrange2DList\":[[0,0,-1,-1]]}]\n");
        EXPECT_EQ(Read(target.string() + ".part"), "someone else's draft");
        // Counting the files also catches a leftover under a name the test doesn't know; the two
        // expected are the target and the draft written above.
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(target.parent_path()))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 2u) << "a draft was left behind";
    }
}
