// The sound effects and the five tunes, loaded and played offline through
// the same loaders the game uses.
#include "DataFiles.h"

#include <gtest/gtest.h>

#include "support/Display.h"

#include "frame/checked/CheckedModule.h"
#include "frame/checked/CheckedSample.h"

#include <allegro.h>
#include <dumb.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct EffectRule {
    const char* file;
    double minSeconds;
    double maxSeconds;
};

// Lengths that suit each event.
const EffectRule EFFECTS[] = {
    {"sfx/explode1.wav", 0.6, 0.9},  {"sfx/explode2.wav", 0.4, 0.7},   {"sfx/explode3.wav", 1.0, 1.5},
    {"sfx/explode4.wav", 0.3, 0.5},  {"sfx/plyshoot.wav", 0.03, 0.12}, {"sfx/missile.wav", 0.02, 0.2},
    {"sfx/pickup.wav", 0.3, 0.5},    {"sfx/eshoot.wav", 0.03, 0.15},   {"sfx/laser.wav", 0.3, 0.5},
};

// A sample's signed value in -1..1 (Allegro keeps samples unsigned).
double sampleValue(const SAMPLE* sample, unsigned long i)
{
    if (sample->bits == 16)
        return (static_cast<const uint16_t*>(sample->data)[i] - 32768) / 32768.0;
    return (static_cast<const uint8_t*>(sample->data)[i] - 128) / 128.0;
}

struct ModuleRule {
    const char* file;
    bool mod;
};

const ModuleRule MODULES[] = {
    {"Music/shopping.XM", false}, {"Music/memories.XM", false}, {"Music/lounge.XM", false},
    {"Music/vivamine.mod", true}, {"Music/exp4a.XM", false},
};

class SoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        static bool registered = false;
        if (!registered) {
            dumb_register_stdfiles();
            registered = true;
        }
    }
};

// Level of one pass of a module as the game plays it: stereo at 48 kHz,
// from its start to where it starts again.
struct Rendered {
    double seconds = 0.0;
    double quietestWindow = 1e9;  // RMS of the quietest 4-second stretch
    double peak = 0.0;
    long clipped = 0;
};

// A pass longer than this is taken for one that never ends.
const double LONGEST_PASS_SECONDS = 600.0;

Rendered renderPass(DUH* duh, float volume)
{
    Rendered out;
    const int rate = 48000;
    const long block = 4096;
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, 2, 0);
    // The game's player loops the tune; here rendering ends where it would
    // start again.
    dumb_it_set_loop_callback(duh_get_it_sigrenderer(renderer), &dumb_it_callback_terminate, nullptr);
    std::vector<short> buffer(block * 2);
    long done = 0;
    double window = 0.0;
    long windowCount = 0;
    while (done < LONGEST_PASS_SECONDS * rate) {
        long got = duh_render(renderer, 16, 0, volume, 65536.0f / rate, block, buffer.data());
        if (got <= 0)
            break;
        for (long i = 0; i < got * 2; ++i) {
            double v = buffer[i] / 32768.0;
            window += v * v;
            ++windowCount;
            out.peak = std::max(out.peak, std::fabs(v));
            out.clipped += std::abs(buffer[i]) >= 32767;
        }
        done += got;
        if (windowCount >= 4L * rate * 2) {
            out.quietestWindow = std::min(out.quietestWindow, std::sqrt(window / windowCount));
            window = 0.0;
            windowCount = 0;
        }
        if (got < block)
            break;
    }
    duh_end_sigrenderer(renderer);
    out.seconds = static_cast<double>(done) / rate;
    return out;
}

}  // namespace

TEST_F(SoundTest, EffectsLoadAndFitTheirEvents)
{
    for (const EffectRule& rule : EFFECTS) {
        SCOPED_TRACE(rule.file);
        std::vector<uint8_t> bytes = readBytes(runPath(rule.file));
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
        EXPECT_EQ(bytes[20] | bytes[21] << 8, 1) << "plain PCM";

        SAMPLE* sample = loadCheckedSample(runPath(rule.file).c_str());
        ASSERT_NE(sample, nullptr);
        double seconds = static_cast<double>(sample->len) / sample->freq;
        EXPECT_GE(seconds, rule.minSeconds);
        EXPECT_LE(seconds, rule.maxSeconds);
        double peak = 0.0;
        for (unsigned long i = 0; i < sample->len * (sample->stereo ? 2 : 1); ++i)
            peak = std::max(peak, std::fabs(sampleValue(sample, i)));
        EXPECT_GE(peak, 0.5) << "too quiet";
        EXPECT_LE(std::fabs(sampleValue(sample, sample->len - 1)), 0.05) << "ends with a click";
        destroy_sample(sample);
    }
}

TEST_F(SoundTest, PlayerShotIsMasteredHot)
{
    // It plays at volume 10 of 255: most of its short life is near full scale.
    SAMPLE* sample = loadCheckedSample(runPath("sfx/plyshoot.wav").c_str());
    ASSERT_NE(sample, nullptr);
    unsigned long head = std::min<unsigned long>(sample->len, sample->freq * 3 / 100);
    double energy = 0.0;
    for (unsigned long i = 0; i < head; ++i)
        energy += sampleValue(sample, i) * sampleValue(sample, i);
    EXPECT_GE(std::sqrt(energy / head), 0.35);
    destroy_sample(sample);
}

TEST_F(SoundTest, TunesLoadLastAMinuteAndNeverFallSilent)
{
    for (const ModuleRule& rule : MODULES) {
        SCOPED_TRACE(rule.file);
        std::string path = runPath(rule.file);
        DUH* duh = rule.mod ? loadCheckedMod(path.c_str()) : loadCheckedXm(path.c_str());
        ASSERT_NE(duh, nullptr);
        // At the default music setting (0.5) no four seconds go quiet; at
        // full volume there is headroom.
        Rendered normal = renderPass(duh, 0.5f);
        EXPECT_GE(normal.seconds, 60.0) << "one pass is under a minute";
        EXPECT_LT(normal.seconds, LONGEST_PASS_SECONDS) << "never comes back to its start";
        EXPECT_GE(normal.quietestWindow, 0.02);
        Rendered loud = renderPass(duh, 1.0f);
        EXPECT_LE(loud.clipped, static_cast<long>(loud.seconds * 48000 * 2 / 1000)) << "clips at full volume";
        unload_duh(duh);
    }
}

TEST_F(SoundTest, TempoRisesFromBandToBand)
{
    // XM keeps its tempo in the header; ProTracker sets it with an Fxx effect
    // (xx >= 32) in the first row of the first pattern played.
    int previous = 0;
    for (const ModuleRule& rule : MODULES) {
        SCOPED_TRACE(rule.file);
        std::vector<uint8_t> bytes = readBytes(runPath(rule.file));
        int bpm = 0;
        if (rule.mod) {
            ASSERT_GE(bytes.size(), 1084u + 1024u);
            int first = bytes[952];
            size_t row = 1084 + static_cast<size_t>(first) * 1024;
            ASSERT_GE(bytes.size(), row + 16);
            for (int channel = 0; channel < 4; ++channel) {
                const uint8_t* cell = &bytes[row + channel * 4];
                if ((cell[2] & 0x0F) == 0xF && cell[3] >= 32)
                    bpm = cell[3];
            }
        } else {
            ASSERT_GE(bytes.size(), 80u);
            bpm = bytes[78] | bytes[79] << 8;
        }
        EXPECT_GE(bpm, 100);
        EXPECT_LE(bpm, 160);
        EXPECT_GT(bpm, previous);
        previous = bpm;
    }
}
