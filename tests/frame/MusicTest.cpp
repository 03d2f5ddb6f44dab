#include "frame/Music.h"

#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>
#include <aldumb.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

int s_moduleReads = 0;

} // namespace

// Count the files DUMB's module readers are given, then read them for real.
extern "C" DUH* dumb_load_xm(const char* filename)
{
    using Load = DUH* (*)(const char*);
    static Load real = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "dumb_load_xm"));
    ++s_moduleReads;
    return real(filename);
}

extern "C" DUH* dumb_load_mod(const char* filename)
{
    using Load = DUH* (*)(const char*);
    static Load real = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "dumb_load_mod"));
    ++s_moduleReads;
    return real(filename);
}

namespace {

// One pass of a 64-row pattern at speed 6 and 125 BPM lasts 7.68 seconds;
// DUMB counts time in 65536ths of a second.
const double PATTERN_LENGTH = 7.68 * 65536.0;

void putBytes(std::vector<uint8_t>& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void putLe16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void putLe32(std::vector<uint8_t>& out, unsigned v)
{
    putLe16(out, v & 0xffff);
    putLe16(out, v >> 16);
}

void putBe16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back((v >> 8) & 0xff);
    out.push_back(v & 0xff);
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A four-channel "M.K." module: one pattern played `orders` times, with a
// looped square-wave sample struck on its first row.
void writeMod(const std::string& path, int orders)
{
    const unsigned sampleWords = 128;
    std::vector<uint8_t> out;
    putBytes(out, "fixture", 20);
    for (int s = 0; s < 31; ++s) {
        putBytes(out, "", 22);
        bool used = s == 0;
        putBe16(out, used ? sampleWords : 0);
        out.push_back(0);                 // finetune
        out.push_back(used ? 64 : 0);     // volume
        putBe16(out, 0);                  // loop start
        putBe16(out, used ? sampleWords : 1);
    }
    out.push_back(static_cast<uint8_t>(orders));
    out.push_back(0);
    for (int i = 0; i < 128; ++i)
        out.push_back(0);
    putBytes(out, "M.K.", 4);
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            if (row == 0 && channel == 0) {
                const unsigned period = 428;  // C-2
                out.push_back(static_cast<uint8_t>((period >> 8) & 0x0f));
                out.push_back(period & 0xff);
                out.push_back(1 << 4);        // sample 1, no effect
                out.push_back(0);
            } else {
                for (int b = 0; b < 4; ++b)
                    out.push_back(0);
            }
        }
    }
    for (unsigned i = 0; i < sampleWords * 2; ++i)
        out.push_back((i / 16) % 2 ? 0x60 : 0xa0);
    writeBytes(path, out);
}

// An XM 1.04 module with four channels and no instruments: one empty
// 64-row pattern played `orders` times.
void writeXm(const std::string& path, int orders)
{
    std::vector<uint8_t> out;
    putBytes(out, "Extended Module: ", 17);
    putBytes(out, "fixture", 20);
    out.push_back(0x1a);
    putBytes(out, "fixture", 20);
    putLe16(out, 0x0104);
    putLe32(out, 276);
    putLe16(out, static_cast<unsigned>(orders));
    putLe16(out, 0);    // restart position
    putLe16(out, 4);    // channels
    putLe16(out, 1);    // patterns
    putLe16(out, 0);    // instruments
    putLe16(out, 1);    // linear frequencies
    putLe16(out, 6);    // speed
    putLe16(out, 125);  // BPM
    for (int i = 0; i < 256; ++i)
        out.push_back(0);
    putLe32(out, 9);
    out.push_back(0);
    putLe16(out, 64);
    putLe16(out, 64 * 4);
    for (int cell = 0; cell < 64 * 4; ++cell)
        out.push_back(0x80);
    writeBytes(path, out);
}

const char* const BAND_FILES[5] = {"shopping.XM", "memories.XM", "lounge.XM", "vivamine.mod", "exp4a.XM"};

// Every band's module, each one pattern longer than the band before, so the
// length of the loaded module tells which file was loaded.
void writeAllBands(const TempDir& dir)
{
    std::string music = dir.makeDir("Music");
    for (int track = 0; track < 5; ++track) {
        std::string path = music + "/" + BAND_FILES[track];
        if (track == 3)
            writeMod(path, track + 1);
        else
            writeXm(path, track + 1);
    }
}

void stopMusic()
{
    al_stop_duh(g_musicPlayer);
    unload_duh(g_music);
    g_musicPlayer = nullptr;
    g_music = nullptr;
    g_currentTrack = -1;
}

int loadedBand()
{
    if (!g_music)
        return -1;
    return static_cast<int>(duh_get_length(g_music) / PATTERN_LENGTH + 0.5) - 1;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        static bool soundInstalled = false;
        if (!soundInstalled) {
            soundInstalled = true;
            install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
            dumb_register_stdfiles();
        }
        stopMusic();
    }
    void TearDown() override { stopMusic(); }

    TempDir dir;
};

TEST_F(MusicTest, EachLevelLoadsItsBandsModule)
{
    writeAllBands(dir);
    ScopedChdir inDir(dir.path());
    struct Case {
        int level;
        int track;
    };
    const Case cases[] = {
        {-5, 0}, {0, 0}, {1, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 2}, {29, 2},
        {30, 3}, {39, 3}, {40, 4}, {46, 4}, {50, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        stopMusic();
        selectMusicForLevel(c.level, 0.5f);
        EXPECT_EQ(g_currentTrack, c.track);
        ASSERT_NE(g_music, nullptr);
        EXPECT_EQ(loadedBand(), c.track);
        ASSERT_NE(g_musicPlayer, nullptr);
        EXPECT_FLOAT_EQ(al_duh_get_volume(g_musicPlayer), 0.5f);
        EXPECT_EQ(al_duh_get_position(g_musicPlayer), 0);
        EXPECT_EQ(duh_sigrenderer_get_n_channels(al_duh_get_sigrenderer(g_musicPlayer)), 2);
    }
}

TEST_F(MusicTest, ReloadsOnlyWhenTheBandChanges)
{
    writeAllBands(dir);
    ScopedChdir inDir(dir.path());

    selectMusicForLevel(46, 0.46f);
    EXPECT_EQ(g_currentTrack, 4);
    ASSERT_NE(g_musicPlayer, nullptr);
    EXPECT_FLOAT_EQ(al_duh_get_volume(g_musicPlayer), 0.46f);

    // Within a band neither the module nor the player is replaced, and the
    // volume argument is ignored: the player keeps the volume it has.
    stopMusic();
    selectMusicForLevel(5, 0.5f);
    DUH* music = g_music;
    AL_DUH_PLAYER* player = g_musicPlayer;
    al_duh_set_volume(player, 0.01f);
    for (int level : {1, 9, 0, -3}) {
        selectMusicForLevel(level, 0.9f);
        EXPECT_EQ(g_music, music);
        EXPECT_EQ(g_musicPlayer, player);
        EXPECT_FLOAT_EQ(al_duh_get_volume(g_musicPlayer), 0.01f);
    }

    // Each step across a band edge loads the new band's module at the given
    // volume; steps inside a band keep the player.
    struct Step {
        int level;
        int track;
        bool reload;
    };
    const Step steps[] = {
        {10, 1, true}, {11, 1, false}, {19, 1, false}, {20, 2, true}, {29, 2, false},
        {30, 3, true}, {39, 3, false}, {40, 4, true}, {45, 4, false}, {50, 4, false},
        {12, 1, true}, {1, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("level " + std::to_string(s.level));
        AL_DUH_PLAYER* before = g_musicPlayer;
        al_duh_set_volume(before, 0.01f);
        selectMusicForLevel(s.level, 0.7f);
        EXPECT_EQ(g_currentTrack, s.track);
        EXPECT_EQ(loadedBand(), s.track);
        ASSERT_NE(g_musicPlayer, nullptr);
        EXPECT_FLOAT_EQ(al_duh_get_volume(g_musicPlayer), s.reload ? 0.7f : 0.01f);
        if (!s.reload) {
            EXPECT_EQ(g_musicPlayer, before);
        }
    }
}

TEST_F(MusicTest, MissingModulePlaysSilenceWithoutABox)
{
    dir.makeDir("Music");
    ScopedChdir inDir(dir.path());
    MessageLog boxes;

    selectMusicForLevel(3, 0.5f);
    EXPECT_EQ(g_currentTrack, 0);
    EXPECT_EQ(g_music, nullptr);
    EXPECT_EQ(g_musicPlayer, nullptr);
    al_poll_duh(g_musicPlayer);

    // The band is not tried again until it changes, even once the file exists.
    writeXm(dir.file("Music/shopping.XM"), 1);
    selectMusicForLevel(4, 0.5f);
    EXPECT_EQ(g_music, nullptr);
    EXPECT_EQ(g_musicPlayer, nullptr);

    // A band with a module after one without starts normally, and back.
    writeXm(dir.file("Music/memories.XM"), 2);
    selectMusicForLevel(10, 0.5f);
    EXPECT_EQ(loadedBand(), 1);
    EXPECT_NE(g_musicPlayer, nullptr);
    selectMusicForLevel(20, 0.5f);
    EXPECT_EQ(g_currentTrack, 2);
    EXPECT_EQ(g_music, nullptr);
    EXPECT_EQ(g_musicPlayer, nullptr);

    // A file that is not a module loads as nothing, too.
    std::ofstream(dir.file("Music/vivamine.mod")) << "not a module";
    selectMusicForLevel(30, 0.5f);
    EXPECT_EQ(g_currentTrack, 3);
    EXPECT_EQ(g_music, nullptr);
    EXPECT_EQ(g_musicPlayer, nullptr);

    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(MusicTest, StartedModulePlaysAsItIsPolled)
{
    writeAllBands(dir);
    ScopedChdir inDir(dir.path());
    selectMusicForLevel(33, 1.0f);
    ASSERT_NE(g_musicPlayer, nullptr);
    EXPECT_EQ(al_duh_get_position(g_musicPlayer), 0);
    for (int frame = 0; frame < 30; ++frame) {
        al_poll_duh(g_musicPlayer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(al_duh_get_position(g_musicPlayer), 0);
}

using Bytes = std::vector<uint8_t>;

uint32_t le16At(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t le32At(const Bytes& b, size_t at) { return le16At(b, at) | (le16At(b, at + 2) << 16); }

const size_t XM_HEADER_SIZE = 60, XM_SONG_LENGTH = 64, XM_CHANNELS = 68, XM_PATTERNS = 70, XM_INSTRUMENTS = 72,
             XM_SPEED = 76, XM_BPM = 78, XM_FIRST_PATTERN = 336, XM_PATTERN_HEADER = 9;
const size_t MOD_SONG_LENGTH = 950, MOD_ORDERS = 952, MOD_TAG = 1080, MOD_HEADER = 1084;

// Where an XM's first instrument starts: after every pattern's header and
// packed data.
size_t xmFirstInstrument(const Bytes& xm)
{
    size_t at = XM_FIRST_PATTERN;
    for (uint32_t p = 0; p < le16At(xm, XM_PATTERNS); ++p)
        at += XM_PATTERN_HEADER + le16At(xm, at + 7);
    return at;
}

// Gives an XM's first pattern `rows` rows and the packed data given.
void replaceFirstPattern(Bytes& xm, uint32_t rows, const Bytes& packed)
{
    auto data = xm.begin() + XM_FIRST_PATTERN + XM_PATTERN_HEADER;
    data = xm.erase(data, data + le16At(xm, XM_FIRST_PATTERN + 7));
    xm.insert(data, packed.begin(), packed.end());
    setLe16(xm, XM_FIRST_PATTERN + 5, rows);
    setLe16(xm, XM_FIRST_PATTERN + 7, static_cast<uint32_t>(packed.size()));
}

// Packed cells that are all empty (one byte each).
Bytes emptyCells(size_t count) { return Bytes(count, 0x80); }

// The older MOD layout: 15 samples and no tag. The generated tune's samples
// all fit in it.
void toFifteenSamples(Bytes& mod)
{
    Bytes old(mod.begin(), mod.begin() + 20 + 15 * 30);
    old.insert(old.end(), mod.begin() + MOD_SONG_LENGTH, mod.begin() + MOD_TAG);
    old.insert(old.end(), mod.begin() + MOD_HEADER, mod.end());
    mod = old;
}

struct ModuleCase {
    const char* what;
    std::function<void(Bytes&)> change;
    bool loads;
};

class DamagedModuleTest : public MusicTest {
protected:
    // Writes each case, made from a generated tune, as the band's module and
    // starts the band.
    void checkEachCase(int band, const std::vector<ModuleCase>& cases)
    {
        Bytes generated = readFileBytes(std::string(DRAXELON_RUN_DIR) + "/Music/" + BAND_FILES[band]);
        ASSERT_FALSE(generated.empty());
        std::string path = dir.makeDir("Music") + "/" + BAND_FILES[band];
        ScopedChdir inDir(dir.path());
        for (const ModuleCase& c : cases) {
            SCOPED_TRACE(c.what);
            Bytes bytes = generated;
            c.change(bytes);
            writeFileBytes(path, bytes);
            stopMusic();
            s_moduleReads = 0;
            MessageLog boxes;
            selectMusicForLevel(band * 10 + 5, 0.5f);
            EXPECT_EQ(g_currentTrack, band);
            EXPECT_TRUE(boxes.lines().empty());
            if (c.loads) {
                EXPECT_EQ(s_moduleReads, 1);
                EXPECT_NE(g_music, nullptr);
                EXPECT_NE(g_musicPlayer, nullptr);
            } else {
                // Refused before DUMB's reader saw it: the band is silent.
                EXPECT_EQ(s_moduleReads, 0);
                EXPECT_EQ(g_music, nullptr);
                EXPECT_EQ(g_musicPlayer, nullptr);
            }
            al_poll_duh(g_musicPlayer);
        }
    }
};

TEST_F(DamagedModuleTest, AnXmThatFailsItsChecksLeavesItsBandSilent)
{
    checkEachCase(0, {
        {"as generated", [](Bytes&) {}, true},
        {"speed 31 at 255 BPM, the fastest accepted",
         [](Bytes& b) {
             setLe16(b, XM_SPEED, 31);
             setLe16(b, XM_BPM, 255);
         },
         true},
        {"speed 1 at 1 BPM", [](Bytes& b) {
             setLe16(b, XM_SPEED, 1);
             setLe16(b, XM_BPM, 1);
         }, true},
        {"first pattern stored empty", [](Bytes& b) { replaceFirstPattern(b, 64, {}); }, true},
        {"first instrument's header longer than what is read",
         [](Bytes& b) {
             size_t instrument = xmFirstInstrument(b);
             uint32_t size = le32At(b, instrument);
             b.insert(b.begin() + instrument + size, 37, 0xee);
             setLe32(b, instrument, size + 37);
         },
         true},

        // DUMB divides by the tempo; it keeps the BPM in one byte.
        {"0 BPM", [](Bytes& b) { setLe16(b, XM_BPM, 0); }, false},
        {"256 BPM", [](Bytes& b) { setLe16(b, XM_BPM, 256); }, false},
        {"speed 0", [](Bytes& b) { setLe16(b, XM_SPEED, 0); }, false},
        {"speed 32", [](Bytes& b) { setLe16(b, XM_SPEED, 32); }, false},
        // Measuring the song's length at load would take minutes.
        {"speed 65535", [](Bytes& b) { setLe16(b, XM_SPEED, 65535); }, false},
        {"header size 277", [](Bytes& b) { setLe32(b, XM_HEADER_SIZE, 277); }, false},
        {"song length 0", [](Bytes& b) { setLe16(b, XM_SONG_LENGTH, 0); }, false},
        {"song length 257", [](Bytes& b) { setLe16(b, XM_SONG_LENGTH, 257); }, false},
        {"no channels", [](Bytes& b) { setLe16(b, XM_CHANNELS, 0); }, false},
        {"65 channels", [](Bytes& b) { setLe16(b, XM_CHANNELS, 65); }, false},
        {"257 patterns", [](Bytes& b) { setLe16(b, XM_PATTERNS, 257); }, false},
        {"129 instruments", [](Bytes& b) { setLe16(b, XM_INSTRUMENTS, 129); }, false},
        {"one instrument more than the file holds",
         [](Bytes& b) { setLe16(b, XM_INSTRUMENTS, le16At(b, XM_INSTRUMENTS) + 1); }, false},
        // DUMB's reader hangs on it.
        {"first pattern has no rows", [](Bytes& b) { replaceFirstPattern(b, 0, {}); }, false},
        {"first pattern has 257 rows",
         [](Bytes& b) { replaceFirstPattern(b, 257, emptyCells(257 * le16At(b, XM_CHANNELS))); }, false},
        // DUMB decodes the promised bytes from past the packed data.
        {"last cell of the first pattern runs past its data",
         [](Bytes& b) {
             Bytes packed = emptyCells(64 * le16At(b, XM_CHANNELS) - 1);
             packed.push_back(0x9f);
             replaceFirstPattern(b, 64, packed);
         },
         false},
        {"cut inside the last pattern", [](Bytes& b) { b.resize(xmFirstInstrument(b) - 10); }, false},
        // DUMB reads sample sizes from the wrong place and allocates gigabytes.
        {"first instrument's header size 4", [](Bytes& b) { setLe32(b, xmFirstInstrument(b), 4); }, false},
        {"first instrument has 17 samples", [](Bytes& b) { setLe16(b, xmFirstInstrument(b) + 27, 17); }, false},
        {"sample header size 0", [](Bytes& b) { setLe32(b, xmFirstInstrument(b) + 29, 0); }, false},
        {"first sample's data past the end of the file",
         [](Bytes& b) {
             size_t instrument = xmFirstInstrument(b);
             setLe32(b, instrument + le32At(b, instrument), 0x7fffffff);
         },
         false},
        {"cut in the last sample's data", [](Bytes& b) { b.pop_back(); }, false},
        {"cut inside the header", [](Bytes& b) { b.resize(70); }, false},
        {"empty file", [](Bytes& b) { b.clear(); }, false},
        {"the MOD under the XM's name",
         [](Bytes& b) { b = readFileBytes(std::string(DRAXELON_RUN_DIR) + "/Music/vivamine.mod"); }, false},
    });
}

TEST_F(DamagedModuleTest, AModThatFailsItsChecksLeavesItsBandSilent)
{
    checkEachCase(3, {
        {"as generated", [](Bytes&) {}, true},
        {"15-sample layout", toFifteenSamples, true},
        // Any file with this tag crashes DUMB's MOD reader, even one that
        // would pass as a 15-sample module.
        {"FLT8 tag", [](Bytes& b) { std::memcpy(&b[MOD_TAG], "FLT8", 4); }, false},
        {"FLT8 where a 15-sample module's pattern holds the tag",
         [](Bytes& b) {
             toFifteenSamples(b);
             std::memcpy(&b[MOD_TAG], "FLT8", 4);
         },
         false},
        {"song length 0", [](Bytes& b) { b[MOD_SONG_LENGTH] = 0; }, false},
        {"song length 129", [](Bytes& b) { b[MOD_SONG_LENGTH] = 129; }, false},
        {"unused order slot names pattern 127", [](Bytes& b) { b[MOD_ORDERS + 127] = 127; }, false},
        {"first sample 65535 words long",
         [](Bytes& b) {
             b[20 + 22] = 0xff;
             b[20 + 23] = 0xff;
         },
         false},
        {"cut in the last sample's data", [](Bytes& b) { b.pop_back(); }, false},
        {"cut inside the patterns", [](Bytes& b) { b.resize(MOD_HEADER + 1000); }, false},
        {"cut inside the header", [](Bytes& b) { b.resize(1000); }, false},
        {"empty file", [](Bytes& b) { b.clear(); }, false},
    });
}

}  // namespace
