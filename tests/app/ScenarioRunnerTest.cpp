/*
 * Drives the scenario runner as a user of the script language would, and judges it by exit code,
 * error text and the JSON dumps it prints. Most tests hand RunScenario a whole script and read the
 * result, whose output holds one entry for each `dump` the run reached, in order. Tests that must
 * look at the board before choosing the next line keep a ScenarioRunner and alternate ExecuteLine
 * with Dump or CurrentBoard. Files a run depends on, such as a store or altered assets, are
 * prepared in a TempDir before the script runs, since `start` reads them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ScenarioRunner.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The runner lives for this one call, so two calls share nothing through it. Options come in by
// value, which lets a test pass the same GameOptions to several runs.
ScenarioResult RunScenario(const std::string& script, GameOptions options = {}) {
    ScenarioRunner runner(std::move(options));
    return runner.RunScript(script);
}

// Uses EXPECT because a gtest ASSERT cannot return from a function with a result. An empty output
// gives a null Json, as back() on an empty vector is undefined.
Json LastDump(const ScenarioResult& result) {
    EXPECT_FALSE(result.output.empty());
    return result.output.empty() ? Json() : Json::parse(result.output.back());
}

// Looks for the exact name in this one dump. An event printed by an earlier dump is not listed
// again, so the answer depends on which dump is passed.
bool HasEvent(const Json& dump, const std::string& name) {
    const auto& events = dump["events"];
    return std::any_of(events.begin(), events.end(), [&name](const Json& e) { return e["name"] == name; });
}

// A scratch folder removed at the end of the test.
class TempDir {
public:
    // Process id and test name keep runs side by side apart. The test name comes from the running
    // test, so an object can be made only while one runs; current_test_info() is null otherwise.
    TempDir() {
        path_ = fs::temp_directory_path() / ("truckload_app_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, so the test starts
        // from an empty folder.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// One script that must fail, with the exit code and a part of the error text it must give.
struct ScriptErrorCase {
    std::string script;
    int exitCode;
    std::string message;  // expected on stderr
};

class ScenarioScriptErrorTest : public testing::TestWithParam<ScriptErrorCase> {};

TEST_P(ScenarioScriptErrorTest, StopsWithTheLineNumberAndExitCode) {
    const ScenarioResult result = RunScenario(GetParam().script);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.errors;
    EXPECT_NE(result.errors.find(GetParam().message), std::string::npos) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScenarioScriptErrorTest,
    testing::Values(
        ScriptErrorCase{"dump\n# fine\n\njump 1\ndump\n", kExitScriptError, "line 4: unknown command 'jump'"},
        ScriptErrorCase{"frames two\n", kExitScriptError, "line 1: malformed 'frames two'"},
        ScriptErrorCase{"set onlykey\n", kExitScriptError, "line 1: malformed"},
        ScriptErrorCase{"start\nslide 0 0 north\n", kExitScriptError, "line 2: malformed"},
        ScriptErrorCase{"start\nset userMoneyCount 5\n", kExitScriptError,
                        "line 2: 'set' must come before 'start'"},
        ScriptErrorCase{"frames 2\nset userMoneyCount 5\n", kExitScriptError,
                        "line 2: 'set' must come before the start-up"},
        ScriptErrorCase{"press SettingBtn\n", kExitScriptError, "line 1: this command needs 'start' first"},
        ScriptErrorCase{"start\nstart\n", kExitScriptError, "line 2: 'start' given twice"},
        ScriptErrorCase{"undo\n", kExitScriptError, "line 1: this command needs 'start' first"},
        ScriptErrorCase{"settle\n", kExitScriptError, "line 1: this command needs 'start' first"},
        ScriptErrorCase{"frames 3\nsolve\n", kExitScriptError, "line 2: this command needs 'start'"},
        ScriptErrorCase{"start\nslide 9 9 up\n", kExitScriptError, "line 2: slide: no stack at (9, 9)"},
        ScriptErrorCase{"start\nslide 0 1 left\nnext\nsettle\nnext\n", kExitScriptError,
                        "line 5: next: the level is not passed yet"},
        ScriptErrorCase{"start\nscreenshot a.png\n", kExitScriptError,
                        "line 2: 'screenshot' needs --render"}));

// A dump is allowed before `start` and then shows a null level at frame 0. The unknown command
// ends the script, so the second dump is never printed and the output holds one entry.
TEST(ScenarioRunnerTest, OutputBeforeTheFailingLineIsKept) {
    const ScenarioResult result = RunScenario("dump\nfly\ndump\n");
    EXPECT_EQ(result.exitCode, kExitScriptError);
    ASSERT_EQ(result.output.size(), 1u);
    const Json dump = Json::parse(result.output[0]);
    EXPECT_TRUE(dump["level"].is_null());
    EXPECT_EQ(dump["frame"], 0);
}

// Level 1 holds two covers side by side; the first onto the second passes it.
TEST(ScenarioRunnerTest, PlaysLevelOneToTheLevelCompletePage) {
    // One runner serves the whole test, because the slide is built from positions read out of its
    // first dump.
    ScenarioRunner runner;
    std::ostringstream out;
    runner.ExecuteLine("start", out);
    const Json laidOut = runner.Dump();
    ASSERT_EQ(laidOut["level"]["lvId"], 1);
    ASSERT_EQ(laidOut["pieces"].size(), 2u);
    EXPECT_TRUE(HasEvent(laidOut, "game_start"));
    EXPECT_TRUE(laidOut["hint"]["playing"].get<bool>());
    const Json first = laidOut["pieces"][0]["init"];
    const Json second = laidOut["pieces"][1]["init"];
    ASSERT_EQ(first[0], second[0]) << "covers expected in one row";
    // Both covers are in one row, so their columns give the direction. With the first at [0, 1]
    // and the second at [0, 0], 0 > 1 is false and the slide goes left.
    const std::string dir = second[1].get<int>() > first[1].get<int>() ? "right" : "left";

    std::ostringstream script;
    // The first dump is taken with the pile at rest and before a door is tapped; the second comes
    // after three taps and three seconds for the page to open.
    script << "slide " << first[0] << " " << first[1] << " " << dir << "\nsettle\ndump\n"
           << "door\ndoor\ndoor\nwait 3\ndump\n";
    std::istringstream in(script.str());
    std::ostringstream err;
    ASSERT_EQ(runner.Run(in, out, err), kExitOk) << err.str();

    // The `start` above wrote to the same stream but prints nothing, so the first line is the dump
    // after the slide and the second the one after the doors.
    std::istringstream lines(out.str());
    std::string afterSlide, afterDoors;
    std::getline(lines, afterSlide);
    std::getline(lines, afterDoors);
    const Json flipped = Json::parse(afterSlide);
    EXPECT_TRUE(flipped["level"]["passGame"].get<bool>());
    // The undo list holds one entry, the position the piece left. Json::array wraps it, giving
    // [[0, 1]] and not [0, 1].
    EXPECT_EQ(flipped["level"]["undo"], Json::array({first}));
    const auto& pile = flipped["pieces"];
    // Pieces are found by `init`, which keeps the place they were laid out at, while `cur` and
    // `parent` change with the move.
    const auto moved =
        std::find_if(pile.begin(), pile.end(), [&first](const Json& p) { return p["init"] == first; });
    ASSERT_NE(moved, pile.end());
    EXPECT_EQ((*moved)["cur"], second);
    EXPECT_EQ((*moved)["parent"], second);
    EXPECT_EQ(flipped["car"]["visible"], true) << "the truck has loaded the pile";

    const Json passed = Json::parse(afterDoors);
    EXPECT_EQ(passed["page"], "GamePassPage");
    EXPECT_TRUE(HasEvent(passed, "game_finish"));
    EXPECT_FALSE(HasEvent(passed, "game_start")) << "events are those since the previous dump";
    EXPECT_EQ(passed["store"]["userNormalPassLevel"], 1);
    // Three taps bring takeStep to 4, not 3; before the first tap it is 0.
    EXPECT_EQ(passed["car"]["takeStep"], 4);
    const auto& sounds = passed["sounds"];
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "close"), sounds.end()) << sounds;
}

// Nine levels passed means level 10 is laid out next. The number comes back from the store as a
// number, while the list is not an integer and so comes back as the text it was given as.
TEST(ScenarioRunnerTest, SetWritesTheStoreBeforeStart) {
    const ScenarioResult result =
        RunScenario("set userNormalPassLevel 9\nset userUnlockFurnitureList [0,1,2,3,4]\nstart\ndump\n");
    ASSERT_EQ(result.exitCode, kExitOk) << result.errors;
    const Json dump = LastDump(result);
    EXPECT_EQ(dump["level"]["lvId"], 10);
    EXPECT_EQ(dump["store"]["userNormalPassLevel"], 9);
    EXPECT_EQ(dump["store"]["userUnlockFurnitureList"], "[0,1,2,3,4]");
}

// The undo and reset commands must put every piece back where it was laid out.
TEST(ScenarioRunnerTest, UndoAndResetRestoreTheLaidOutBoard) {
    ScenarioRunner runner;
    std::ostringstream out;
    runner.ExecuteLine("set userNormalPassLevel 9", out);
    runner.ExecuteLine("start", out);
    const Json laidOut = runner.Dump()["pieces"];
    // The checks below need a choice of moves, so the test stops here if level 10 offers fewer
    // than two.
    const auto moves = runner.CurrentBoard().LegalMoves();
    ASSERT_GE(moves.size(), 2u);

    // Plays one move through the script and lets the board come to rest, so that the next dump or
    // CurrentBoard does not catch it half way.
    auto play = [&](const rules::Move& move) {
        runner.ExecuteLine(SlideLine(move.from, move.dir), out);
        runner.ExecuteLine("settle", out);
    };
    play(moves[0]);
    ASSERT_EQ(runner.Dump()["level"]["undo"].size(), 1u);
    runner.ExecuteLine("undo", out);
    runner.ExecuteLine("settle", out);
    Json after = runner.Dump();
    EXPECT_EQ(after["level"]["undo"].size(), 0u);
    // Pieces are compared by index, which relies on the dump listing them in the same order after
    // the undo. The height is checked as well as the cell, since a piece can return to its cell
    // and still stand at the wrong height.
    for (std::size_t i = 0; i < laidOut.size(); ++i) {
        EXPECT_EQ(after["pieces"][i]["cur"], laidOut[i]["init"]) << i;
        EXPECT_EQ(after["pieces"][i]["heightTotal"], laidOut[i]["heightTotal"]) << i;
    }

    // The same move is legal again only because the undo restored the board.
    play(moves[0]);
    // Read afresh, since the first move may have made other moves of the old list illegal.
    const auto second = runner.CurrentBoard().LegalMoves();
    ASSERT_FALSE(second.empty());
    play(second[0]);
    // Two moves are on the undo list here, and one reset must take back both.
    runner.ExecuteLine("reset", out);
    runner.ExecuteLine("settle", out);
    after = runner.Dump();
    EXPECT_EQ(after["level"]["undo"].size(), 0u);
    EXPECT_EQ(after["level"]["lockCnt"], 0);
    EXPECT_TRUE(HasEvent(after, "game_reset_button_click"));
    for (std::size_t i = 0; i < laidOut.size(); ++i)
        EXPECT_EQ(after["pieces"][i]["cur"], laidOut[i]["init"]) << i;
}

TEST(ScenarioRunnerTest, SlideTowardAnEmptyCellOnlyWobbles) {
    ScenarioRunner runner;
    std::ostringstream out;
    runner.ExecuteLine("start", out);
    const Json piece = runner.Dump()["pieces"][0];
    const int row = piece["init"][0];
    const int col = piece["init"][1];
    // Row 0 has nothing above it.
    ASSERT_EQ(row, 0);
    // The column does not matter, since the row above is missing for the whole of row 0.
    runner.ExecuteLine("slide " + std::to_string(row) + " " + std::to_string(col) + " up", out);
    runner.ExecuteLine("wait 1", out);
    const Json after = runner.Dump();
    // A refused slide is not a move: it leaves nothing to undo and cannot pass the level, and the
    // shake sound is its only trace checked here.
    EXPECT_EQ(after["level"]["undo"].size(), 0u);
    EXPECT_FALSE(after["level"]["passGame"].get<bool>());
    const auto& sounds = after["sounds"];
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "shake"), sounds.end()) << sounds;
}

// Normal levels 1, 2, 5, 10 and 30, and bonus levels 1 and 2, passed by the level checker's plan.
TEST(ScenarioRunnerTest, SolvePassesShippedLevels) {
    // Each entry pairs the saved progress with the level id that must come up. After N passed
    // normal levels that is N + 1, as 4 gives 5, but after 6 and after 14 a bonus level comes
    // instead, and bonus levels have ids of their own: 6 gives id 1, and 14 with one bonus level
    // passed gives id 2.
    const std::pair<std::string, int> starts[] = {
        {"", 1},
        {"set userNormalPassLevel 1\n", 2},
        {"set userNormalPassLevel 4\n", 5},
        {"set userNormalPassLevel 9\n", 10},
        {"set userNormalPassLevel 29\n", 30},
        {"set userNormalPassLevel 6\n", 1},
        {"set userNormalPassLevel 14\nset userBonusPassLevel 1\n", 2},
    };
    for (const auto& [setup, lvId] : starts) {
        const ScenarioResult result =
            RunScenario(setup + "start\ndump\nsolve\ndoor\ndoor\ndoor\nwait 3\ndump\n");
        ASSERT_EQ(result.exitCode, kExitOk) << setup << result.errors;
        ASSERT_EQ(result.output.size(), 2u);
        const Json before = Json::parse(result.output[0]);
        const Json after = Json::parse(result.output[1]);
        EXPECT_EQ(before["level"]["lvId"], lvId) << setup;
        EXPECT_TRUE(after["level"]["passGame"].get<bool>()) << setup;
        EXPECT_TRUE(HasEvent(after, "game_finish")) << setup;
        // Any open page will do here.
        EXPECT_FALSE(after["page"].is_null()) << setup;
    }
}

// Cover, furniture, cover in one row: whichever moves first, the last move cannot be cover onto cover.
// A board of seven full rows holds more stacks than a level may.
TEST(ScenarioRunnerTest, SolveStopsWithExitFourOnABoardWithNoSolution) {
    const std::pair<std::string, std::string> cases[] = {
        {"[[0, 1, 0, -1]]", "line 3: solve: the position on the board has no solution"},
        {"[[0,0,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1]]",
         "line 3: solve: the board holds 28 stacks, more than the 24 the solver takes"},
    };
    for (const auto& [board, message] : cases) {
        SCOPED_TRACE(board);
        // Made inside the loop, so the first case's folder is gone before the second, which has
        // the same name, is built.
        TempDir dir;
        const fs::path assets = dir / "assets";
        fs::copy(TRUCKLOAD_TEST_ASSETS, assets, fs::copy_options::recursive);
        // Matched by stem, so that a shipped Level file with another extension cannot remain
        // beside the Level.json written next.
        for (const auto& entry : fs::directory_iterator(assets / "GameData"))
            if (entry.path().stem() == "Level") fs::remove(entry.path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the runner reads it.
        std::ofstream(assets / "GameData" / "Level.json")
            << "[{\"lvId\": 1, \"arrange2DList\": " << board << "}]";
        GameOptions options;
        options.assetsDir = assets.string();
        const ScenarioResult result = RunScenario("start\n# no way through\nsolve\ndump\n", options);
        // The line is well formed but cannot be carried out, hence a code other than
        // kExitScriptError. The dump after it is not reached, so the output stays empty.
        EXPECT_EQ(result.exitCode, kExitStepFailed) << result.errors;
        EXPECT_NE(result.errors.find(message), std::string::npos) << result.errors;
        EXPECT_TRUE(result.output.empty());
    }
}

TEST(ScenarioRunnerTest, NextStartsTheFollowingLevel) {
    const ScenarioResult result = RunScenario("start\nsolve\ndoor\ndoor\ndoor\nwait 3\nnext\nsettle\ndump\n");
    ASSERT_EQ(result.exitCode, kExitOk) << result.errors;
    const Json dump = LastDump(result);
    EXPECT_EQ(dump["level"]["lvId"], 2);
    EXPECT_FALSE(dump["level"]["passGame"].get<bool>());
    EXPECT_EQ(dump["level"]["lockCnt"], 0);
}

// The door button comes with the loaded pile; taps before it close no door.
TEST(ScenarioRunnerTest, DoorBeforeThePileIsLoadedClosesNothing) {
    // Twelve frames after the slide the level already counts as passed, but the pile is not loaded
    // yet. The first three taps must do nothing, then or later: takeStep is 0 right after them and
    // still 0 once the board has settled. The same three taps then bring it to 4.
    const ScenarioResult result = RunScenario(
        "start\nslide 0 1 left\nframes 12\ndoor\ndoor\ndoor\ndump\nsettle\ndump\n"
        "door\ndoor\ndoor\nwait 3\ndump\n");
    ASSERT_EQ(result.exitCode, kExitOk) << result.errors;
    ASSERT_EQ(result.output.size(), 3u);
    const Json early = Json::parse(result.output[0]);
    ASSERT_TRUE(early["level"]["passGame"].get<bool>());
    EXPECT_EQ(early["car"]["takeStep"], 0);
    EXPECT_EQ(Json::parse(result.output[1])["car"]["takeStep"], 0);
    const Json passed = Json::parse(result.output[2]);
    EXPECT_EQ(passed["car"]["takeStep"], 4);
    EXPECT_EQ(passed["page"], "GamePassPage");
}

// However narrow the screen, the whole board is in view and every slide finds its stack: a full
// board is played to its pass through the real touch handling.
class NarrowScreenTest : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(NarrowScreenTest, AFullBoardPlaysToItsPass) {
    GameOptions options;
    options.screenWidth = GetParam().first;
    options.screenHeight = GetParam().second;
    // With 63 levels passed, level 64 is laid out. `solve` stops the run if a step fails, so a
    // slide that misses its stack shows in the exit code.
    const ScenarioResult result = RunScenario("set userNormalPassLevel 63\nstart\nsolve\ndump\n", options);
    ASSERT_EQ(result.exitCode, kExitOk) << result.errors;
    const Json dump = LastDump(result);
    EXPECT_EQ(dump["level"]["lvId"], 64);
    EXPECT_EQ(dump["pieces"].size(), 22u);
    EXPECT_TRUE(dump["level"]["passGame"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Screens, NarrowScreenTest,
                         testing::Values(std::pair{720, 1280}, std::pair{360, 1280}, std::pair{240, 1280},
                                         std::pair{200, 1280}, std::pair{120, 1280}, std::pair{1, 16384},
                                         std::pair{16384, 1}, std::pair{1, 1}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& p) {
                             // gtest takes only letters, digits and underscores in these names, so
                             // the size is written as 720x1280.
                             return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });

TEST(ScenarioRunnerTest, SameSeedSameRun) {
    const std::string script = "set userNormalPassLevel 9\nstart\ndump\nsolve\ndump\n";
    GameOptions seven;
    seven.seed = 7;
    const ScenarioResult a = RunScenario(script, seven);
    const ScenarioResult b = RunScenario(script, seven);
    ASSERT_EQ(a.exitCode, kExitOk) << a.errors;
    // Compares the dumps as text, so any difference in layout, in the moves of `solve` or in the
    // store fails the test.
    EXPECT_EQ(a.output, b.output);
}

TEST(ScenarioRunnerTest, AdsFlagReachesTheAdService) {
    // From the third normal level on, a ready interstitial is shown before the level.
    const std::string script = "set userNormalPassLevel 2\nstart\ndump\n";
    // Counts interstitials shown in one dump. value() supplies an empty string for events whose
    // attributes lack these keys.
    auto shows = [](const Json& dump) {
        int count = 0;
        for (const Json& e : dump["events"])
            if (e["attrs"].value("event_type", "") == "show" && e["attrs"].value("ad_type", "") == "inter")
                ++count;
        return count;
    };
    // The default options have ads ready, so the two runs differ in the `ads` field alone.
    GameOptions ready;
    const ScenarioResult withAds = RunScenario(script, ready);
    ASSERT_EQ(withAds.exitCode, kExitOk) << withAds.errors;
    EXPECT_EQ(shows(LastDump(withAds)), 1);

    GameOptions none;
    none.ads = AdFill::None;
    const ScenarioResult without = RunScenario(script, none);
    ASSERT_EQ(without.exitCode, kExitOk) << without.errors;
    EXPECT_EQ(shows(LastDump(without)), 0);
}

TEST(ScenarioRunnerTest, CorruptStoreIsMovedAsideAndTheRunGoesOn) {
    TempDir dir;
    const fs::path store = dir / "progress.db";
    std::ofstream(store, std::ios::binary) << "this is not a database, just some bytes of junk";
    GameOptions options;
    options.storePath = store.string();
    std::string logged;
    rt::Log::SetSink(
        [&logged](rt::LogLevel, std::string_view message) { logged += std::string(message) + "\n"; });
    const ScenarioResult result = RunScenario("start\ndump\n", options);
    // The sink writes to a local string by reference, so it is taken out before an assertion can
    // end the test.
    rt::Log::SetSink(nullptr);
    EXPECT_EQ(result.exitCode, kExitOk) << result.errors;
    EXPECT_NE(logged.find(store.string()), std::string::npos)
        << "the move aside must be reported: " << logged;
    int movedAside = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().filename().string().find("corrupt") != std::string::npos) ++movedAside;
    // Exactly one file is moved aside. The run then starts from an empty store, which is why level
    // 1 comes up below.
    EXPECT_EQ(movedAside, 1);
    EXPECT_EQ(LastDump(result)["level"]["lvId"], 1);
}

TEST(ScenarioRunnerTest, BrokenLevelFileStopsStartWithoutTouchingProgress) {
    TempDir dir;
    const fs::path assets = dir / "assets";
    fs::copy(TRUCKLOAD_TEST_ASSETS, assets, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(assets / "GameData"))
        if (entry.path().stem() == "Level") fs::remove(entry.path());
    std::ofstream(assets / "GameData" / "Level.json") << "[{\"lvId\": 1, \"arrange2DList\": [[0, 0, -1]]}]";
    const fs::path store = dir / "progress.db";
    // The temporary store closes at the end of the statement, before the runner opens the same
    // file.
    rt::SqliteStore(store.string()).SetInt("userNormalPassLevel", 12);

    GameOptions options;
    options.assetsDir = assets.string();
    options.storePath = store.string();
    const ScenarioResult result = RunScenario("start\n", options);
    // The script is correct and the assets are at fault, so this is not kExitScriptError.
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_NE(result.errors.find("line 1: start:"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("GameData/Level"), std::string::npos) << result.errors;
    // Read through a newly opened store, so the value comes from the file: a failed start must
    // leave the saved progress at 12.
    EXPECT_EQ(rt::SqliteStore(store.string()).GetInt("userNormalPassLevel"), 12);
}

TEST(ScenarioRunnerTest, AGameSceneThatCannotBeBuiltStopsStartNamingTheFile) {
    TempDir dir;
    const fs::path assets = dir / "assets";
    fs::copy(TRUCKLOAD_TEST_ASSETS, assets, fs::copy_options::recursive);
    // One prefab is missing and the rest is intact. `start` must fail and name it, by its path
    // without the extension, instead of going on with half a scene.
    fs::remove(assets / "Prefabs" / "Game" / "Cover.json");

    GameOptions options;
    options.assetsDir = assets.string();
    const ScenarioResult result = RunScenario("start\n", options);
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_NE(result.errors.find("line 1: start:"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("Prefabs/Game/Cover"), std::string::npos) << result.errors;
}

// Before, the dump threw on the first byte that is not UTF-8 and the run stopped.
TEST(ScenarioRunnerTest, StoredBytesThatAreNotTextAreEscapedInTheDump) {
    TempDir dir;
    const std::string store = (dir / "progress.db").string();
    GameOptions options;
    options.storePath = store;
    {
        // The inner scope closes this store before the runner opens the file.
        rt::SqliteStore save(store);
        // The valid pair c3 a9 must stay as it is. The rest must be escaped byte by byte: c3
        // before "(" lacks its second byte, 80 stands alone, and ed a0 80 encodes a surrogate,
        // which UTF-8 forbids.
        save.SetString("name\xff", "caf\xc3\xa9 \xc3(\x80\xed\xa0\x80!");
    }
    ScenarioRunner runner(options);
    const ScenarioResult result = runner.RunScript("set plain \xfe\xfftext\ndump\nstart\ndump\n");
    ASSERT_EQ(result.exitCode, kExitOk) << result.errors;
    ASSERT_EQ(result.output.size(), 2u);
    for (const std::string& line : result.output) {
        const nlohmann::json dump = nlohmann::json::parse(line);
        // Keys are escaped like values. After parsing, the escape is four plain characters: a
        // backslash, x and two hex digits.
        EXPECT_EQ(dump["store"]["name\\xff"], "caf\xc3\xa9 \\xc3(\\x80\\xed\\xa0\\x80!") << line;
        EXPECT_EQ(dump["store"]["plain"], "\\xfe\\xfftext") << line;
    }
}

}  // namespace
