// The game's nine sound effects, synthesised from oscillators and noise.
#include "Sfx.h"

#include "Synth.h"
#include "Wave.h"

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace synth;

namespace {

const int RATE = 22050;

// Samples voice once per sample at time i / RATE, in increasing order; the voices below keep
// running state such as phases and filters, so they depend on this single ordered pass. The count
// is truncated, so 0.11 s gives 2425 samples (2425.5 rounded down).
Sound render(float seconds, const std::function<float(float t)>& voice)
{
    Sound sound;
    sound.rate = RATE;
    int count = static_cast<int>(seconds * RATE);
    sound.samples.resize(count);
    for (int i = 0; i < count; ++i)
        sound.samples[i] = voice(static_cast<float>(i) / RATE);
    // A few milliseconds of fade at the end so nothing clicks.
    int fade = std::min(count, RATE / 200);
    // The fade covers RATE / 200 = 110 samples, or fewer when the sound is shorter, and is counted
    // back from the end: the last sample is scaled by 0 and the one 109 before it by 109 / 110.
    for (int i = 0; i < fade; ++i)
        sound.samples[count - 1 - i] *= static_cast<float>(i) / fade;
    return sound;
}

// Soft saturation: raises loudness without hard clipping.
float drive(float s, float amount) { return std::tanh(s * amount) / std::tanh(amount); }

// Explosion: filtered noise whose cutoff falls, plus a falling low thump.
Sound explosion(uint32_t seed, float seconds, float cutoffStart, float cutoffEnd, float decay, float thumpFrom,
                float thumpTo, float thumpLevel, float crack)
{
    // The lambda captures these locals by reference, which holds only because render calls it
    // before this function returns. One noise sample per step feeds the body filter, the rumble
    // filter and the snap.
    Noise noise(seed);
    LowPass filter;
    LowPass rumble;
    float phase = 0.0f;
    return render(seconds, [&](float t) {
        float n = noise.next();
        float cutoff = glide(cutoffStart, cutoffEnd, t, seconds * 0.8f);
        float body = filter.run(n, cutoff, RATE) * 2.2f;
        float low = rumble.run(n, 120.0f, RATE) * 3.0f;
        float freq = glide(thumpFrom, thumpTo, t, seconds * 0.5f);
        // Phase is accumulated per sample rather than computed as freq * t, so the gliding
        // frequency changes pitch without jumps in the waveform.
        phase += freq / RATE;
        float thump = std::sin(TAU * phase) * thumpLevel * attackDecay(t, 0.004f, seconds * 0.25f);
        // The crack lasts only the first 30 ms and falls linearly, so at t = 0.015 it is raw noise
        // scaled by crack * 0.5.
        float snap = t < 0.03f ? n * crack * (1.0f - t / 0.03f) : 0.0f;
        float env = attackDecay(t, 0.003f, decay);
        // Thump and snap are added after env is applied, so they keep their own shorter envelopes
        // instead of the body's decay.
        return drive((body + low * 0.5f) * env + thump + snap, 1.6f);
    });
}

}  // namespace

// Renders every effect into memory first, then normalises and writes them in order. It returns
// false at the first file that cannot be written, leaving any earlier files already on disk.
bool writeSoundEffects(const std::string& sfxDir)
{
    struct Effect {
        const char* name;
        Sound sound;
        // Target level handed to normalise before writing.
        float peak;
    };
    std::vector<Effect> effects;

    // Mid explosion for the bigger creatures.
    effects.push_back({"explode1.wav", explosion(11, 0.8f, 3500, 250, 0.22f, 110, 40, 0.7f, 0.6f), 0.95f});
    // Mine: a sharp crack then a short blast.
    effects.push_back({"explode2.wav", explosion(12, 0.55f, 7000, 400, 0.14f, 180, 60, 0.4f, 1.6f), 0.95f});
    // Tank: heavy low boom with a long rumble.
    effects.push_back({"explode3.wav", explosion(13, 1.3f, 1400, 90, 0.42f, 75, 28, 1.1f, 0.3f), 0.95f});
    // Small pop: short and bright, many may overlap.
    effects.push_back({"explode4.wav", explosion(14, 0.38f, 5000, 600, 0.08f, 220, 80, 0.5f, 0.8f), 0.9f});

    // Player shot: a bright falling square-ish "pew", mastered hot because
    // it plays at a very low volume.
    {
        // Declared outside the lambda so the phase and noise state carry over from one sample to
        // the next.
        float phase = 0.0f;
        Noise noise(21);
        // Only odd harmonics are present, at about 1, 1/3, 1/5 and 1/7, which is the spectrum of a
        // square wave; even entries are zero.
        const float harmonics[] = {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.14f};
        effects.push_back({"plyshoot.wav", render(0.11f, [&](float t) {
                               float freq = glide(2600, 700, t, 0.1f);
                               phase += freq / RATE;
                               float tone = additive(phase, harmonics, 7);
                               float env = attackDecay(t, 0.002f, 0.035f);
                               return drive((tone + noise.next() * 0.15f) * env, 3.0f);
                           }),
                           0.99f});
    }
    // Menu cursor: a short soft click.
    {
        float phase = 0.0f;
        Noise noise(22);
        LowPass filter;
        effects.push_back({"missile.wav", render(0.07f, [&](float t) {
                               phase += glide(1800, 1100, t, 0.05f) / RATE;
                               // Low-passed noise with a sub-millisecond attack and a 4 ms decay
                               // adds the click on top of the falling sine.
                               float tick = filter.run(noise.next(), 4000, RATE) * attackDecay(t, 0.0005f, 0.004f);
                               return std::sin(TAU * phase) * attackDecay(t, 0.001f, 0.014f) * 0.8f + tick;
                           }),
                           0.7f});
    }
    // Rescue: a rising bell arpeggio (C6 E6 G6 C7).
    {
        const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
        effects.push_back({"pickup.wav", render(0.45f, [&](float t) {
                               float s = 0.0f;
                               for (int i = 0; i < 4; ++i) {
                                   // Notes start 65 ms apart, so the fourth begins at 0.195 s, and
                                   // each decays 30 ms longer than the one before, from 0.12 s to
                                   // 0.21 s.
                                   float start = i * 0.065f;
                                   if (t < start)
                                       continue;
                                   float u = t - start;
                                   float env = attackDecay(u, 0.003f, 0.12f + i * 0.03f);
                                   // The partial at 2.76 times the note's frequency falls with
                                   // exp(-u / 0.05), to about 37 % after 50 ms, so it colours only
                                   // the strike.
                                   s += (std::sin(TAU * notes[i] * u) + 0.3f * std::sin(TAU * notes[i] * 2.76f * u) *
                                                                             std::exp(-u / 0.05f)) *
                                        env;
                               }
                               // Up to four notes overlap, so the sum can exceed 1; normalise
                               // brings it down to the 0.95 peak.
                               return s;
                           }),
                           0.95f});
    }
    // Enemy shot: a buzzy falling zap.
    {
        float phase = 0.0f;
        float ring = 0.0f;
        effects.push_back({"eshoot.wav", render(0.13f, [&](float t) {
                               phase += glide(900, 180, t, 0.12f) / RATE;
                               // ring runs at 57 Hz and scales the saw between 0.2 and 1.0, giving
                               // the buzz.
                               ring += 57.0f / RATE;
                               // Fractional part of the phase mapped to [-1, 1) makes a sawtooth.
                               float saw = 2.0f * (phase - std::floor(phase)) - 1.0f;
                               float env = attackDecay(t, 0.002f, 0.05f);
                               return drive(saw * (0.6f + 0.4f * std::sin(TAU * ring)) * env, 2.0f);
                           }),
                           0.95f});
    }
    // Turret laser: a frequency-modulated sweep from high to low.
    {
        float phase = 0.0f;
        float modulator = 0.0f;
        effects.push_back({"laser.wav", render(0.42f, [&](float t) {
                               float freq = glide(3200, 320, t, 0.4f);
                               // The modulator runs at 1.5 times the carrier and enters with an
                               // index of 2 radians, so the sidebands follow the falling sweep.
                               modulator += freq * 1.5f / RATE;
                               phase += freq / RATE;
                               float s = std::sin(TAU * phase + 2.0f * std::sin(TAU * modulator));
                               float env = attackDecay(t, 0.004f, 0.16f);
                               return s * env;
                           }),
                           0.9f});
    }

    for (Effect& effect : effects) {
        // Each effect is scaled to its own peak before writing, so the gains inside the voices set
        // only the balance within a sound.
        normalise(effect.sound, effect.peak);
        std::string path = sfxDir + "/" + effect.name;
        if (!writeWav(path, effect.sound)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
