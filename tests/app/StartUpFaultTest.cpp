// Broken packaged templates, saves another game holds and stored bytes that are not text, as a
// player or a tester meets them through the two executables and the runner.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/ScenarioRunner.h"
#include "runtime/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// Both paths come from the build directory compiled in as TRUCKLOAD_BINARY_DIR. The tests that
// launch them skip themselves when either executable is absent, so a build of the tests alone
// still passes.
const std::string kGame = std::string(TRUCKLOAD_BINARY_DIR) + "/src/app/truckload";
const std::string kSim = std::string(TRUCKLOAD_BINARY_DIR) + "/src/app/truckload-sim";

// exitCode keeps its -1 when the shell could not be started, and gets -1 again when it ended by a
// signal, so no ordinary exit status can be mistaken for either.
struct Outcome {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// The added "2>&1" binds to the end of the command. For a pipeline it covers the last program, and
// for a "{ ...; }" group it covers everything inside.
Outcome Shell(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    std::array<char, 4096> buffer{};
    // fread gives 0 only once every process holding the write end has closed it, so output of a
    // background child is collected too. Draining the pipe before pclose also keeps a talkative
    // child from blocking on a full one.
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        outcome.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class StartUpFaultTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side in separate processes
        // out of each other's directories.
        dir_ = fs::temp_directory_path() /
               ("truckload_fault_" + std::to_string(getpid()) + "_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Store() const { return (dir_ / "progress.db").string(); }
    // Each fault is made in a private copy, so the shared test assets stay whole. The target must
    // not hold an earlier copy, because fs::copy refuses to overwrite existing files.
    fs::path CopyAssets() const {
        const fs::path assets = dir_ / "assets";
        fs::copy(TRUCKLOAD_TEST_ASSETS, assets, fs::copy_options::recursive);
        return assets;
    }
    // Takes the model name from the packaged list itself, so the case removes a model the game
    // really refers to.
    std::string FirstFurniture() const {
        std::ifstream in(fs::path(TRUCKLOAD_TEST_ASSETS) / "GameData" / "Furniture.json");
        return nlohmann::json::parse(in).at(0).get<std::string>();
    }

    fs::path dir_;
};

// Before, a truncated cover left the game running and the runner waiting out its 20 s; a cover
// of "{}" was taken and could not be touched; a missing furniture model left holes in boards.
TEST_F(StartUpFaultTest, ABrokenPackagedTemplateStopsBothExecutablesNamingIt) {
    if (!fs::exists(kGame) || !fs::exists(kSim)) GTEST_SKIP() << "executables not built";
    struct Case {
        std::string asset;
        std::function<void(const fs::path& file)> breakIt;
    };
    // The faults differ in kind: JSON cut in half, valid JSON with nothing in it, a collider with
    // a negative height, and a file that is gone. The asset name doubles as the text both programs
    // must print.
    const Case cases[] = {
        {"Prefabs/Game/Cover", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
        {"Prefabs/Game/Cover", [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "{}"; }},
        {"Prefabs/Game/Bonus2",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::trunc) << R"({"collider": {"size": [1, -1, 1], "layer": 11}})";
         }},
        {"Prefabs/Cubes/" + FirstFurniture(), [](const fs::path& file) { fs::remove(file); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "assets");
        const fs::path assets = CopyAssets();
        c.breakIt(assets / (c.asset + ".json"));
        const std::string flags = " --assets '" + assets.string() + "' --store '" + Store() + "'";
        const Outcome game = Shell("'" + kGame + "' --frames 300" + flags);
        EXPECT_EQ(game.exitCode, 1) << c.asset << "\n" << game.output;
        EXPECT_NE(game.output.find(c.asset), std::string::npos) << game.output;
        const Outcome sim = Shell("printf 'start\\n' | '" + kSim + "'" + flags);
        EXPECT_EQ(sim.exitCode, 1) << c.asset << "\n" << sim.output;
        EXPECT_NE(sim.output.find("line 1: start: "), std::string::npos) << sim.output;
        EXPECT_NE(sim.output.find(c.asset), std::string::npos) << sim.output;
    }
}

TEST_F(StartUpFaultTest, ASecondGameOnTheSameSaveIsToldAndLeavesTheFirstOnesProgress) {
    if (!fs::exists(kGame) || !fs::exists(kSim)) GTEST_SKIP() << "executables not built";
    {
        // The inner scope closes the store before either executable opens the same file.
        rt::SqliteStore store(Store());
        store.SetInt("userNormalPassLevel", 12);
    }
    // The game runs in the background and gets one second to take the save before the runner
    // starts. The final "wait" holds the shell until both have ended, so the store can be opened
    // again below.
    const Outcome both =
        Shell("{ '" + kGame + "' --frames 150 --store '" + Store() +
              "' & sleep 1; printf 'start\\nsolve\\ndoor\\ndoor\\ndoor\\nwait 3\\ndump\\n' | '" + kSim +
              "' --store '" + Store() + "'; wait; }");
    EXPECT_NE(both.output.find("Another game is using the save " + Store()), std::string::npos)
        << both.output;
    EXPECT_NE(both.output.find("\"userNormalPassLevel\":13"), std::string::npos)
        << "the second game plays on";
    EXPECT_NE(both.output.find("Nothing of this run was saved to " + Store()), std::string::npos)
        << both.output;
    // The runner's dump showed level 13, yet the file still holds the 12 written at the start.
    EXPECT_EQ(rt::SqliteStore(Store()).GetInt("userNormalPassLevel"), 12);
}

// Before, the dump threw on the first byte that is not UTF-8 and the run stopped.
TEST_F(StartUpFaultTest, StoredBytesThatAreNotTextAreEscapedInTheDump) {
    GameOptions options;
    options.storePath = Store();
    {
        rt::SqliteStore store(Store());
        // "\xc3\xa9" is a valid two-byte character. The others are not UTF-8: a lead byte followed
        // by "(", a lone continuation byte, and an encoded surrogate.
        store.SetString("name\xff", "caf\xc3\xa9 \xc3(\x80\xed\xa0\x80!");
    }
    ScenarioRunner runner(options);
    const ScenarioResult result = runner.RunScript("set plain \xfe\xfftext\ndump\nstart\ndump\n");
    ASSERT_EQ(result.exitCode, kExitOk) << result.errors;
    ASSERT_EQ(result.output.size(), 2u);
    for (const std::string& line : result.output) {
        const nlohmann::json dump = nlohmann::json::parse(line);
        // The doubled backslashes stand for one literal backslash, so the byte ff reads as the
        // four characters \xff. Valid text next to a bad byte comes through unchanged.
        EXPECT_EQ(dump["store"]["name\\xff"], "caf\xc3\xa9 \\xc3(\\x80\\xed\\xa0\\x80!") << line;
        EXPECT_EQ(dump["store"]["plain"], "\\xfe\\xfftext") << line;
    }
}

}  // namespace
