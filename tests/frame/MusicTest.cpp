#include "frame/Music.h"

#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>
#include <aldumb.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
