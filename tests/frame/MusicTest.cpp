#include "frame/Music.h"

#include "frame/checked/CheckedModule.h"

#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/Process.h"
#include "support/TuneBytes.h"

#include <allegro.h>
#include <aldumb.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace tune_bytes;

int s_moduleReads = 0;
// What DUMB's reader was last given to read.
Bytes s_handed;

// Reads what is left of a DUMB file.
Bytes drain(DUMBFILE* file)
{
    Bytes bytes;
    char block[4096];
    long got;
    while ((got = dumbfile_getnc(block, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    return bytes;
}

using Read = DUH* (*)(DUMBFILE*);

// Keeps a copy of the bytes, then lets the real reader read them.
DUH* readKept(Read real, DUMBFILE* file)
{
    ++s_moduleReads;
    s_handed = drain(file);
    const char* bytes = reinterpret_cast<const char*>(s_handed.data());
    DUMBFILE* kept = dumbfile_open_memory(bytes, static_cast<long>(s_handed.size()));
    DUH* duh = real(kept);
    dumbfile_close(kept);
    return duh;
}

} // namespace

// Count and keep what DUMB's module readers are given, then read it for real.
extern "C" DUH* dumb_read_xm_quick(DUMBFILE* file)
{
    static Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "dumb_read_xm_quick"));
    return readKept(real, file);
}

extern "C" DUH* dumb_read_mod_quick(DUMBFILE* file)
{
    static Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "dumb_read_mod_quick"));
    return readKept(real, file);
}

namespace {

const char* const BAND_FILES[5] = {"shopping.XM", "memories.XM", "lounge.XM", "vivamine.mod", "exp4a.XM"};

std::string bandTitle(int band) { return "band " + std::to_string(band); }

// Every band's module, each titled with its band, so the title of the
// loaded module tells which file was loaded.
void writeAllBands(const TempDir& dir)
{
    std::string music = dir.makeDir("Music");
    for (int band = 0; band < 5; ++band) {
        std::string path = music + "/" + BAND_FILES[band];
        writeFileBytes(path, band == 3 ? modBytes(bandTitle(band)) : emptyXm(bandTitle(band)));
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
    const char* title = duh_get_tag(g_music, "TITLE");
    for (int band = 0; band < 5; ++band) {
        if (title && bandTitle(band) == title)
            return band;
    }
    return -1;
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
    writeFileBytes(dir.file("Music/shopping.XM"), emptyXm(bandTitle(0)));
    selectMusicForLevel(4, 0.5f);
    EXPECT_EQ(g_music, nullptr);
    EXPECT_EQ(g_musicPlayer, nullptr);

    // A band with a module after one without starts normally, and back.
    writeFileBytes(dir.file("Music/memories.XM"), emptyXm(bandTitle(1)));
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

// At speed 6 and 125 BPM a row lasts 6 ticks of 20 ms.
const int RATE = 48000;
const long ROW_FRAMES = RATE * 6 / 50;

// Root mean square of the next `frames` frames the renderer gives, in
// 16-bit units.
double renderLevel(DUH_SIGRENDERER* renderer, long frames)
{
    std::vector<short> buffer(static_cast<size_t>(frames) * 2);
    long got = duh_render(renderer, 16, 0, 1.0f, 65536.0f / RATE, frames, buffer.data());
    EXPECT_EQ(got, frames) << "the tune ended";
    double sum = 0.0;
    for (long i = 0; i < got * 2; ++i)
        sum += static_cast<double>(buffer[i]) * buffer[i];
    return got > 0 ? std::sqrt(sum / (got * 2)) : 0.0;
}

TEST_F(MusicTest, TheBandsTunePlaysOverAndOverFromItsStart)
{
    // A 16-row pattern whose only note, on its first row, dies away within
    // three rows: each pass starts with it and ends in silence.
    XmTune tune;
    int pattern = tune.addPattern(16);
    tune.patterns[pattern][0][0] = {C4, 1};
    XmInstrument instrument;
    instrument.frames = 2000;  // a quarter of a second at C-4
    instrument.loopFrames = 0;
    tune.instruments = {instrument};
    writeFileBytes(dir.makeDir("Music") + "/shopping.XM", xmBytes(tune));
    ScopedChdir inDir(dir.path());

    selectMusicForLevel(1, 0.5f);
    ASSERT_NE(g_musicPlayer, nullptr);
    // Play what the game's player plays, offline.
    DUH_SIGRENDERER* played = al_duh_get_sigrenderer(g_musicPlayer);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        for (int row = 0; row < 16; ++row) {
            double level = renderLevel(played, ROW_FRAMES);
            if (row == 0) {
                EXPECT_GT(level, 1000.0);
            } else if (row >= 4) {
                EXPECT_LT(level, 1.0) << "row " << row;
            }
        }
    }
}

// Which of two instruments, one panned hard left and one hard right, each
// channel sounds mid-way through each row: 1 or 2, 0 for none.
std::vector<std::vector<int>> soundingInstruments(DUH* duh, int rows, int channels)
{
    std::vector<std::vector<int>> sounding;
    DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, 2, 0);
    DUMB_IT_SIGRENDERER* tracker = duh_get_it_sigrenderer(renderer);
    renderLevel(renderer, ROW_FRAMES / 2);
    for (int row = 0; row < rows; ++row) {
        std::vector<int> instruments;
        for (int channel = 0; channel < channels; ++channel) {
            DUMB_IT_CHANNEL_STATE state;
            dumb_it_sr_get_channel_state(tracker, channel, &state);
            bool sounds = state.sample != 0 && state.volume > 0.0f;
            instruments.push_back(sounds ? (state.pan < 32 ? 1 : 2) : 0);
        }
        sounding.push_back(instruments);
        renderLevel(renderer, ROW_FRAMES);
    }
    duh_end_sigrenderer(renderer);
    return sounding;
}

TEST_F(MusicTest, CellsNamingNothingPlayAsTheyWouldInATracker)
{
    // Two instruments of one sample each, panned hard left and hard right.
    // The first maps C-4 to its second sample slot, which it does not hold;
    // every other note to its sample.
    XmTune tune;
    int pattern = tune.addPattern(24);
    tune.instruments.resize(2);
    tune.instruments[0].map[C4 - 1] = 1;
    tune.instruments[0].panning = 0;
    tune.instruments[1].panning = 255;
    auto& rows = tune.patterns[pattern];
    // Channel 0: instrument 7, past the tune's two, named alone while a note
    // plays, then a key off, which DUMB's player looks up in the channel's
    // instrument; then a note of instrument 7 is silent, and the next note
    // of a real instrument plays.
    rows[0][0] = {D4, 1};
    rows[4][0] = {-1, 7};
    rows[6][0] = {KEY_OFF};
    rows[8][0] = {D4, 7};
    rows[16][0] = {D4, 1};
    // Channel 1: a note mapped to an empty sample slot is silent.
    rows[0][1] = {C4, 1};
    rows[8][1] = {D4, 1};
    // Channel 2: instrument 0 in an unpacked cell names no instrument: the
    // note plays with the channel's instrument.
    rows[0][2] = {D4, 2};
    rows[8][2] = {D4, 0, 0, 0, true};
    // Channel 3: note 0 and instrument 0 are no note and no instrument: the
    // playing note goes on.
    rows[0][3] = {D4, 2};
    rows[8][3] = {0, 0};
    writeFileBytes(dir.makeDir("Music") + "/shopping.XM", xmBytes(tune));
    ScopedChdir inDir(dir.path());

    selectMusicForLevel(1, 0.5f);
    ASSERT_NE(g_music, nullptr);
    std::vector<std::vector<int>> sounding = soundingInstruments(g_music, 24, 4);
    struct Expected {
        int row;
        int channel;
        int instrument;
    };
    const Expected expected[] = {
        {2, 0, 1}, {12, 0, 0}, {20, 0, 1},
        {4, 1, 0}, {12, 1, 1},
        {4, 2, 2}, {12, 2, 2},
        {4, 3, 2}, {12, 3, 2},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(sounding[e.row][e.channel], e.instrument) << "row " << e.row << ", channel " << e.channel;
    }
}

// A module whose every channel loops back to row 0 fifteen times, each one
// row later than the channel before: the loops nest, and one pass through
// the tune takes longer than anyone plays it.
XmTune nestedLoopsXm()
{
    XmTune tune;
    tune.channels = 8;
    int pattern = tune.addPattern(64);
    for (int channel = 0; channel < tune.channels; ++channel) {
        tune.patterns[pattern][0][channel] = {-1, -1, 0xE, 0x60};
        tune.patterns[pattern][channel + 1][channel] = {-1, -1, 0xE, 0x6F};
    }
    tune.patterns[pattern][0][0].note = C4;
    tune.patterns[pattern][0][0].instrument = 1;
    tune.instruments.resize(1);
    return tune;
}

// The same for an eight-channel MOD.
Bytes nestedLoopsMod()
{
    Bytes mod = modBytes("loops");
    const size_t patterns = 1084;
    Bytes pattern(64 * 8 * 4, 0);
    for (int channel = 0; channel < 8; ++channel) {
        pattern[channel * 4 + 2] = 0xE;
        pattern[channel * 4 + 3] = 0x60;
        size_t end = ((channel + 1) * 8 + channel) * 4;
        pattern[end + 2] = 0xE;
        pattern[end + 3] = 0x6F;
    }
    // The note on row 0.
    pattern[0] = mod[patterns];
    pattern[1] = mod[patterns + 1];
    pattern[2] |= mod[patterns + 2] & 0xf0;
    mod.erase(mod.begin() + patterns, mod.begin() + patterns + 1024);
    mod.insert(mod.begin() + patterns, pattern.begin(), pattern.end());
    std::memcpy(&mod[1080], "8CHN", 4);
    return mod;
}

// Runs without the display and the sound system: the child processes it
// starts copy only the thread that forks them.
TEST(ModuleLoadTest, LongAndEmptyTunesLoadAtOnceAndPlay)
{
    TempDir dir;
    XmTune noRows;
    noRows.addPattern(0);
    noRows.addPattern(0);
    noRows.order = {0, 1};
    struct Case {
        const char* what;
        Bytes bytes;
        bool mod;
        bool audible;
    };
    const Case cases[] = {
        {"an XM whose loops nest in every channel", xmBytes(nestedLoopsXm()), false, true},
        {"a MOD whose loops nest in every channel", nestedLoopsMod(), true, true},
        {"an XM whose every pattern has no rows", xmBytes(noRows), false, false},
    };
    std::string music = dir.makeDir("Music");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = music + (c.mod ? "/tune.mod" : "/tune.XM");
        writeFileBytes(path, c.bytes);
        // Loads, then plays ten seconds offline: 0 when it sounds as it should.
        int code = exitCodeWithin(30.0, [&] {
            DUH* duh = c.mod ? loadCheckedMod(path.c_str()) : loadCheckedXm(path.c_str());
            if (!duh)
                return 2;
            DUH_SIGRENDERER* renderer = duh_start_sigrenderer(duh, 0, 2, 0);
            std::vector<short> buffer(RATE * 2);
            double sum = 0.0;
            for (int second = 0; second < 10; ++second) {
                if (duh_render(renderer, 16, 0, 1.0f, 65536.0f / RATE, RATE, buffer.data()) != RATE)
                    return 3;
                for (short v : buffer)
                    sum += std::abs(v);
            }
            return (sum > 0.0) == c.audible ? 0 : 4;
        });
        EXPECT_NE(code, -1) << "still loading or playing after 30 seconds";
        EXPECT_NE(code, 2) << "refused";
        EXPECT_EQ(code, 0);
    }
}

// Makes the first cell of an XM's first 64-row pattern the bytes given, and
// every other cell empty.
std::function<void(Bytes&)> firstCell(const Bytes& cell)
{
    return [cell](Bytes& b) {
        Bytes packed = cell;
        Bytes rest = emptyCells(64 * getLe16(b, XM_CHANNELS) - 1);
        packed.insert(packed.end(), rest.begin(), rest.end());
        replaceFirstPattern(b, 64, packed);
    };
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
            s_handed.clear();
            MessageLog boxes;
            selectMusicForLevel(band * 10 + 5, 0.5f);
            EXPECT_EQ(g_currentTrack, band);
            EXPECT_TRUE(boxes.lines().empty());
            if (c.loads) {
                EXPECT_EQ(s_moduleReads, 1);
                EXPECT_NE(g_music, nullptr);
                EXPECT_NE(g_musicPlayer, nullptr);
                // DUMB was given nothing that would send it outside its tables.
                if (band != 3) {
                    EXPECT_EQ(xmIndexFault(s_handed), "");
                }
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
        {"first pattern has no rows", [](Bytes& b) { replaceFirstPattern(b, 0, {}); }, true},
        {"first instrument's header longer than what is read",
         [](Bytes& b) {
             size_t instrument = xmInstrumentAt(b, 0);
             uint32_t size = getLe32(b, instrument);
             b.insert(b.begin() + instrument + size, 37, 0xee);
             setLe32(b, instrument, size + 37);
         },
         true},
        // Numbers that name nothing the file holds, but that a tracker may
        // save: the copy DUMB reads plays them as the tracker would.
        {"a cell names instrument 128, past the tune's 9", firstCell({0x83, C4, 128}), true},
        {"an unpacked cell names instrument 0", firstCell({C4, 0, 0, 0, 0}), true},
        {"a cell has note 0 and instrument 0", firstCell({0x83, 0, 0}), true},
        {"first instrument maps a note to the second of its one sample slots",
         [](Bytes& b) { b[xmInstrumentAt(b, 0) + XM_SAMPLE_MAP + 40] = 1; }, true},
        // DUMB reads an envelope's points only when it is on.
        {"second instrument's volume envelope off with 13 points, one of 200",
         [](Bytes& b) {
             size_t instrument = xmInstrumentAt(b, 1);
             b[instrument + XM_VOLUME_ENVELOPE_TYPE] &= ~1;
             b[instrument + XM_VOLUME_POINTS] = 13;
             setLe16(b, instrument + XM_VOLUME_ENVELOPE + 2, 200);
         },
         true},
        {"first instrument maps every note to its last sample slot, 15",
         [](Bytes& b) {
             size_t map = xmInstrumentAt(b, 0) + XM_SAMPLE_MAP;
             std::fill(b.begin() + map, b.begin() + map + 96, 15);
         },
         true},

        // DUMB divides by the tempo; it keeps the BPM in one byte.
        {"0 BPM", [](Bytes& b) { setLe16(b, XM_BPM, 0); }, false},
        {"256 BPM", [](Bytes& b) { setLe16(b, XM_BPM, 256); }, false},
        // Ticks per row outside the format's 1 to 31.
        {"speed 0", [](Bytes& b) { setLe16(b, XM_SPEED, 0); }, false},
        {"speed 32", [](Bytes& b) { setLe16(b, XM_SPEED, 32); }, false},
        {"speed 65535", [](Bytes& b) { setLe16(b, XM_SPEED, 65535); }, false},
        {"header size 277", [](Bytes& b) { setLe32(b, XM_HEADER_SIZE, 277); }, false},
        {"song length 0", [](Bytes& b) { setLe16(b, XM_SONG_LENGTH, 0); }, false},
        {"song length 257", [](Bytes& b) { setLe16(b, XM_SONG_LENGTH, 257); }, false},
        {"no channels", [](Bytes& b) { setLe16(b, XM_CHANNELS, 0); }, false},
        {"65 channels", [](Bytes& b) { setLe16(b, XM_CHANNELS, 65); }, false},
        {"257 patterns", [](Bytes& b) { setLe16(b, XM_PATTERNS, 257); }, false},
        {"129 instruments", [](Bytes& b) { setLe16(b, XM_INSTRUMENTS, 129); }, false},
        {"one instrument more than the file holds",
         [](Bytes& b) { setLe16(b, XM_INSTRUMENTS, getLe16(b, XM_INSTRUMENTS) + 1); }, false},
        {"first pattern has 257 rows",
         [](Bytes& b) { replaceFirstPattern(b, 257, emptyCells(257 * getLe16(b, XM_CHANNELS))); }, false},
        {"first pattern has no rows but holds cells",
         [](Bytes& b) { replaceFirstPattern(b, 0, emptyCells(getLe16(b, XM_CHANNELS))); }, false},
        // DUMB decodes the promised bytes from past the packed data.
        {"last cell of the first pattern runs past its data",
         [](Bytes& b) {
             Bytes packed = emptyCells(64 * getLe16(b, XM_CHANNELS) - 1);
             packed.push_back(0x9f);
             replaceFirstPattern(b, 64, packed);
         },
         false},
        {"a cell after the first pattern's last row runs past its data",
         [](Bytes& b) {
             Bytes packed = emptyCells(64 * getLe16(b, XM_CHANNELS));
             packed.push_back(0x9f);
             replaceFirstPattern(b, 64, packed);
         },
         false},
        // Numbers no tracker saves: there are 128 instrument slots, 16
        // sample slots (0 to 15) to an instrument, and 96 notes and key off.
        {"a cell names instrument 129", firstCell({0x83, C4, 129}), false},
        {"a cell has note 98", firstCell({0x81, 98}), false},
        {"an unpacked cell has note 127", firstCell({127, 1, 0, 0, 0}), false},
        {"first instrument maps a note to sample slot 16, past the last",
         [](Bytes& b) { b[xmInstrumentAt(b, 0) + XM_SAMPLE_MAP + 40] = 16; }, false},
        {"cut inside the last pattern", [](Bytes& b) { b.resize(xmInstrumentAt(b, 0) - 10); }, false},
        // DUMB refuses these only once it has read the first instrument's
        // sample, which it then never frees.
        {"second instrument's volume envelope on with 13 points",
         [](Bytes& b) {
             size_t instrument = xmInstrumentAt(b, 1);
             b[instrument + XM_VOLUME_ENVELOPE_TYPE] |= 1;
             b[instrument + XM_VOLUME_POINTS] = 13;
         },
         false},
        {"second instrument's panning envelope on with a point of 65",
         [](Bytes& b) {
             size_t instrument = xmInstrumentAt(b, 1);
             b[instrument + XM_PANNING_ENVELOPE_TYPE] |= 1;
             b[instrument + XM_PANNING_POINTS] = 2;
             setLe16(b, instrument + XM_PANNING_ENVELOPE + 4 + 2, 65);
         },
         false},
        {"second instrument's vibrato wave form 4", [](Bytes& b) { b[xmInstrumentAt(b, 1) + XM_VIBRATO_TYPE] = 4; },
         false},
        // DUMB reads sample sizes from the wrong place and allocates gigabytes.
        {"first instrument's header size 4", [](Bytes& b) { setLe32(b, xmInstrumentAt(b, 0), 4); }, false},
        {"first instrument has 17 samples", [](Bytes& b) { setLe16(b, xmInstrumentAt(b, 0) + 27, 17); }, false},
        {"sample header size 0", [](Bytes& b) { setLe32(b, xmInstrumentAt(b, 0) + 29, 0); }, false},
        {"first sample's data past the end of the file",
         [](Bytes& b) {
             size_t instrument = xmInstrumentAt(b, 0);
             setLe32(b, instrument + getLe32(b, instrument), 0x7fffffff);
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
        // DUMB's player checks a MOD cell's sample against the sample count.
        {"15-sample layout, a cell names sample 31",
         [](Bytes& b) {
             toFifteenSamples(b);
             size_t cell = 20 + 15 * 30 + 2 + 128;
             b[cell] |= 0x10;
             b[cell + 2] |= 0xf0;
         },
         true},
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
