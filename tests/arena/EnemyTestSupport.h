#pragma once

// What the enemy tests share: an enemy manager with the world services it
// hands to its enemies, either on the game's generated data or in a folder of
// stand-in art whose cells have colours a pixel test can tell apart.

#include "ArenaTestSupport.h"
#include "support/SoundRoute.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace enemytest {

using arenatest::angleDiff;
using arenatest::at;
using arenatest::headingOf;
using arenatest::MAGENTA;

// Walks the manager's list both ways and checks it against head, tail and count.
inline void expectConsistentList(const EnemyManager& m)
{
    EXPECT_EQ(arenatest::walkList(m), m.count);
    EXPECT_EQ(m.head == nullptr, m.count == 0);
}

inline std::vector<Enemy*> listOf(const EnemyManager& m)
{
    std::vector<Enemy*> all;
    for (Enemy* e = m.head; e; e = e->next)
        all.push_back(e);
    return all;
}

inline std::vector<Particle*> particlesOf(const ParticleSystem& ps)
{
    std::vector<Particle*> all;
    for (Particle* p = ps.head; p; p = p->next)
        all.push_back(p);
    return all;
}

// Installs the sound once per program with ALSA's default device routed
// into a file over the null device, so voices really play on a machine
// without a sound card. False when no digital driver comes up.
inline bool soundReady()
{
    static int state = -1;
    if (state >= 0)
        return state == 1;
    if (digi_driver && digi_driver->id == DIGI_ALSA) {
        state = 1;
        return true;
    }
    static TempDir dir;
    // Small fragments keep the null device near real time, so a sample is
    // still playing when a test looks.
    state = installSoundThroughAlsa(dir.makeDir("home"), alsaRouteToWav(dir.file("played.wav")), 441) ? 1 : 0;
    return state == 1;
}

// The enemy manager and its services, with the spawning and reading the
// enemy tests use.
class EnemyManagerTestBase : public arenatest::EnemyWorldTest {
protected:
    // Spawns one enemy and returns it.
    Enemy* spawn(int32_t type, Vec2 pos, Vec2 vel = Vec2())
    {
        int before = enemies->count;
        enemies->spawn(type, pos, vel);
        EXPECT_EQ(enemies->count, before + 1);
        return enemies->tail;
    }

    std::string lastText() const { return texts->tail ? std::string(texts->tail->text) : std::string(); }
};

// On the game's own generated data.
class RealDataTest : public EnemyManagerTestBase {
protected:
    void SetUp() override
    {
        startTestDisplay();
        cd = std::make_unique<ScopedChdir>(DRAXELON_RUN_DIR);
        makeWorld();
    }
};

// The stand-in colour of a cell: every cell its own.
inline uint32_t cellColour(int cell)
{
    return 0x100000u * static_cast<uint32_t>(2 + cell % 14) + 0x001000u * static_cast<uint32_t>(2 + cell / 14 % 14) +
           0x40u;
}

// The mark that shows where a cell's picture had its top: the top quarter
// of every cell is white, the rest its own colour, the right half darker.
const uint32_t TOP_MARK = 0xffffff;

inline uint32_t standInPixel(int x, int y)
{
    int cell = (y / 32) * 8 + x / 32;
    int cx = x % 32;
    int cy = y % 32;
    if (cx == 0 || cy == 0 || cx == 31 || cy == 31)
        return MAGENTA;
    if (cy < 8)
        return TOP_MARK;
    uint32_t c = cellColour(cell);
    if (cx >= 16)
        c = (c >> 1) & 0x7f7f7f;
    return c;
}

inline void writeStandInArt(const std::string& artDir)
{
    // pBullets is what a test's PlayerShip loads for its projectiles.
    for (const char* name : {"MiniCopter", "Grunt", "Tank", "Mine", "Pinky", "Zombie", "Brain", "Turret",
                             "MineDropper", "pBullets"})
        writeBmp24(artDir + "/" + name + ".bmp", 256, 256, standInPixel);
    // The bullets' cells are plain white, so their tints show as they are.
    writeBmp24(artDir + "/eBullets.bmp", 256, 256, [](int x, int y) { return y < 32 && x < 96 ? 0xffffffu : MAGENTA; });
    // Particles are plain white squares.
    writeBmp24(artDir + "/Particles.bmp", 256, 256, [](int x, int y) {
        return x < 32 && y < 32 ? 0xffffffu : MAGENTA;
    });
}

// Every sample a tone of its own length in seconds, long enough to be still
// playing when a test looks.
inline void writeStandInSounds(const std::string& sfxDir)
{
    std::vector<int16_t> tone(22050 * 4);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (i / 20) % 2 ? 8000 : -8000;
    for (const char* name : {"explode1", "explode2", "explode3", "explode4", "plyshoot", "missile", "pickup",
                             "eshoot", "laser"})
        writeWav16(sfxDir + "/" + name + ".wav", 22050, tone);
}

// In a folder of stand-in art and sounds.
class StandInTest : public EnemyManagerTestBase {
protected:
    void SetUp() override
    {
        startTestDisplay();
        writeStandInArt(dir.makeDir("Art"));
        writeStandInSounds(dir.makeDir("sfx"));
        cd = std::make_unique<ScopedChdir>(dir.path());
        makeWorld();
    }

    // Draws every enemy on a cleared frame.
    void drawFrame()
    {
        clearBackBuffer(0, 0, 0);
        enemies->drawAll();
    }

    TempDir dir;
};

inline bool sameRgb(Rgb got, uint32_t want, int tolerance = 8)
{
    return std::abs(got.r - static_cast<int>(want >> 16)) <= tolerance &&
           std::abs(got.g - static_cast<int>((want >> 8) & 0xff)) <= tolerance &&
           std::abs(got.b - static_cast<int>(want & 0xff)) <= tolerance;
}

} // namespace enemytest
