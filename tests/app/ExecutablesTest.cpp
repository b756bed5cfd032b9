// The two executables as a user runs them: flags, exit codes, the headless game loop.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// The game draws offscreen here, and stays silent: no display and no sound card are needed.
const std::string kGame = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          std::string(TRUCKLOAD_BINARY_DIR) + "/src/app/truckload";
// The bare path, without the environment settings in front of kGame: the file check in SetUp needs
// a real path, and the sound tests put their own SDL drivers before it.
const std::string kGameFile = std::string(TRUCKLOAD_BINARY_DIR) + "/src/app/truckload";
const std::string kSim = std::string(TRUCKLOAD_BINARY_DIR) + "/src/app/truckload-sim";

struct Outcome {
    // Stays -1 when the shell could not be started or did not exit normally; a real exit code lies
    // between 0 and 255, so no expectation can match it by accident.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

Outcome Shell(const std::string& command) {
    Outcome outcome;
    // The redirection is appended as text and binds to the last command of the line only. In a
    // pipeline that is the last stage; commands joined by semicolons need a { ...; } group for all
    // of their stderr to be caught.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    std::array<char, 4096> buffer{};
    // Reads until end of file, which comes once every process holding the pipe has ended,
    // background ones included. This has to precede pclose, which closes the stream and would lose
    // the rest of the output.
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        outcome.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself, so it is unpacked here. For a
    // pipeline or a list it is the status of the last command.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class ExecutablesTest : public testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once and the test body does not run. TearDown still does,
        // with dir_ empty, and then finds nothing to remove.
        if (!fs::exists(kGameFile) || !fs::exists(kSim)) GTEST_SKIP() << "executables not built";
        // The process id and the test's name keep tests that run in parallel out of each other's
        // saves.
        dir_ = fs::temp_directory_path() /
               ("truckload_exe_" + std::to_string(getpid()) + "_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed may have left a directory under the same process id; an old save
        // in it would change the results.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Store() const { return (dir_ / "progress.db").string(); }
    // A private copy that a test may damage without touching the shared assets. The copy does not
    // overwrite: files already in the target make it throw, so a second call in one test needs the
    // directory removed first.
    fs::path CopyAssets() const {
        const fs::path assets = dir_ / "assets";
        fs::copy(TRUCKLOAD_TEST_ASSETS, assets, fs::copy_options::recursive);
        return assets;
    }
    // Takes the name from the data, so the test that deletes a furniture model follows changes to
    // the list. A missing file or an empty list throws and fails the test.
    static std::string FirstFurniture() {
        std::ifstream in(fs::path(TRUCKLOAD_TEST_ASSETS) / "GameData" / "Furniture.json");
        return nlohmann::json::parse(in).at(0).get<std::string>();
    }
    fs::path dir_;
};

TEST_F(ExecutablesTest, WrongFlagsExitTwoWithUsage) {
    // One command for each way to be wrong: a bad value, a missing value, a number out of range,
    // an unknown flag and a script that cannot be opened.
    for (const std::string& command : {kSim + " --ads maybe", kSim + " --seed", kGame + " --frames 0",
                                       kGame + " --bogus", kSim + " /no/such/script.txt"}) {
        const Outcome outcome = Shell(command);
        EXPECT_EQ(outcome.exitCode, 2) << command << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find("usage:"), std::string::npos) << command;
    }
    const Outcome flag = Shell(kSim + " --ads maybe");
    EXPECT_NE(flag.output.find("--ads: bad value 'maybe'"), std::string::npos) << flag.output;
}

TEST_F(ExecutablesTest, HelpPrintsUsageAndSucceeds) {
    const Outcome game = Shell(kGame + " --help");
    EXPECT_EQ(game.exitCode, 0);
    EXPECT_NE(game.output.find("--frames N"), std::string::npos);
    EXPECT_EQ(Shell(kSim + " --help").exitCode, 0);
}

TEST_F(ExecutablesTest, GameRunsInAWindowForTheFramesAsked) {
    const Outcome outcome = Shell(kGame + " --frames 45 --store " + Store());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("720x1280 window (offscreen)"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("stopped after 45 frames"), std::string::npos) << outcome.output;
    // The analytics file appears beside the save although only --store was given.
    EXPECT_TRUE(fs::exists(dir_ / "analytics.db"));
}

// --stats prints one JSON line of figures, --screenshot the last frame at the window's size.
TEST_F(ExecutablesTest, GameReportsItsFiguresAndWritesTheLastFrame) {
    const fs::path shot = dir_ / "last.png";
    const Outcome outcome = Shell(kGame + " --frames 12 --stats --screen 360x640 --screenshot " +
                                  shot.string() + " --store " + Store());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto line = outcome.output.find("{\"startup_ms\": ");
    ASSERT_NE(line, std::string::npos) << outcome.output;
    // Cuts out the one JSON line, as other messages may surround it. Without a closing newline
    // find gives npos, and substr then simply takes the rest of the text.
    const nlohmann::json stats =
        nlohmann::json::parse(outcome.output.substr(line, outcome.output.find('\n', line) - line));
    EXPECT_EQ(stats["frames"], 12);
    EXPECT_GT(stats["startup_ms"].get<double>(), 0.0);
    const auto& frame = stats["frame_ms"];
    EXPECT_GT(frame["p50"].get<double>(), 0.0);
    // Equality is allowed: with only 12 frames, neighbouring percentiles can fall on the same
    // frame.
    EXPECT_LE(frame["p50"].get<double>(), frame["p95"].get<double>());
    EXPECT_LE(frame["p95"].get<double>(), frame["max"].get<double>());
    EXPECT_GT(stats["peak_rss_kb"].get<long>(), 0);
    std::ifstream png(shot, std::ios::binary);
    // Enough of a PNG for its size: 8 bytes of signature, 4 of length, 4 of chunk type, then the
    // width at offset 16 and the height at offset 20.
    std::string header(24, '\0');
    ASSERT_TRUE(png.read(header.data(), 24)) << "no screenshot";
    EXPECT_EQ(header.substr(1, 3), "PNG");
    // The casts matter where char is signed. The height 640 ends in the bytes 2 and 0x80: 2 * 256
    // + 128 = 640, but an uncast 0x80 would be -128 and its sign bits would swamp the rest.
    auto bigEndian = [&header](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) |
               (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 360);
    EXPECT_EQ(bigEndian(20), 640);
    // Compared whole, so an extra line on either stream fails the test as well.
    EXPECT_EQ(Shell(kGame + " --version").output, "truckload 0.1.0\n");
}

// Level 1 plays its level-start sound: the mixed output written by SDL's disk driver is not
// silence.
TEST_F(ExecutablesTest, GameSoundReachesTheAudioDevice) {
    const fs::path samples = dir_ / "out.raw";
    // Starts from kGameFile because kGame sets the dummy audio driver itself, and the later of two
    // assignments would win over the disk driver.
    const Outcome outcome =
        Shell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + samples.string() + " " +
              kGameFile + " --frames 60 --store " + Store());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.output.find("without sound"), std::string::npos) << outcome.output;
    std::ifstream in(samples, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u) << "nothing was written to " << samples;
    // Signed 16-bit samples, the mixer's format.
    int loudest = 0;
    // Steps by whole samples; the bound drops a single odd byte at the end.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first. The bytes 0x18 0xFC join to 0xFC18, which is 64536, and the narrowing to
        // 16 bits turns that into -1000.
        const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    EXPECT_GT(loudest, 1000) << "only silence in " << bytes.size() << " bytes";
}

// With no audio device at all the game runs on, silently, and says so once.
TEST_F(ExecutablesTest, GameRunsSilentlyWithOneNoticeWhenNoAudioOpens) {
    // SDL knows no driver of this name, so opening the audio fails on every machine, with or
    // without a sound card.
    const Outcome outcome = Shell("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=nosuchdriver " + kGameFile +
                                  " --frames 20 --store " + Store());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    const auto first = outcome.output.find("without sound");
    ASSERT_NE(first, std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("without sound", first + 1), std::string::npos) << outcome.output;
}

TEST_F(ExecutablesTest, GameStopsCleanlyOnSigterm) {
    // The wait comes last so that the shell passes on the game's own exit code. A game ended by
    // the signal itself would show as 128 + 15 = 143 instead of 0.
    const Outcome outcome =
        Shell(kGame + " --store " + Store() + " & pid=$!; sleep 1; kill -TERM $pid; wait $pid");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("stopped after"), std::string::npos) << outcome.output;
}

TEST_F(ExecutablesTest, GameMovesACorruptSaveAsideAndStarts) {
    // The unnamed stream closes at the end of this statement, so the junk is on disk before the
    // game starts.
    std::ofstream(Store(), std::ios::binary) << "definitely not an sqlite file, just junk bytes";
    const Outcome outcome = Shell(kGame + " --frames 40 --store " + Store());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("corrupt"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("stopped after 40 frames"), std::string::npos) << outcome.output;
}

TEST_F(ExecutablesTest, SimReadsAFileOrStandardInput) {
    const fs::path script = dir_ / "script.txt";
    std::ofstream(script) << "start\ndump\n";
    const Outcome fromFile = Shell(kSim + " " + script.string());
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.output;
    EXPECT_NE(fromFile.output.find("\"lvId\":1"), std::string::npos) << fromFile.output;
    const Outcome fromStdin = Shell("printf 'start\\nbogus\\n' | " + kSim + " -");
    EXPECT_EQ(fromStdin.exitCode, 3);
    EXPECT_NE(fromStdin.output.find("line 2: unknown command 'bogus'"), std::string::npos)
        << fromStdin.output;
}

// Before, a truncated cover left the game running and the runner waiting out its 20 s; a cover
// of "{}" was taken and could not be touched; a missing furniture model left holes in boards.
TEST_F(ExecutablesTest, ABrokenPackagedTemplateStopsBothExecutablesNamingIt) {
    // The asset is named without its extension, the form the error messages are searched for;
    // breakIt receives the full path of the copied .json file.
    struct Case {
        std::string asset;
        std::function<void(const fs::path& file)> breakIt;
    };
    // Four kinds of damage: JSON cut in half, valid JSON without content, a negative collider size
    // and a file that is gone.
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
        // Each case starts from whole assets, so the asset named in the error can only be the one
        // broken in this round.
        fs::remove_all(dir_ / "assets");
        const fs::path assets = CopyAssets();
        c.breakIt(assets / (c.asset + ".json"));
        const std::string flags = " --assets '" + assets.string() + "' --store '" + Store() + "'";
        // The frame limit ends the run even if the game starts despite the damage; the exit code
        // then gives it away.
        const Outcome game = Shell(kGame + " --frames 300" + flags);
        EXPECT_EQ(game.exitCode, 1) << c.asset << "\n" << game.output;
        EXPECT_NE(game.output.find(c.asset), std::string::npos) << game.output;
        const Outcome sim = Shell("printf 'start\\n' | '" + kSim + "'" + flags);
        EXPECT_EQ(sim.exitCode, 1) << c.asset << "\n" << sim.output;
        // The failure belongs to the script's first command and exits with 1, not with the 3 of an
        // unknown command.
        EXPECT_NE(sim.output.find("line 1: start: "), std::string::npos) << sim.output;
        EXPECT_NE(sim.output.find(c.asset), std::string::npos) << sim.output;
    }
}

TEST_F(ExecutablesTest, ASecondGameOnTheSameSaveIsToldAndLeavesTheFirstOnesProgress) {
    {
        // The inner block closes this store before either game opens the same file.
        rt::SqliteStore store(Store());
        store.SetInt("userNormalPassLevel", 12);
    }
    // The game runs in the background and must still hold the save when the runner starts a second
    // later. The final wait keeps the shell until both have ended, so the save is read at rest,
    // and the braces bring the stderr of both into the output.
    const Outcome both =
        Shell("{ " + kGame + " --frames 150 --store '" + Store() +
              "' & sleep 1; printf 'start\\nsolve\\ndoor\\ndoor\\ndoor\\nwait 3\\ndump\\n' | '" + kSim +
              "' --store '" + Store() + "'; wait; }");
    EXPECT_NE(both.output.find("Another game is using the save " + Store()), std::string::npos)
        << both.output;
    // The runner begins at the stored 12 and solves one level, so its own dump says 13.
    EXPECT_NE(both.output.find("\"userNormalPassLevel\":13"), std::string::npos)
        << "the second game plays on";
    EXPECT_NE(both.output.find("Nothing of this run was saved to " + Store()), std::string::npos)
        << both.output;
    // Opened afresh from the file: the 13 existed only inside the second run.
    EXPECT_EQ(rt::SqliteStore(Store()).GetInt("userNormalPassLevel"), 12);
}

}  // namespace
