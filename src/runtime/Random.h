#pragma once
// The one seeded random generator of a run (a fixed algorithm, so a seed gives the same numbers
// on every platform). --seed N makes a whole run repeatable.
#include <cstdint>

namespace rt {

class Random {
public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();
    // Integer in [min, maxExclusive); min when maxExclusive <= min.
    static int Range(int min, int maxExclusive);
    // Float in [min, maxInclusive].
    static float Range(float min, float maxInclusive);
    // Float in [0, 1].
    static float Value();
    static std::uint64_t NextU64();
};

}  // namespace rt
