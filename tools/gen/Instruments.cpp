/*
 * Builds tracker instruments by synthesis. Pitched ones take a spectrum function that gives
 * harmonic amplitudes for each cycle; cycles() renders those cycles back to back, and pitched()
 * picks the spectrum, cycle count, envelope and vibrato, then sets the loop over the last cycles
 * and scales the peak to 0.7. Drums pass a per-sample voice to drum(), which renders it for a
 * fixed time, fades the tail and scales the peak. Lambdas capture phase and filter state by
 * reference, so drum() must call the voice once per sample in time order.
 */
#include "Instruments.h"

#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace synth;
using tracker::Envelope;
using tracker::Instrument;

namespace instruments {

namespace {

double noteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Harmonic amplitudes of one cycle, allowed to change from cycle to cycle
// (cycle 0 is the attack). Every cycle is exactly samplesPerCycle long, so
// the last cycles loop without a seam.
using Spectrum = void (*)(int cycle, float* amplitudes, int count);

void flute(int cycle, float* a, int n)
{
    // Odd harmonics only, falling as 1/h²: harmonic 3 gets 1/9 and harmonic 5 gets 1/25.
    for (int h = 1; h <= n; ++h)
        a[h - 1] = (h % 2 == 1) ? 1.0f / (h * h) : 0.0f;
    // A breathy second harmonic that settles after the attack.
    if (n >= 2)
        a[1] = 0.12f + 0.2f * std::exp(-cycle / 20.0f);
}

void bell(int cycle, float* a, int n)
{
    for (int h = 1; h <= n; ++h)
        a[h - 1] = 0.9f / h * std::exp(-cycle * h / 90.0f);
    // The fundamental is pinned at 1 so it never decays; higher harmonics fade faster, because h
    // multiplies the decay.
    a[0] = 1.0f;
}

void electricPiano(int cycle, float* a, int n)
{
    for (int h = 1; h <= n; ++h)
        a[h - 1] = 0.0f;
    a[0] = 1.0f;
    if (n >= 2)
        a[1] = 0.35f * std::exp(-cycle / 60.0f);
    if (n >= 3)
        a[2] = 0.12f;
    if (n >= 4)
        a[3] = 0.4f * std::exp(-cycle / 12.0f);
    if (n >= 7)
        a[6] = 0.15f * std::exp(-cycle / 6.0f);
}

void square(int, float* a, int n)
{
    for (int h = 1; h <= n; ++h)
        a[h - 1] = (h % 2 == 1) ? 1.0f / h : 0.0f;
}

void saw(int cycle, float* a, int n)
{
    for (int h = 1; h <= n; ++h)
        a[h - 1] = (1.0f / h) * (0.55f + 0.45f * std::exp(-cycle * h / 200.0f));
}

void pluck(int cycle, float* a, int n)
{
    for (int h = 1; h <= n; ++h)
        a[h - 1] = (1.0f / h) * std::exp(-cycle * (h - 1) / 25.0f);
}

void bass(int cycle, float* a, int n)
{
    for (int h = 1; h <= n; ++h)
        a[h - 1] = (h == 1 ? 1.0f : 0.5f / h) * std::exp(-cycle * (h - 1) / 40.0f);
}

void pad(int, float* a, int n)
{
    for (int h = 1; h <= n; ++h)
        a[h - 1] = 0.6f / (h * h);
    a[0] = 1.0f;
}

// Returns count * samplesPerCycle samples. Amplitudes are recomputed once per cycle, and within a
// cycle the phase runs from 0 up to just under 1.
std::vector<float> cycles(Spectrum spectrum, int samplesPerCycle, int count, int harmonics)
{
    std::vector<float> data;
    std::vector<float> amplitudes(harmonics);
    for (int c = 0; c < count; ++c) {
        spectrum(c, amplitudes.data(), harmonics);
        for (int i = 0; i < samplesPerCycle; ++i)
            data.push_back(additive(static_cast<float>(i) / samplesPerCycle, amplitudes.data(), harmonics));
    }
    return data;
}

// Silent data is left as it is, which avoids dividing by zero.
void scalePeak(std::vector<float>& data, float peak)
{
    float most = 0.0f;
    for (float v : data)
        most = std::max(most, std::fabs(v));
    if (most > 0.0f)
        for (float& v : data)
            v *= peak / most;
}

}  // namespace

Instrument pitched(Timbre timbre, int samplesPerCycle, bool withEnvelope)
{
    Instrument instrument;
    // The data sounds middle C (or C3 for the bass) at its playback rate.
    int nominal = timbre == Timbre::Bass ? 48 : 60;
    instrument.nominalNote = nominal;
    // One cycle spans samplesPerCycle samples, so the rate is the pitch times that length: 261.63
    // Hz × 64 gives about 16744 Hz for middle C.
    instrument.rate = noteFrequency(nominal) * samplesPerCycle;
    // Harmonics stay under half the playback rate up to two octaves higher.
    int harmonics = std::max(1, samplesPerCycle / 4);
    // Spectra without a count set render one cycle, and that single cycle is the loop.
    int count = 1;
    int loopCycles = 1;
    Spectrum spectrum = square;
    Envelope envelope;
    switch (timbre) {
    case Timbre::Flute:
        instrument.name = "flute";
        spectrum = flute;
        count = 48;
        envelope = {{{0, 0}, {3, 64}, {12, 50}}, 2};
        instrument.fadeout = 1200;
        instrument.vibratoDepth = 3;
        instrument.vibratoRate = 10;
        break;
    case Timbre::Bell:
        instrument.name = "bell";
        spectrum = bell;
        count = 240;
        envelope = {{{0, 64}, {10, 46}, {40, 30}, {100, 18}, {200, 0}}, -1};
        instrument.fadeout = 1500;
        break;
    case Timbre::ElectricPiano:
        instrument.name = "electric piano";
        spectrum = electricPiano;
        count = 200;
        envelope = {{{0, 64}, {8, 48}, {50, 32}, {160, 12}, {260, 0}}, -1};
        instrument.fadeout = 1800;
        instrument.vibratoDepth = 2;
        instrument.vibratoRate = 6;
        break;
    case Timbre::Square:
        instrument.name = "square";
        spectrum = square;
        envelope = {{{0, 64}, {4, 52}, {20, 44}}, 2};
        instrument.fadeout = 2000;
        instrument.vibratoDepth = 2;
        instrument.vibratoRate = 12;
        break;
    case Timbre::Saw:
        instrument.name = "saw lead";
        spectrum = saw;
        count = 200;
        envelope = {{{0, 64}, {4, 54}, {24, 46}}, 2};
        instrument.fadeout = 1600;
        instrument.vibratoDepth = 3;
        instrument.vibratoRate = 14;
        break;
    case Timbre::Pluck:
        instrument.name = "pluck";
        spectrum = pluck;
        count = 120;
        envelope = {{{0, 64}, {6, 40}, {30, 16}, {80, 0}}, -1};
        instrument.fadeout = 3000;
        break;
    case Timbre::Bass:
        instrument.name = "bass";
        spectrum = bass;
        count = 100;
        harmonics = std::max(1, samplesPerCycle / 3);
        envelope = {{{0, 64}, {6, 52}, {40, 40}}, 2};
        instrument.fadeout = 3000;
        break;
    case Timbre::Pad:
        instrument.name = "pad";
        spectrum = pad;
        envelope = {{{0, 0}, {24, 48}, {60, 42}}, 2};
        instrument.fadeout = 700;
        break;
    }
    instrument.data = cycles(spectrum, samplesPerCycle, count, harmonics);
    if (timbre == Timbre::Pad) {
        // A second voice a fraction of a semitone sharp gives a slow chorus:
        // 128 cycles against 129 meet again at the loop point.
        const int loop = 128;
        std::vector<float> amplitudes(harmonics);
        pad(0, amplitudes.data(), harmonics);
        instrument.data.clear();
        // The rendered data is replaced by two voices summed over 128 cycles.
        for (int i = 0; i < loop * samplesPerCycle; ++i) {
            float phase = static_cast<float>(i) / samplesPerCycle;
            // The second phase runs 129/128 as fast. At i = 128 × samplesPerCycle the phases are
            // 128 and 129, both whole, so the loop joins without a jump.
            float sharp = phase * (loop + 1) / loop;
            instrument.data.push_back(additive(phase, amplitudes.data(), harmonics) +
                                      additive(sharp, amplitudes.data(), harmonics));
        }
        count = loop;
        loopCycles = loop;
    }
    // Scaling happens after the Pad rewrite so that the summed voices are normalised too.
    scalePeak(instrument.data, 0.7f);
    instrument.loopLength = loopCycles * samplesPerCycle;
    // The loop covers the last loopCycles cycles: the flute's 48 cycles at 64 samples give a loop
    // start of 47 × 64 = 3008 and a length of 64.
    instrument.loopStart = (count - loopCycles) * samplesPerCycle;
    if (withEnvelope)
        instrument.envelope = envelope;
    else
        instrument.fadeout = 0;
    return instrument;
}

namespace {

Instrument drum(const char* name, double rate, int nominalNote, float seconds, float peak,
                const std::function<float(float t, Noise& noise)>& voice)
{
    Instrument instrument;
    instrument.name = name;
    instrument.rate = rate;
    instrument.nominalNote = nominalNote;
    // The seed comes from the name's hash, so each drum gets its own noise, repeatable with one
    // standard library.
    Noise noise(static_cast<uint32_t>(std::hash<std::string>{}(name) & 0xFFFF) + 5);
    int count = static_cast<int>(seconds * rate);
    // The sample count is rounded down to even: 0.06 s at 32000 Hz gives 1920.
    count &= ~1;
    for (int i = 0; i < count; ++i)
        instrument.data.push_back(voice(static_cast<float>(i / rate), noise));
    // A linear fade over the last 32 samples ends the data at zero, with the final sample × 0 and
    // the 32nd from the end × 31/32, so the cut makes no click.
    for (int i = 0; i < 32 && i < count; ++i)
        instrument.data[count - 1 - i] *= i / 32.0f;
    scalePeak(instrument.data, peak);
    return instrument;
}

}  // namespace

Instrument kick(double rate, int nominalNote)
{
    float phase = 0.0f;
    return drum("kick", rate, nominalNote, 0.32f, 0.85f, [&phase, rate](float t, Noise&) {
        // The phase advances by frequency / rate each sample; the frequency comes from glide
        // between 160 and 42.
        phase += glide(160.0f, 42.0f, t, 0.12f) / static_cast<float>(rate);
        // A 4 ms click falls linearly from 0.6 to 0 on top of the sine.
        float click = t < 0.004f ? 0.6f * (1.0f - t / 0.004f) : 0.0f;
        return std::sin(TAU * phase) * attackDecay(t, 0.001f, 0.11f) + click;
    });
}

Instrument snare(double rate, int nominalNote)
{
    float phase = 0.0f;
    BandPass band;
    return drum("snare", rate, nominalNote, 0.24f, 0.8f, [&phase, &band, rate](float t, Noise& noise) {
        phase += glide(220.0f, 160.0f, t, 0.05f) / static_cast<float>(rate);
        float tone = std::sin(TAU * phase) * attackDecay(t, 0.001f, 0.04f);
        // Noise band-passed between 900 and 7000 Hz supplies the rattle, with its own decay.
        float rattle = band.run(noise.next(), 900.0f, 7000.0f, static_cast<int>(rate)) * attackDecay(t, 0.001f, 0.07f);
        return tone * 0.7f + rattle * 2.0f;
    });
}

Instrument hat(double rate, int nominalNote, bool open)
{
    LowPass low;
    return drum(open ? "open hat" : "closed hat", rate, nominalNote, open ? 0.3f : 0.06f, 0.55f,
                [&low, rate, open](float t, Noise& noise) {
                    float n = noise.next();
                    // Subtracting the 6000 Hz low-passed signal from the raw noise leaves only the
                    // part above the cutoff.
                    float high = n - low.run(n, 6000.0f, static_cast<int>(rate));
                    return high * attackDecay(t, 0.0005f, open ? 0.09f : 0.015f);
                });
}

Instrument crash(double rate, int nominalNote)
{
    LowPass low;
    return drum("crash", rate, nominalNote, 1.1f, 0.5f, [&low, rate](float t, Noise& noise) {
        float n = noise.next();
        float high = n - low.run(n, 3000.0f, static_cast<int>(rate));
        return high * attackDecay(t, 0.002f, 0.35f);
    });
}

}  // namespace instruments
