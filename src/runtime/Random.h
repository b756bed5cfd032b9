#pragma once
// The seeded random generator of a run (a fixed algorithm, so a seed gives the same numbers on
// every platform). --seed N makes a whole run repeatable. Each run has its own generator,
// seeded 0 until told otherwise (see Runtime); the static Random reaches the running
// application's.
#include <cstdint>

namespace rt {

class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint64_t CurrentSeed() const { return seed_; }
    // Integer in [min, maxExclusive); min when maxExclusive <= min.
    int Range(int min, int maxExclusive);
    // Float in [min, maxInclusive].
    float Range(float min, float maxInclusive);
    // Float in [0, 1].
    float Value();
    std::uint64_t NextU64();

private:
    std::uint64_t seed_ = 0;
    std::uint64_t s_[4] = {0, 0, 0, 0};
};

class Random {
public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();
    static int Range(int min, int maxExclusive);
    static float Range(float min, float maxInclusive);
    static float Value();
    static std::uint64_t NextU64();
};

}  // namespace rt
