#include "frame/SoundBank.h"

#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/SoundCapture.h"

#include <allegro.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

struct Sound {
    int length = 0;  // frames from the first to the last non-zero one
    int level = 0;   // the value in the middle of that run
};

Sound measure(const std::vector<int16_t>& left)
{
    Sound sound;
    int first = -1;
    int last = -1;
    for (int i = 0; i < static_cast<int>(left.size()); ++i) {
        if (left[i] != 0) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first >= 0) {
        sound.length = last - first + 1;
        sound.level = left[(first + last) / 2];
    }
    return sound;
}

const int SAMPLE_LEVEL = 16000;

// The nine files in the bank's field order, each a flat tone of its own
// length so that a capture tells which one played: 100, 200, ... 900 frames.
const char* const SAMPLE_FILES[9] = {
    "explode1.wav", "explode2.wav", "explode3.wav", "explode4.wav", "plyshoot.wav",
    "missile.wav",  "eshoot.wav",   "laser.wav",    "pickup.wav",
};

int fixtureLength(const std::string& file)
{
    for (int i = 0; i < 9; ++i)
        if (file == SAMPLE_FILES[i])
            return 100 * (i + 1);
    return 0;
}

void writeSamples(const TempDir& dir, const std::set<std::string>& missing = {})
{
    std::string sfx = dir.makeDir("sfx");
    for (const char* file : SAMPLE_FILES) {
        if (!missing.count(file))
            writeWav16(sfx + "/" + file, 44100, std::vector<int16_t>(fixtureLength(file), SAMPLE_LEVEL));
    }
}

class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override { startTestDisplay(); }

    TempDir dir;
};

TEST_F(SoundBankTest, EachIdPlaysItsSampleOnceAtItsVolume)
{
    SoundCapture& capture = SoundCapture::get();
    ASSERT_TRUE(capture.active()) << "the sound output could not be routed to a file";
    writeSamples(dir);
    ScopedChdir inDir(dir.path());
    MessageLog boxes;
    SoundBank bank;
    EXPECT_TRUE(boxes.lines().empty());

    struct Case {
        int id;
        const char* file;
        int volume;
    };
    const Case cases[] = {
        {1, "explode1.wav", 50},  {2, "explode2.wav", 100}, {3, "explode3.wav", 50},
        {4, "explode4.wav", 50},  {5, "missile.wav", 50},   {6, "plyshoot.wav", 10},
        {7, "pickup.wav", 128},   {8, "explode4.wav", 200}, {9, "eshoot.wav", 128},
        {10, "laser.wav", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        Sound played = measure(capture.record([&] { bank.play(c.id); }));
        EXPECT_EQ(played.length, fixtureLength(c.file));
        // Centred, each channel carries half of the sample scaled by volume/255.
        double expected = SAMPLE_LEVEL * c.volume / 512.0;
        EXPECT_NEAR(played.level, expected, expected * 0.02 + 2);
    }

    for (int id : {0, 11, -1, 100, INT_MIN}) {
        SCOPED_TRACE("id " + std::to_string(id));
        EXPECT_EQ(measure(capture.record([&] { bank.play(id); }, 60)).length, 0);
    }
}

TEST_F(SoundBankTest, MissingSamplesAreReportedInOrder)
{
    struct Case {
        std::set<std::string> missing;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {{}, {}},
        {{"missile.wav", "pickup.wav", "eshoot.wav"}, {}},
        {{"plyshoot.wav"}, {"Can't find ./sfx/plyshoot.wav"}},
        {{"explode4.wav", "missile.wav", "laser.wav"},
         {"Can't find ./sfx/laser.wav", "Can't find ./sfx/explode4.wav"}},
        {{SAMPLE_FILES, SAMPLE_FILES + 9},
         {"Can't find ./sfx/plyshoot.wav", "Can't find ./sfx/laser.wav", "Can't find ./sfx/explode1.wav",
          "Can't find ./sfx/explode2.wav", "Can't find ./sfx/explode3.wav", "Can't find ./sfx/explode4.wav"}},
    };
    for (const Case& c : cases) {
        TempDir caseDir;
        writeSamples(caseDir, c.missing);
        ScopedChdir inDir(caseDir.path());
        MessageLog boxes;
        SoundBank bank;
        EXPECT_EQ(boxes.lines(), c.boxes);
        SAMPLE* fields[9] = {bank.explode1, bank.explode2, bank.explode3, bank.explode4, bank.plyshoot,
                             bank.missile,  bank.eshoot,   bank.laser,    bank.pickup};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(fields[i] == nullptr, c.missing.count(SAMPLE_FILES[i]) == 1) << SAMPLE_FILES[i];
    }
}

TEST_F(SoundBankTest, MissingOrUnreadableSampleIsSilence)
{
    SoundCapture& capture = SoundCapture::get();
    ASSERT_TRUE(capture.active()) << "the sound output could not be routed to a file";
    writeSamples(dir, {"plyshoot.wav", "missile.wav"});
    // A file that is no WAV loads as nothing, like a missing one.
    std::ofstream(dir.file("sfx/explode4.wav"), std::ios::trunc) << "not a sound";
    ScopedChdir inDir(dir.path());
    MessageLog boxes;
    SoundBank bank;
    EXPECT_EQ(boxes.lines(),
              (std::vector<std::string>{"Can't find ./sfx/plyshoot.wav", "Can't find ./sfx/explode4.wav"}));
    EXPECT_EQ(bank.explode4, nullptr);

    for (int id : {SOUND_PLYSHOOT, SOUND_MISSILE, SOUND_EXPLODE4, SOUND_EXPLODE4_LOUD}) {
        SCOPED_TRACE("id " + std::to_string(id));
        EXPECT_EQ(measure(capture.record([&] { bank.play(id); }, 60)).length, 0);
    }
    // The samples that did load still play.
    EXPECT_EQ(measure(capture.record([&] { bank.play(SOUND_PICKUP); })).length, fixtureLength("pickup.wav"));
}

}  // namespace
