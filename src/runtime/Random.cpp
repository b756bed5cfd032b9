/*
 * Produces repeatable random numbers from a 64-bit seed. Seed expands it into four state words,
 * NextU64 advances them, and the Value and Range methods derive their results from NextU64, so
 * each call shifts what later calls return. The static Random functions forward to the current
 * Runtime's generator.
 */
#include "runtime/Random.h"

#include <algorithm>

#include "runtime/Runtime.h"

namespace rt {
namespace {

// xoshiro256** seeded through splitmix64: fixed output on every platform and library.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

RandomGenerator& Current() {
    return Runtime::Current().random;
}

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    // Successive SplitMix64 outputs differ, so the state cannot be all zero, from which NextU64
    // would return nothing but zeros.
    for (auto& word : s_) word = SplitMix64(x);
}

std::uint64_t RandomGenerator::NextU64() {
    auto& s = s_;
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int RandomGenerator::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejecting the short top end keeps every value equally likely.
    const std::uint64_t limit = (0 - span) % span;
    // For a span of 10 the limit is 2^64 mod 10 = 6, so draws from 0 to 5 are repeated.
    std::uint64_t r = NextU64();
    while (r < limit) r = NextU64();
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float RandomGenerator::Value() {
    // A float holds 24-bit integers exactly, so both 0 and 1 can occur.
    constexpr float kTop = static_cast<float>((1u << 24) - 1u);
    return static_cast<float>(NextU64() >> 40) / kTop;
}

float RandomGenerator::Range(float min, float maxInclusive) {
    const float v = min + (maxInclusive - min) * Value();
    // Rounding may step past an end; the min and max also allow reversed ends.
    return std::clamp(v, std::min(min, maxInclusive), std::max(min, maxInclusive));
}

void Random::Seed(std::uint64_t seed) {
    Current().Seed(seed);
}
std::uint64_t Random::CurrentSeed() {
    return Current().CurrentSeed();
}
int Random::Range(int min, int maxExclusive) {
    return Current().Range(min, maxExclusive);
}
float Random::Range(float min, float maxInclusive) {
    return Current().Range(min, maxInclusive);
}
float Random::Value() {
    return Current().Value();
}
std::uint64_t Random::NextU64() {
    return Current().NextU64();
}

}  // namespace rt
