#pragma once

// What the arena tests share: small vector and angle helpers, a check of the
// managers' intrusive lists, and the fixtures that set up the arena's
// managers, on the game's generated data or on a folder of stand-in art.

#include "arena/Enemy.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PickupManager.h"
#include "arena/PlayerShip.h"
#include "arena/PlayerSquad.h"
#include "frame/SoundBank.h"
#include "frame/Text.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace arenatest {

// The masked colour of the art.
const uint32_t MAGENTA = 0xff00ff;

inline Vec2 at(float x, float y)
{
    return Vec2().set(x, y);
}

// Direction of a vector in degrees, 0 to 360, in double precision.
inline double headingOf(const Vec2& v)
{
    double a = std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * 180.0 / M_PI;
    return a < 0.0 ? a + 360.0 : a;
}

// Difference of two angles in degrees, folded into -180..180.
inline double angleDiff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

// Walks a manager's list from head to tail, checks every back link and the
// tail, and returns the number of entries.
template <class List>
int walkList(const List& list)
{
    int forward = 0;
    decltype(list.head) last = nullptr;
    for (auto e = list.head; e; e = e->next) {
        EXPECT_EQ(e->prev, last);
        last = e;
        ++forward;
    }
    EXPECT_EQ(last, list.tail);
    return forward;
}

// Walks the list both ways and checks it against the count.
template <class List>
void expectConsistentList(const List& list)
{
    EXPECT_EQ(walkList(list), list.count);
}

// Parts of the names of table cases, which GoogleTest allows only letters,
// digits and underscores: a number as "Minus1p5" for -1.5, "0p045" for 0.045.
inline std::string numberName(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    std::string name;
    for (const char* c = text; *c; ++c) {
        if (*c == '-')
            name += "Minus";
        else if (*c == '.')
            name += 'p';
        else
            name += *c;
    }
    return name;
}

inline std::string enemyTypeName(int32_t type)
{
    switch (type) {
    case ENEMY_MINICOPTER: return "MiniCopter";
    case ENEMY_GRUNT: return "Grunt";
    case ENEMY_TANK: return "Tank";
    case ENEMY_TANK_WRECK: return "TankWreck";
    case ENEMY_MINE: return "Mine";
    case ENEMY_PINKY: return "Pinky";
    case ENEMY_ZOMBIE: return "Zombie";
    case ENEMY_BRAIN: return "Brain";
    case ENEMY_TURRET: return "Turret";
    case ENEMY_MINE_DROPPER: return "MineDropper";
    case ENEMY_BULLET: return "Bullet";
    case ENEMY_SHRAPNEL: return "Shrapnel";
    case ENEMY_HOMING_BULLET: return "HomingBullet";
    }
    return "Type" + std::to_string(type);
}

inline std::string difficultyName(int32_t difficulty)
{
    switch (difficulty) {
    case DIFFICULTY_EASY: return "Easy";
    case DIFFICULTY_NORMAL: return "Normal";
    case DIFFICULTY_HARD: return "Hard";
    }
    return "Difficulty" + numberName(static_cast<float>(difficulty));
}

// A temporary folder, the working directory while the fixture lives, whose
// "Art/Particles.bmp" is all white: particle systems load a real texture
// and show their tint as it is. Derived fixtures add art to artDir().
class WhiteParticleArtTest : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        writeBmp24(artDir() + "/Particles.bmp", 256, 256, [](int, int) { return 0xFFFFFFu; });
        cd = std::make_unique<ScopedChdir>(dir.path());
    }

    void TearDown() override { cd.reset(); }

    std::string artDir() const { return dir.makeDir("Art"); }

    TempDir dir;
    std::unique_ptr<ScopedChdir> cd;
};

// An enemy manager with its own particles, floating texts and sounds, in the
// working directory the derived fixture chooses before makeWorld().
class EnemyWorldTest : public testing::Test {
protected:
    void makeWorld()
    {
        particles = std::make_unique<ParticleSystem>();
        texts = std::make_unique<FloatingTextList>(nullptr);
        sounds = std::make_unique<SoundBank>();
        enemies = std::make_unique<EnemyManager>(particles.get(), texts.get(), sounds.get());
        enemies->difficulty = DIFFICULTY_EASY;
    }

    void TearDown() override
    {
        enemies.reset();
        sounds.reset();
        texts.reset();
        particles.reset();
        cd.reset();
    }

    std::unique_ptr<ScopedChdir> cd;
    std::unique_ptr<ParticleSystem> particles;
    std::unique_ptr<FloatingTextList> texts;
    std::unique_ptr<SoundBank> sounds;
    std::unique_ptr<EnemyManager> enemies;
};

// All of the arena's managers, the squad, the enemies and the survivors, on
// the generated game data.
class ArenaManagersTest : public testing::Test {
protected:
    void SetUp() override { makeManagers(DRAXELON_RUN_DIR); }

    // The managers on the data in `folder`, the working directory while the
    // test lives.
    void makeManagers(const std::string& folder)
    {
        startTestDisplay();
        cd = std::make_unique<ScopedChdir>(folder);
        sounds = std::make_unique<SoundBank>();
        texts = std::make_unique<FloatingTextList>(nullptr);
        squad = std::make_unique<PlayerSquad>(sounds.get());
        particles = std::make_unique<ParticleSystem>();
        enemies = std::make_unique<EnemyManager>(particles.get(), texts.get(), sounds.get());
        pickups = std::make_unique<PickupManager>(particles.get(), texts.get(), sounds.get());
    }

    void TearDown() override
    {
        pickups.reset();
        enemies.reset();
        particles.reset();
        squad.reset();
        texts.reset();
        sounds.reset();
        cd.reset();
    }

    Enemy* addEnemy(int32_t type, Vec2 pos)
    {
        enemies->spawn(type, pos, Vec2());
        return enemies->tail;
    }

    // A projectile of the craft's own manager at `pos`, standing still.
    Shot* fire(PlayerShip* craft, ProjectileKind kind, Vec2 pos, float damage = 100.0f)
    {
        craft->projectiles.fire(PlayerShip::projectileRecord(kind, damage, pos, Vec2(), 0.05f));
        return craft->projectiles.tail;
    }

    std::unique_ptr<ScopedChdir> cd;
    std::unique_ptr<SoundBank> sounds;
    std::unique_ptr<FloatingTextList> texts;
    std::unique_ptr<PlayerSquad> squad;
    std::unique_ptr<ParticleSystem> particles;
    std::unique_ptr<EnemyManager> enemies;
    std::unique_ptr<PickupManager> pickups;
};

} // namespace arenatest
