// A fixed script that plays thirty levels with undos, resets, wobbles and the reward pages
// must keep giving the same dumps: the recorded run is the game's behaviour, frame by frame.
// scripts/regen-replay.sh records it again after an intended change of behaviour.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"

namespace {

const std::string kScript = std::string(TRUCKLOAD_TEST_DATA) + "/app/thirty-levels.txt";
const std::string kExpected = std::string(TRUCKLOAD_TEST_DATA) + "/app/thirty-levels.expected.jsonl";

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ReplayTest, ThirtyLevelsGiveTheRecordedDumps) {
    GameOptions options;
    options.seed = 11;
    ScenarioRunner runner(options);
    std::ifstream script(kScript);
    ASSERT_TRUE(script) << kScript;
    std::ostringstream out, err;
    ASSERT_EQ(runner.Run(script, out, err), kExitOk) << err.str();

    std::istringstream produced(out.str());
    const std::vector<std::string> expected = ReadLines(kExpected);
    ASSERT_FALSE(expected.empty()) << kExpected;
    std::size_t index = 0;
    for (std::string line; std::getline(produced, line); ++index) {
        ASSERT_LT(index, expected.size()) << "more dumps than recorded";
        ASSERT_EQ(line, expected[index]) << "dump " << index + 1 << " differs";
    }
    EXPECT_EQ(index, expected.size()) << "fewer dumps than recorded";
}

}  // namespace
