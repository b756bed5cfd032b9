/*
 * Pins down how argument lists become options in the two run modes, and which lists are refused
 * with which words. The accepting tests call ParseCommandLine and read the fields of its result.
 * The refusing ones go through UsageErrorOf, which turns the thrown error into text to search.
 * Some arguments name things on disk, so the tests supply a real asset directory and a temporary
 * script where they expect acceptance.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

using Args = std::vector<std::string>;

// An empty result means the arguments were accepted. Exceptions of other types pass through and
// fail the test, so they are not mistaken for a usage error.
std::string UsageErrorOf(const Args& args, RunMode mode) {
    try {
        ParseCommandLine(args, mode);
    } catch (const UsageError& e) {
        return e.what();
    }
    return "";
}

TEST(CommandLineTest, DefaultsMatchTheDocumentedRun) {
    const CommandLine line = ParseCommandLine({}, RunMode::Sim);
    EXPECT_TRUE(line.options.assetsDir.empty());
    // Tests for no value at all, which is not the same as an empty path: `--store=` is refused in
    // the table at the end.
    EXPECT_FALSE(line.options.storePath);
    EXPECT_EQ(line.options.seed, 1u);
    EXPECT_EQ(line.options.screenWidth, 720);
    EXPECT_EQ(line.options.screenHeight, 1280);
    EXPECT_EQ(line.options.ads, AdFill::Ready);
    EXPECT_EQ(line.options.reward, RewardOutcome::Earned);
    EXPECT_EQ(line.script, "-");
    EXPECT_FALSE(line.help);
}

TEST(CommandLineTest, ReadsEveryCommonFlagInBothSpellings) {
    // This directory has to exist, because a missing one is a usage error.
    const std::string assets = TRUCKLOAD_TEST_ASSETS;
    // The two spellings are mixed in one list, so a flag that took one argument too many or too
    // few would upset those after it.
    const CommandLine line =
        ParseCommandLine({"--assets", assets, "--store=/tmp/x.db", "--seed", "42", "--screen", "1080x1920",
                          "--ads=loading", "--reward", "skipped", "--frames", "9", "--fps", "--redraw-all"},
                         RunMode::Game);
    EXPECT_EQ(line.options.assetsDir, assets);
    // value_or turns an unset option into a plain mismatch instead of a read of an empty optional.
    EXPECT_EQ(line.options.storePath.value_or(""), "/tmp/x.db");
    EXPECT_EQ(line.options.seed, 42u);
    EXPECT_EQ(line.options.screenWidth, 1080);
    EXPECT_EQ(line.options.screenHeight, 1920);
    EXPECT_EQ(line.options.ads, AdFill::Loading);
    EXPECT_EQ(line.options.reward, RewardOutcome::Skipped);
    EXPECT_EQ(line.frames.value_or(0), 9);
    EXPECT_TRUE(line.options.showFps);
    EXPECT_TRUE(line.redrawAll);
    // Shows that the true values above come from the flags and not from a default.
    EXPECT_FALSE(ParseCommandLine({}, RunMode::Game).options.showFps);
    EXPECT_FALSE(ParseCommandLine({}, RunMode::Game).redrawAll);
    EXPECT_TRUE(ParseCommandLine({"--redraw-all"}, RunMode::Sim).redrawAll);
    EXPECT_EQ(ParseCommandLine({"--ads", "none"}, RunMode::Sim).options.ads, AdFill::None);
}

TEST(CommandLineTest, ThePlayerDecidesTheGamesAdsAndTheRunnersVideosAreEarned) {
    // The default depends on the mode, and an explicit --reward overrides it in both directions.
    EXPECT_EQ(ParseCommandLine({}, RunMode::Game).options.reward, RewardOutcome::Player);
    EXPECT_EQ(ParseCommandLine({}, RunMode::Sim).options.reward, RewardOutcome::Earned);
    EXPECT_EQ(ParseCommandLine({"--reward=player"}, RunMode::Sim).options.reward, RewardOutcome::Player);
    EXPECT_EQ(ParseCommandLine({"--reward", "earned"}, RunMode::Game).options.reward, RewardOutcome::Earned);
}

TEST(CommandLineTest, SimTakesOneScriptOrStdin) {
    // The process id keeps test processes that run at the same time from sharing or removing each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("truckload_cmdline_script_" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before the parser looks for it.
    std::ofstream(path) << "start\n";
    EXPECT_EQ(ParseCommandLine({path.string()}, RunMode::Sim).script, path.string());
    EXPECT_EQ(ParseCommandLine({"-"}, RunMode::Sim).script, "-");
    // "-" counts as a script too, so a path followed by it makes two.
    EXPECT_NE(UsageErrorOf({path.string(), "-"}, RunMode::Sim).find("more than one script"),
              std::string::npos);
    EXPECT_NE(UsageErrorOf({"/no/such/script"}, RunMode::Sim).find("/no/such/script"), std::string::npos);
    // The path exists, so the refusal comes from the mode and not from a missing file.
    EXPECT_NE(UsageErrorOf({path.string()}, RunMode::Game).find("unknown argument"), std::string::npos);
    // A failed EXPECT does not end the test, so the file is removed after one as well.
    std::filesystem::remove(path);
}

TEST(CommandLineTest, ReadsTheWindowFlagsOfEachExecutable) {
    const CommandLine game = ParseCommandLine(
        {"--stats", "--uncapped", "--fullscreen", "--screenshot", "/tmp/last.png", "--version"},
        RunMode::Game);
    EXPECT_TRUE(game.stats);
    EXPECT_TRUE(game.uncapped);
    EXPECT_TRUE(game.fullscreen);
    EXPECT_TRUE(game.version);
    EXPECT_EQ(game.screenshot, "/tmp/last.png");
    EXPECT_FALSE(game.render);
    // The space belongs to a single argument and must come through unsplit.
    EXPECT_EQ(ParseCommandLine({"--screenshot=a b.png"}, RunMode::Game).screenshot, "a b.png");
    EXPECT_TRUE(ParseCommandLine({"--render", "--version"}, RunMode::Sim).render);
    // With a start of 0, rfind can match only at the beginning, which makes this a prefix test;
    // the text after the name is left open.
    EXPECT_EQ(VersionText(RunMode::Sim).rfind("truckload-sim ", 0), 0u);
}

TEST(CommandLineTest, HelpIsRecognised) {
    EXPECT_TRUE(ParseCommandLine({"--help"}, RunMode::Game).help);
    EXPECT_TRUE(ParseCommandLine({"-h"}, RunMode::Sim).help);
    EXPECT_NE(CommandLineUsage(RunMode::Game).find("--frames N"), std::string::npos);
    EXPECT_NE(CommandLineUsage(RunMode::Sim).find("[SCRIPT | -]"), std::string::npos);
}

// The mode is part of the case because a flag may be valid in just one: --frames is read in Game
// and refused in Sim.
struct BadArgs {
    Args args;
    RunMode mode;
    std::string named;  // the message must name this
};

class CommandLineErrorTest : public testing::TestWithParam<BadArgs> {};

TEST_P(CommandLineErrorTest, NamesTheWrongFlagOrValue) {
    const std::string message = UsageErrorOf(GetParam().args, GetParam().mode);
    // Ends the case when nothing was refused, since there is no message to search.
    ASSERT_FALSE(message.empty()) << "accepted";
    EXPECT_NE(message.find(GetParam().named), std::string::npos) << message;
}

// The cases cover unknown flags, flags of the other mode, missing or empty values, and values that
// do not parse or fit. "-3" after --seed must be reported as a bad value, not as a flag, hence the
// quotes in the expected text. "12abc" must not pass as 12, and "EARNED" shows that case matters.
// "0x1280" is a width of zero, not a hexadecimal number. "--fps=1" fails because a switch takes no
// value.
INSTANTIATE_TEST_SUITE_P(
    Flags, CommandLineErrorTest,
    testing::Values(BadArgs{{"--bogus"}, RunMode::Sim, "--bogus"}, BadArgs{{"-x"}, RunMode::Game, "-x"},
                    BadArgs{{"--frames", "5"}, RunMode::Sim, "--frames"},
                    BadArgs{{"--seed"}, RunMode::Sim, "--seed: missing value"},
                    BadArgs{{"--seed", "-3"}, RunMode::Sim, "'-3'"},
                    BadArgs{{"--seed", "12abc"}, RunMode::Sim, "12abc"},
                    BadArgs{{"--screen", "720"}, RunMode::Sim, "--screen"},
                    BadArgs{{"--screen", "0x1280"}, RunMode::Sim, "0x1280"},
                    BadArgs{{"--screen", "720x"}, RunMode::Sim, "720x"},
                    BadArgs{{"--screen=99999x10"}, RunMode::Game, "99999x10"},
                    BadArgs{{"--ads", "maybe"}, RunMode::Sim, "--ads: bad value 'maybe'"},
                    BadArgs{{"--reward", "EARNED"}, RunMode::Sim, "--reward"},
                    BadArgs{{"--assets", "/no/such/dir"}, RunMode::Sim, "/no/such/dir"},
                    BadArgs{{"--store="}, RunMode::Game, "--store"},
                    BadArgs{{"--frames", "0"}, RunMode::Game, "--frames"},
                    BadArgs{{"--frames", "ten"}, RunMode::Game, "ten"},
                    BadArgs{{"--render"}, RunMode::Game, "--render"},
                    BadArgs{{"--uncapped"}, RunMode::Sim, "--uncapped"},
                    BadArgs{{"--screenshot", "x.png"}, RunMode::Sim, "--screenshot"},
                    BadArgs{{"--screenshot"}, RunMode::Game, "--screenshot: missing value"},
                    BadArgs{{"--screenshot="}, RunMode::Game, "--screenshot"},
                    BadArgs{{"--fps=1"}, RunMode::Game, "--fps"}, BadArgs{{"--fps"}, RunMode::Sim, "--fps"}));

}  // namespace
