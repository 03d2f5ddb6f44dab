#pragma once

#include "Rng.h"

#include <cmath>

// Small building blocks for the sound effects and instrument samples.
namespace synth {

const float TAU = 6.28318530718f;

// Exponential glide from a to b over the time span, then held at b.
inline float glide(float a, float b, float t, float span)
{
    float u = t >= span ? 1.0f : t / span;
    return a * std::pow(b / a, u);
}

// Decay envelope with a short linear attack.
inline float attackDecay(float t, float attack, float decay)
{
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

// One-pole low-pass; the cutoff may change every sample.
class LowPass {
public:
    float run(float in, float cutoff, int rate)
    {
        float a = 1.0f - std::exp(-TAU * cutoff / rate);
        state_ += (in - state_) * a;
        return state_;
    }

private:
    float state_ = 0.0f;
};

// Two low-passes in series give a steeper slope; difference gives a band.
class BandPass {
public:
    float run(float in, float low, float high, int rate)
    {
        float below = lowOne_.run(in, high, rate);
        below = lowTwo_.run(below, high, rate);
        float removed = cut_.run(below, low, rate);
        return below - removed;
    }

private:
    LowPass lowOne_, lowTwo_, cut_;
};

class Noise {
public:
    explicit Noise(uint32_t seed) : rng_(seed) {}
    float next() { return rng_.signedUnit(); }

private:
    Rng rng_;
};

// Band-limited waveforms from their harmonics (phase in cycles).
inline float additive(float phase, const float* amplitudes, int count)
{
    float s = 0.0f;
    for (int h = 1; h <= count; ++h)
        s += amplitudes[h - 1] * std::sin(TAU * h * phase);
    return s;
}

}  // namespace synth
