/*
 * Tests the sound bank against generated WAV files in a temporary sfx folder: which sample each
 * play id sounds and how loud, which missing files are reported and in what order, that a file
 * failing the checked loader's checks counts as missing before Allegro's reader sees it, and that
 * samples at the rate bounds play to their end. Playback is recorded through SoundCapture and
 * judged by the length and middle value of the non-zero run on the left channel. Each fixture is a
 * flat tone whose length is 100 frames times its place in SAMPLE_FILES, so a capture tells which
 * file played. load_wav_pf is wrapped to count the files that reach Allegro's WAV reader.
 */
#include "frame/checked/CheckedSample.h"
#include "frame/SoundBank.h"

#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/SoundCapture.h"
#include "support/SoundRoute.h"

#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set to zero just before a bank is built, then compared with the number of files that reached the
// reader.
int s_wavReads = 0;

} // namespace

// Counts the sounds Allegro's WAV reader is given, then reads them for real.
extern "C" SAMPLE* load_wav_pf(PACKFILE* file)
{
    using Load = SAMPLE* (*)(PACKFILE*);
    // RTLD_NEXT finds the next definition after this one in the lookup order, which is Allegro's
    // own reader; it is looked up once and this wrapper stands in for it for every caller in the
    // process.
    static Load real = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "load_wav_pf"));
    ++s_wavReads;
    return real(file);
}

namespace {

struct Sound {
    int length = 0;  // frames from the first to the last non-zero one
    int level = 0;   // the value in the middle of that run
};

// A silent capture gives length 0 and level 0. For example, non-zero values at indices 10 to 109
// give length 100 and the level at index (10 + 109) / 2 = 59.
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

// A file named in missing is not written, so the bank finds nothing at its path.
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
    // Built after the change of folder, because the bank looks for its files under ./sfx of the
    // current folder, as the messages show.
    SoundBank bank;
    EXPECT_TRUE(boxes.lines().empty());

    struct Case {
        int id;
        const char* file;
        int volume;
    };
    // Ids 4 and 8 both play explode4.wav, at 50 and at 200.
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

    // Any id outside 1 to 10, including the extremes, must play nothing at all.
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
    // Only plyshoot, laser and the four explosions are reported, always in that order whatever
    // order the fields are in; missile, pickup and eshoot go missing without a message, though
    // their fields are still null.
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
        // Listed in SAMPLE_FILES order, so that index i names the same file in both arrays.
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

    // Each of these ids has a null sample behind it and must stay silent rather than fail.
    for (int id : {SOUND_PLYSHOOT, SOUND_MISSILE, SOUND_EXPLODE4, SOUND_EXPLODE4_LOUD}) {
        SCOPED_TRACE("id " + std::to_string(id));
        EXPECT_EQ(measure(capture.record([&] { bank.play(id); }, 60)).length, 0);
    }
    // The samples that did load still play.
    EXPECT_EQ(measure(capture.record([&] { bank.play(SOUND_PICKUP); })).length, fixtureLength("pickup.wav"));
}

using Bytes = std::vector<uint8_t>;

// The plain layout the generator writes: RIFF header, 16-byte format chunk,
// data chunk.
const size_t WAV_FORMAT_CHUNK = 12, WAV_FORMAT_TAG = 20, WAV_CHANNELS = 22, WAV_RATE = 24, WAV_BITS = 34,
             WAV_DATA_CHUNK = 36, WAV_DATA_SIZE = 40, WAV_HEADERS = 44;

// change edits a copy of the generated bytes; loads says whether the bank should keep the file.
struct SampleCase {
    const char* what;
    std::function<void(Bytes&)> change;
    bool loads;
};

TEST_F(SoundBankTest, ASampleThatFailsItsChecksCountsAsMissing)
{
    // The offsets above hold only for this plain layout, which the next three checks confirm
    // before any case edits it.
    Bytes generated = readFileBytes(DRAXELON_RUN_DIR "/sfx/explode1.wav");
    ASSERT_GT(generated.size(), WAV_HEADERS);
    ASSERT_EQ(std::memcmp(&generated[WAV_FORMAT_CHUNK], "fmt ", 4), 0);
    ASSERT_EQ(std::memcmp(&generated[WAV_DATA_CHUNK], "data", 4), 0);

    const SampleCase cases[] = {
        {"as generated", [](Bytes&) {}, true},
        {"lowest rate accepted", [](Bytes& b) { setLe32(b, WAV_RATE, MIN_SAMPLE_RATE); }, true},
        {"highest rate accepted", [](Bytes& b) { setLe32(b, WAV_RATE, MAX_SAMPLE_RATE); }, true},
        {"stereo", [](Bytes& b) { setLe16(b, WAV_CHANNELS, 2); }, true},
        {"8 bits", [](Bytes& b) { setLe16(b, WAV_BITS, 8); }, true},
        {"a chunk before the format chunk",
         [](Bytes& b) {
             // A LIST chunk with a size field of 4 and the body INFO; inserted at offset 12, it
             // moves the format and data chunks 12 bytes on, so that accepting the file shows the
             // chunks are found by walking them.
             const uint8_t list[] = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
             b.insert(b.begin() + WAV_FORMAT_CHUNK, std::begin(list), std::end(list));
         },
         true},

        // Allegro's mixer never gets to the end of such a sample: each play
        // keeps a voice busy for ever.
        {"rate 0", [](Bytes& b) { setLe32(b, WAV_RATE, 0); }, false},
        {"rate just below the lowest", [](Bytes& b) { setLe32(b, WAV_RATE, MIN_SAMPLE_RATE - 1); }, false},
        {"rate just above the highest", [](Bytes& b) { setLe32(b, WAV_RATE, MAX_SAMPLE_RATE + 1); }, false},
        {"rate 2^31, negative as read", [](Bytes& b) { setLe32(b, WAV_RATE, 0x80000000u); }, false},
        {"rate 2^32 - 1", [](Bytes& b) { setLe32(b, WAV_RATE, 0xffffffffu); }, false},
        // Allegro allocates what the data size asks before reading.
        {"data size 2^31, negative as read", [](Bytes& b) { setLe32(b, WAV_DATA_SIZE, 0x80000000u); }, false},
        {"data size 2^31 - 1", [](Bytes& b) { setLe32(b, WAV_DATA_SIZE, 0x7fffffffu); }, false},
        {"data one byte longer than the file",
         [](Bytes& b) { setLe32(b, WAV_DATA_SIZE, static_cast<uint32_t>(b.size() - WAV_HEADERS + 1)); }, false},
        // Allegro keeps the second and loses the first.
        {"a second data chunk",
         [](Bytes& b) {
             // Everything from the data chunk's header to the end is appended, so the file ends
             // with a second copy of that chunk.
             Bytes data(b.begin() + WAV_DATA_CHUNK, b.end());
             b.insert(b.end(), data.begin(), data.end());
         },
         false},
        {"no data chunk", [](Bytes& b) { b.resize(WAV_DATA_CHUNK); }, false},
        {"3 channels", [](Bytes& b) { setLe16(b, WAV_CHANNELS, 3); }, false},
        {"24 bits", [](Bytes& b) { setLe16(b, WAV_BITS, 24); }, false},
        {"floating point", [](Bytes& b) { setLe16(b, WAV_FORMAT_TAG, 3); }, false},
        {"cut inside the format chunk", [](Bytes& b) { b.resize(WAV_FORMAT_TAG + 4); }, false},
        {"empty file", [](Bytes& b) { b.clear(); }, false},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One sample that reports when missing and one that does not.
        TempDir caseDir;
        // All nine are written first so that every other sample loads and only the two rewritten
        // below are in question.
        writeSamples(caseDir);
        Bytes bytes = generated;
        c.change(bytes);
        // explode1 is reported when missing and missile is not, so both kinds of refusal are
        // covered.
        writeFileBytes(caseDir.file("sfx/explode1.wav"), bytes);
        writeFileBytes(caseDir.file("sfx/missile.wav"), bytes);
        ScopedChdir inDir(caseDir.path());
        MessageLog boxes;
        s_wavReads = 0;
        SoundBank bank;
        // explode2 is untouched, so it must load in every case.
        EXPECT_NE(bank.explode2, nullptr);
        if (c.loads) {
            EXPECT_TRUE(boxes.lines().empty());
            EXPECT_NE(bank.explode1, nullptr);
            EXPECT_NE(bank.missile, nullptr);
            // With both files accepted, all nine files reach Allegro's reader.
            EXPECT_EQ(s_wavReads, 9);
        } else {
            EXPECT_EQ(boxes.lines(), std::vector<std::string>{"Can't find ./sfx/explode1.wav"});
            EXPECT_EQ(bank.explode1, nullptr);
            EXPECT_EQ(bank.missile, nullptr);
            // Refused before Allegro's reader saw them: it read the other
            // seven.
            EXPECT_EQ(s_wavReads, 7);
        }
    }
}

TEST_F(SoundBankTest, SamplesAtTheRateBoundsPlayToTheirEnd)
{
    ASSERT_TRUE(SoundCapture::get().active()) << "the sound output could not be routed to a file";
    for (int rate : {MIN_SAMPLE_RATE, MAX_SAMPLE_RATE}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        TempDir caseDir;
        writeSamples(caseDir);
        writeWav16(caseDir.file("sfx/explode1.wav"), rate, std::vector<int16_t>(100, SAMPLE_LEVEL));
        ScopedChdir inDir(caseDir.path());
        SoundBank bank;
        ASSERT_NE(bank.explode1, nullptr);
        // Any voice left from an earlier play is stopped, so that only this play can keep explode1
        // listed as playing.
        stopAllVoices();
        bank.play(SOUND_EXPLODE1);
        auto isPlaying = [&] {
            std::vector<SAMPLE*> playing = playingSamples();
            return std::find(playing.begin(), playing.end(), bank.explode1) != playing.end();
        };
        EXPECT_TRUE(isPlaying());
        // A tenth of a second at the lowest rate; the deadline allows for a
        // loaded machine.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (isPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(isPlaying());
    }
}

}  // namespace
