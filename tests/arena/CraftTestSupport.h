#pragma once

// What the craft tests share: a folder with small stand-ins for the art and
// sounds a squad loads, input that the tests set by hand, and the per-frame
// steering of the drones that the world gives them in the game.

#include "ArenaTestSupport.h"
#include "arena/PlayerSquad.h"
#include "frame/SoundBank.h"
#include "frame/platform/Platform.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace crafttest {

using arenatest::angleDiff;
using arenatest::at;
using arenatest::headingOf;
using arenatest::MAGENTA;

// Fixture colours of the squad sheet's cells; pixel tests look for them.
const uint32_t SHIP_BODY = 0xdc2828;   // cell 0
const uint32_t CROSSHAIR = 0x28dc28;   // cell 1
const uint32_t MUZZLE = 0xdcdc28;      // cell 3
const uint32_t FIRING_POSE = 0x2828dc; // cell 4
const uint32_t DRONE_BODY = 0x28b4b4;  // cell 5

inline uint32_t squadCell(int cell, int x, int y)
{
    // A one-pixel masked margin around every drawn cell, as the real art has.
    bool margin = x == 0 || y == 0 || x == 31 || y == 31;
    switch (cell) {
    case 0: return margin ? MAGENTA : SHIP_BODY;
    case 1: return margin ? MAGENTA : CROSSHAIR;
    case 2: return margin ? MAGENTA : 0x000000;
    case 3: return margin ? MAGENTA : MUZZLE;
    case 4: return margin ? MAGENTA : FIRING_POSE;
    case 5: return margin ? MAGENTA : DRONE_BODY;
    case 6: return margin ? MAGENTA : 0x000000;
    case 7: return 0xffffff; // the glow: plain white, so its tint shows as it is
    default: return MAGENTA;
    }
}

// A soft white blob: the look of shots and particles.
inline uint32_t blob(int x, int y)
{
    float dx = (x - 15.5f) / 16.0f;
    float dy = (y - 15.5f) / 16.0f;
    float v = 1.0f - std::sqrt(dx * dx + dy * dy);
    int c = v <= 0.0f ? 0 : static_cast<int>(v * 255.0f);
    return (c << 16) | (c << 8) | c;
}

inline void writeSquadArt(const std::string& artDir)
{
    writeBmp24(artDir + "/Player Mk3.bmp", 256, 256,
               [](int x, int y) { return squadCell((y / 32) * 8 + x / 32, x % 32, y % 32); });
    writeBmp24(artDir + "/pBullets.bmp", 256, 256, [](int x, int y) {
        int cell = (y / 32) * 8 + x / 32;
        if (cell == 0)
            return blob(x % 32, y % 32);
        if (cell == 1)
            return (x % 32 == 0 || y % 32 == 0 || x % 32 == 31 || y % 32 == 31) ? MAGENTA : 0xa0a0a0u;
        return MAGENTA;
    });
    writeBmp24(artDir + "/Particles.bmp", 256, 256, [](int x, int y) {
        return x < 32 && y < 32 ? blob(x, y) : MAGENTA;
    });
}

inline void writeSounds(const std::string& sfxDir)
{
    std::vector<int16_t> click(200, 0);
    for (const char* name : {"explode1", "explode2", "explode3", "explode4", "plyshoot", "missile", "pickup",
                             "eshoot", "laser"})
        writeWav16(sfxDir + "/" + name + ".wav", 22050, click);
}

// Mouse motion the next read of the mickeys gives, then nothing.
inline int& pendingMickeyX() { static int v = 0; return v; }
inline int& pendingMickeyY() { static int v = 0; return v; }
inline void testMickeys(int* dx, int* dy)
{
    *dx = pendingMickeyX();
    *dy = pendingMickeyY();
    pendingMickeyX() = 0;
    pendingMickeyY() = 0;
}

inline void releaseAllInput()
{
    for (int i = 0; i < KEY_MAX; ++i)
        key[i] = 0;
    mouse_b = 0;
    pendingMickeyX() = 0;
    pendingMickeyY() = 0;
}

// What the world does for the drones before every frame's updates: all face
// the ship's crosshair and each follows the craft before it.
inline void steerDrones(PlayerSquad& squad)
{
    PlayerShip* ship = squad.head;
    for (PlayerShip* c = squad.head; c; c = c->next) {
        if (c->kind == 0)
            continue;
        c->aim = ship->aim;
        c->followTarget = c->prev ? c->prev->pos : ship->pos;
    }
}

// The craft's projectiles in list order.
inline std::vector<Shot*> shotsOf(PlayerShip* craft)
{
    std::vector<Shot*> shots;
    for (Shot* s = craft->projectiles.head; s; s = s->next)
        shots.push_back(s);
    return shots;
}

inline void expectRgb(Rgb got, uint32_t want, int tolerance = 6)
{
    EXPECT_NEAR(got.r, static_cast<int>(want >> 16), tolerance);
    EXPECT_NEAR(got.g, static_cast<int>((want >> 8) & 0xff), tolerance);
    EXPECT_NEAR(got.b, static_cast<int>(want & 0xff), tolerance);
}

// A squad in a folder of stand-in art and sounds, with all input released.
class SquadTest : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        writeSquadArt(dir.makeDir("Art"));
        writeSounds(dir.makeDir("sfx"));
        cd = std::make_unique<ScopedChdir>(dir.path());
        releaseAllInput();
        setMickeySource(testMickeys);
        sounds = std::make_unique<SoundBank>();
        squad = std::make_unique<PlayerSquad>(sounds.get());
    }

    void TearDown() override
    {
        squad.reset();
        sounds.reset();
        releaseAllInput();
        setMickeySource(nullptr);
        cd.reset();
    }

    PlayerShip* addShip(Vec2 pos)
    {
        squad->addCraft(pos, 0);
        return squad->tail;
    }

    TempDir dir;
    std::unique_ptr<ScopedChdir> cd;
    std::unique_ptr<SoundBank> sounds;
    std::unique_ptr<PlayerSquad> squad;
};

} // namespace crafttest
