#pragma once
// A small random generator that gives the same numbers on every platform, so that noise and
// the jitter of repeats are part of a recipe.
#include <cstdint>

namespace sounds {

class Xorshift {
public:
    explicit Xorshift(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    // Uniform in [-1, 1).
    double Uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

}  // namespace sounds
