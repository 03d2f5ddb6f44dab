#pragma once

#include <cstdint>

// Small fixed-seed generator: every build draws the same numbers.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}

    uint32_t next()
    {
        // xorshift32; the state never becomes zero from a non-zero start.
        uint32_t x = state_ ? state_ : 0x1234567u;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state_ = x;
        return x;
    }
    // Uniform in [0, 1).
    float unit() { return (next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float signedUnit() { return unit() * 2.0f - 1.0f; }
    // Integer in [0, n).
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint32_t>(n)) : 0; }

private:
    uint32_t state_;
};
