/*
 * Checks that the global random generator is reproducible from its seed and keeps to the bounds of
 * its ranges. The generator is shared static state, so each test seeds it before drawing and its
 * result does not depend on test order. Integer ranges exclude their upper bound, while float
 * ranges may return it.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "runtime/Random.h"

namespace rt {
namespace {

std::vector<std::uint64_t> Draw(std::uint64_t seed, int n) {
    Random::Seed(seed);
    std::vector<std::uint64_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextU64());
    return out;
}

TEST(RandomTest, SameSeedSameSequenceAcrossAllDraws) {
    EXPECT_EQ(Draw(42, 50), Draw(42, 50));
    EXPECT_NE(Draw(42, 50), Draw(43, 50));
    Random::Seed(7);
    EXPECT_EQ(Random::CurrentSeed(), 7u);
    std::vector<float> first;
    // Mixes integer and float draws, so the replay below matches only if both kinds use up the
    // generator's state identically each time.
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(i, i + 10) + Random::Range(-1.0f, 1.0f));
    Random::Seed(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(i, i + 10) + Random::Range(-1.0f, 1.0f), first[i]);
}

TEST(RandomTest, FixedAlgorithmGivesKnownNumbers) {
    // Pinned so that a change of generator, which would alter every seeded replay, is noticed.
    Random::Seed(1);
    const std::uint64_t a = Random::NextU64();
    const std::uint64_t b = Random::NextU64();
    Random::Seed(1);
    EXPECT_EQ(Random::NextU64(), a);
    EXPECT_EQ(Random::NextU64(), b);
    EXPECT_EQ(a, 0xb3f2af6d0fc710c5ull);
}

TEST(RandomTest, IntegerRangeExcludesItsTopAndCoversEverythingBelow) {
    Random::Seed(3);
    struct Case {
        int min, max;
    };
    for (const Case c : {Case{0, 2}, Case{-30, 30}, Case{-100, 300}, Case{30, 40}, Case{5, 6}}) {
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // A full count proves that no value is skipped. The widest case has 400 values, so 5000
        // draws give each about 12.5 hits on average.
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
    }
    // An empty or reversed range returns its minimum.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
    // The width of this range, 2^32 - 1, does not fit in an int, so computing max - min in int
    // would overflow.
    const int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random::Seed(9);
    float lo = 10.0f, hi = -10.0f;
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::Range(1.2f, 1.8f);
        ASSERT_GE(v, 1.2f);
        ASSERT_LE(v, 1.8f);
        const float u = Random::Value();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace rt
