// A bot plays 200 levels of the shipped content in one run, mixing random slides (legal and
// not), undos and resets, then passes each level with `solve`, and checks the stack
// bookkeeping after every move at rest (its own and those of `solve`) and that nothing
// accumulates from level to level. scripts/soak.sh plays many more, outside the suite.
#include <gtest/gtest.h>

#include <iostream>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSoak.h"

namespace {

// AddressSanitizer holds freed memory in quarantine, so resident memory says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryMeaningful = false;
#else
constexpr bool kResidentMemoryMeaningful = true;
#endif
#else
constexpr bool kResidentMemoryMeaningful = true;
#endif

constexpr int kLevels = 200;
constexpr int kMemoryFromLevel = 20;
constexpr long kResidentGrowthLimitKb = 2 * 1024;

TEST(SoakTest, TwoHundredLevelsKeepTheBookkeepingAndMemoryFlat) {
    ScenarioRunner runner;
    ScenarioSoak soak(runner, 20240611u);
    ASSERT_TRUE(soak.Start()) << soak.Fault();
    long residentAtMark = 0;
    while (soak.Progress().levels < kLevels) {
        if (soak.Progress().levels == kMemoryFromLevel) residentAtMark = ResidentKb();
        ASSERT_TRUE(soak.PlayLevel()) << "level " << soak.Progress().levels + 1 << ": " << soak.Fault();
    }
    EXPECT_GT(soak.Progress().moves, 10 * kLevels);
    const long growth = ResidentKb() - residentAtMark;
    std::cout << "[ soak     ] resident memory grew " << growth << " kB from level " << kMemoryFromLevel
              << " to " << kLevels
              << (kResidentMemoryMeaningful ? "\n" : " (not checked under AddressSanitizer)\n");
    if (kResidentMemoryMeaningful) {
        EXPECT_LT(growth, kResidentGrowthLimitKb);
    }
}

}  // namespace
