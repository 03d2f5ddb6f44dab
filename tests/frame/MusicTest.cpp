#include "frame/Music.h"

#include "frame/checked/CheckedModule.h"

#include "support/Display.h"
#include "support/Fixtures.h"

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

using Bytes = std::vector<uint8_t>;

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

void putBytes(Bytes& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void putLe16(Bytes& out, unsigned v)
{
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void putLe32(Bytes& out, unsigned v)
{
    putLe16(out, v & 0xffff);
    putLe16(out, v >> 16);
}

void putBe16(Bytes& out, unsigned v)
{
    out.push_back((v >> 8) & 0xff);
    out.push_back(v & 0xff);
}

// One cell of an XM pattern; -1 leaves a field out. An unpacked cell holds
// all five fields, 0 for those left out.
struct XmCell {
    int note = -1;  // 1..96 = C-0..B-7, 97 = key off
    int instrument = -1;
    int effect = -1;
    int param = 0;
    bool unpacked = false;
};

struct XmInstrument {
    // Sample slot of each of the 96 notes.
    std::vector<uint8_t> map = std::vector<uint8_t>(96, 0);
    // One 8-bit sample: a square wave, looped unless `frames` is given.
    int frames = 0;
    int panning = 128;
};

struct XmTune {
    std::string title = "fixture";
    int channels = 4;
    int speed = 6;
    int bpm = 125;
    std::vector<int> order = {0};
    // Each pattern's rows of `channels` cells.
    std::vector<std::vector<std::vector<XmCell>>> patterns;
    std::vector<XmInstrument> instruments;

    // Adds a pattern of empty cells and returns its number.
    int addPattern(int rows)
    {
        patterns.emplace_back(static_cast<size_t>(rows), std::vector<XmCell>(static_cast<size_t>(channels)));
        return static_cast<int>(patterns.size()) - 1;
    }
};

const int C4 = 49, D4 = 51, KEY_OFF = 97;

Bytes xmBytes(const XmTune& tune)
{
    Bytes out;
    putBytes(out, "Extended Module: ", 17);
    putBytes(out, tune.title, 20);
    out.push_back(0x1a);
    putBytes(out, "fixture", 20);
    putLe16(out, 0x0104);
    putLe32(out, 276);
    putLe16(out, static_cast<unsigned>(tune.order.size()));
    putLe16(out, 0);  // restart position
    putLe16(out, static_cast<unsigned>(tune.channels));
    putLe16(out, static_cast<unsigned>(tune.patterns.size()));
    putLe16(out, static_cast<unsigned>(tune.instruments.size()));
    putLe16(out, 1);  // linear frequencies
    putLe16(out, static_cast<unsigned>(tune.speed));
    putLe16(out, static_cast<unsigned>(tune.bpm));
    for (size_t i = 0; i < 256; ++i)
        out.push_back(i < tune.order.size() ? static_cast<uint8_t>(tune.order[i]) : 0);
    for (const auto& rows : tune.patterns) {
        Bytes packed;
        for (const auto& row : rows) {
            for (const XmCell& cell : row) {
                const int fields[5] = {cell.note, cell.instrument, -1, cell.effect, cell.effect >= 0 ? cell.param : -1};
                uint8_t lead = 0x80;
                for (int f = 0; f < 5; ++f)
                    lead |= fields[f] >= 0 ? 1 << f : 0;
                if (!cell.unpacked)
                    packed.push_back(lead);
                for (int f = 0; f < 5; ++f) {
                    if (cell.unpacked || fields[f] >= 0)
                        packed.push_back(static_cast<uint8_t>(std::max(fields[f], 0)));
                }
            }
        }
        putLe32(out, 9);
        out.push_back(0);
        putLe16(out, static_cast<unsigned>(rows.size()));
        putLe16(out, static_cast<unsigned>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (const XmInstrument& instrument : tune.instruments) {
        putLe32(out, 243);
        putBytes(out, "instrument", 22);
        out.push_back(0);
        putLe16(out, 1);    // samples
        putLe32(out, 40);   // sample header size
        out.insert(out.end(), instrument.map.begin(), instrument.map.end());
        out.insert(out.end(), 48 + 48 + 14, 0);  // envelopes off
        putLe16(out, 0);    // fadeout
        putLe16(out, 0);
        bool looped = instrument.frames == 0;
        int frames = looped ? 64 : instrument.frames;
        putLe32(out, static_cast<unsigned>(frames));
        putLe32(out, 0);
        putLe32(out, looped ? static_cast<unsigned>(frames) : 0);
        out.push_back(64);  // volume
        out.push_back(0);   // finetune
        out.push_back(looped ? 1 : 0);
        out.push_back(static_cast<uint8_t>(instrument.panning));
        out.push_back(0);   // relative note
        out.push_back(0);
        putBytes(out, "sample", 22);
        int previous = 0;
        for (int i = 0; i < frames; ++i) {
            int value = (i / 16) % 2 ? 96 : -96;
            out.push_back(static_cast<uint8_t>(value - previous));
            previous = value;
        }
    }
    return out;
}

// A four-channel "M.K." module: one pattern with a looped square-wave
// sample struck on its first row.
Bytes modBytes(const std::string& title)
{
    const unsigned sampleWords = 128;
    Bytes out;
    putBytes(out, title, 20);
    for (int s = 0; s < 31; ++s) {
        putBytes(out, "", 22);
        bool used = s == 0;
        putBe16(out, used ? sampleWords : 0);
        out.push_back(0);                 // finetune
        out.push_back(used ? 64 : 0);     // volume
        putBe16(out, 0);                  // loop start
        putBe16(out, used ? sampleWords : 1);
    }
    out.push_back(1);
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
    return out;
}

// An XM of one empty pattern and no instruments.
Bytes emptyXm(const std::string& title)
{
    XmTune tune;
    tune.title = title;
    tune.addPattern(64);
    return xmBytes(tune);
}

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

// Runs the body in a child process and gives its exit code, or -1 when it
// has not ended within the seconds (it is then killed).
int exitCodeWithin(double seconds, const std::function<int()>& body)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0)
        _exit(body());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

const size_t XM_HEADER_SIZE = 60, XM_SONG_LENGTH = 64, XM_CHANNELS = 68, XM_PATTERNS = 70, XM_INSTRUMENTS = 72,
             XM_SPEED = 76, XM_BPM = 78, XM_FIRST_PATTERN = 336, XM_PATTERN_HEADER = 9;
const size_t XM_SAMPLE_COUNT = 27, XM_SAMPLE_MAP = 33;
const size_t MOD_SONG_LENGTH = 950, MOD_ORDERS = 952, MOD_TAG = 1080, MOD_HEADER = 1084;

// Where an XM's first instrument starts: after every pattern's header and
// packed data.
size_t xmFirstInstrument(const Bytes& xm)
{
    size_t at = XM_FIRST_PATTERN;
    for (uint32_t p = 0; p < getLe16(xm, XM_PATTERNS); ++p)
        at += XM_PATTERN_HEADER + getLe16(xm, at + 7);
    return at;
}

// The first number in an XM that DUMB would take as an index and that
// names nothing the file holds: a cell's note past key off (1..97) or
// instrument outside 1..count, or an instrument's sample map entry past
// its samples. "" when there is none.
std::string xmIndexFault(const Bytes& xm)
{
    uint32_t instruments = getLe16(xm, XM_INSTRUMENTS);
    size_t at = XM_FIRST_PATTERN;
    for (uint32_t p = 0; p < getLe16(xm, XM_PATTERNS); ++p) {
        size_t data = at + XM_PATTERN_HEADER;
        size_t end = data + getLe16(xm, at + 7);
        if (end > xm.size())
            return "pattern " + std::to_string(p) + " is cut";
        for (size_t cell = data, number = 0; cell < end; ++number) {
            std::string where = "pattern " + std::to_string(p) + ", cell " + std::to_string(number);
            uint8_t mask = xm[cell] & 0x80 ? xm[cell++] & 31 : 31;
            uint8_t fields[5] = {};
            for (int f = 0; f < 5; ++f) {
                if ((mask >> f) & 1)
                    fields[f] = cell < end ? xm[cell++] : 0;
            }
            if ((mask & 1) && (fields[0] < 1 || fields[0] > 97))
                return where + " has note " + std::to_string(fields[0]);
            if ((mask & 2) && (fields[1] < 1 || fields[1] > instruments))
                return where + " names instrument " + std::to_string(fields[1]) + " of " + std::to_string(instruments);
        }
        at = end;
    }
    for (uint32_t i = 0; i < instruments; ++i) {
        uint32_t samples = at + XM_SAMPLE_COUNT + 2 <= xm.size() ? getLe16(xm, at + XM_SAMPLE_COUNT) : 0;
        if (at + (samples ? XM_SAMPLE_MAP + 96 : XM_SAMPLE_COUNT + 2) > xm.size())
            return "instrument " + std::to_string(i + 1) + " is cut";
        for (size_t note = 0; samples > 0 && note < 96; ++note) {
            if (xm[at + XM_SAMPLE_MAP + note] >= samples)
                return "instrument " + std::to_string(i + 1) + " maps a note to sample slot " +
                       std::to_string(xm[at + XM_SAMPLE_MAP + note]) + " of " + std::to_string(samples);
        }
        at += getLe32(xm, at);
        uint64_t sampleData = 0;
        for (uint32_t s = 0; s < samples; ++s, at += 40)
            sampleData += getLe32(xm, at);
        at += sampleData;
    }
    return "";
}

// Gives an XM's first pattern `rows` rows and the packed data given.
void replaceFirstPattern(Bytes& xm, uint32_t rows, const Bytes& packed)
{
    auto data = xm.begin() + XM_FIRST_PATTERN + XM_PATTERN_HEADER;
    data = xm.erase(data, data + getLe16(xm, XM_FIRST_PATTERN + 7));
    xm.insert(data, packed.begin(), packed.end());
    setLe16(xm, XM_FIRST_PATTERN + 5, rows);
    setLe16(xm, XM_FIRST_PATTERN + 7, static_cast<uint32_t>(packed.size()));
}

// Packed cells that are all empty (one byte each).
Bytes emptyCells(size_t count) { return Bytes(count, 0x80); }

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
             size_t instrument = xmFirstInstrument(b);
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
         [](Bytes& b) { b[xmFirstInstrument(b) + XM_SAMPLE_MAP + 40] = 1; }, true},
        {"first instrument maps every note to its last sample slot, 15",
         [](Bytes& b) {
             size_t map = xmFirstInstrument(b) + XM_SAMPLE_MAP;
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
         [](Bytes& b) { b[xmFirstInstrument(b) + XM_SAMPLE_MAP + 40] = 16; }, false},
        {"cut inside the last pattern", [](Bytes& b) { b.resize(xmFirstInstrument(b) - 10); }, false},
        // DUMB reads sample sizes from the wrong place and allocates gigabytes.
        {"first instrument's header size 4", [](Bytes& b) { setLe32(b, xmFirstInstrument(b), 4); }, false},
        {"first instrument has 17 samples", [](Bytes& b) { setLe16(b, xmFirstInstrument(b) + 27, 17); }, false},
        {"sample header size 0", [](Bytes& b) { setLe32(b, xmFirstInstrument(b) + 29, 0); }, false},
        {"first sample's data past the end of the file",
         [](Bytes& b) {
             size_t instrument = xmFirstInstrument(b);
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
