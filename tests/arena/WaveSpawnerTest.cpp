// The fifty-level script: what each level creates, where, with which random
// numbers, and what a level start clears and keeps. Runs on the real game
// data in the build's run folder.

#include <gtest/gtest.h>

#include "arena/Enemy.h"
#include "arena/EnemyManager.h"
#include "arena/Grunt.h"
#include "arena/ParticleSystem.h"
#include "arena/Pickup.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/WaveSpawner.h"
#include "arena/World.h"
#include "frame/SoundBank.h"
#include "frame/Text.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct DisplayStarter {
    DisplayStarter() { startTestDisplay(); }
};

// Everything gameMain hands the spawner, built on the real data.
class LevelScriptTest : public ::testing::Test {
protected:
    LevelScriptTest()
    {
        world.particles = &particles;
        world.squad = &squad;
        world.enemies = &enemies;
        world.pickups = &pickups;
        squad.addCraft(Vec2(), CRAFT_PLAYER_SHIP);
    }

    void TearDown() override { EXPECT_TRUE(boxes.lines().empty()) << "the real data loads without a message"; }

    PlayerShip* ship() { return squad.head; }

    DisplayStarter display;
    MessageLog boxes;
    ScopedChdir inRunDir{DRAXELON_RUN_DIR};
    SoundBank sounds;
    FloatingTextList texts{nullptr};
    PlayerSquad squad{&sounds};
    ParticleSystem particles;
    EnemyManager enemies{&particles, &texts, &sounds};
    PickupManager pickups{&particles, &texts, &sounds};
    World world;
    WaveSpawner spawner{&world};
};

Vec2 at(float x, float y)
{
    return Vec2().set(x, y);
}

char letterOf(int32_t type)
{
    switch (type) {
    case ENEMY_GRUNT: return 'G';
    case ENEMY_TANK: return 'T';
    case ENEMY_MINE: return 'M';
    case ENEMY_PINKY: return 'P';
    case ENEMY_BRAIN: return 'B';
    case ENEMY_TURRET: return 'U';
    case ENEMY_MINE_DROPPER: return 'D';
    default: return '?';
    }
}

// The enemy list in list order as runs of one letter per type, e.g. "T4 G20".
std::string enemyRuns(const EnemyManager& manager)
{
    std::string runs;
    char current = 0;
    int length = 0;
    auto flush = [&]() {
        if (length == 0)
            return;
        if (!runs.empty())
            runs += ' ';
        runs += current + std::to_string(length);
    };
    for (Enemy* e = manager.head; e; e = e->next) {
        char letter = letterOf(e->type);
        if (letter != current) {
            flush();
            current = letter;
            length = 0;
        }
        ++length;
    }
    flush();
    return runs;
}

std::vector<Enemy*> enemiesOf(const EnemyManager& manager)
{
    std::vector<Enemy*> list;
    for (Enemy* e = manager.head; e; e = e->next)
        list.push_back(e);
    return list;
}

std::vector<Pickup*> pickupsOf(const PickupManager& manager)
{
    std::vector<Pickup*> list;
    for (Pickup* p = manager.head; p; p = p->next)
        list.push_back(p);
    return list;
}

// G Grunt, T Tank, M Mine, P Pinky, B Brain, U Turret, D MineDropper; the
// runs list the enemies in creation order, so adjacent steps of the same
// type would merge (the script has none).
struct LevelCase {
    int level;
    float startX, startY;
    const char* enemies;
    int survivors;
};

const LevelCase LEVELS[] = {
    {1, -1.0f, 0.0f, "G20", 0},
    {2, 0.0f, 0.0f, "G10", 0},
    {3, 0.0f, 0.0f, "G20", 0},
    {4, 0.0f, 0.0f, "G30", 0},
    {5, 0.0f, 0.0f, "G30", 0},
    {6, 0.0f, 0.0f, "G20", 5},
    {7, -1.0f, 0.0f, "G20", 5},
    {8, -1.0f, 0.0f, "G20", 5},
    {9, 0.0f, 0.0f, "G40", 5},
    {10, 0.0f, 0.0f, "B2", 20},
    {11, 0.0f, 0.0f, "G20 M5", 5},
    {12, 0.0f, 0.0f, "G30 M10", 5},
    {13, -1.0f, 0.0f, "G30 M15", 5},
    {14, 0.0f, 0.0f, "G30 M15", 5},
    {15, 0.0f, 0.0f, "G10 M40", 5},
    {16, 0.0f, 0.0f, "G20 T2", 5},
    {17, 0.0f, -0.8f, "T5", 5},
    {18, 1.0f, 0.0f, "T4 G20", 5},
    {19, 0.0f, 0.0f, "T4", 5},
    {20, 0.0f, 0.0f, "T4 M20", 5},
    {21, 0.0f, 0.0f, "T4 M20 B2", 5},
    {22, 0.0f, 0.0f, "B10", 8},
    {23, 0.0f, 0.0f, "M10 B10", 8},
    {24, 0.0f, 0.0f, "B20", 30},
    {25, 0.0f, 0.0f, "B3", 20},
    {26, 0.0f, 0.0f, "T4 B10 G10", 5},
    {27, 0.0f, 0.0f, "P2 G10", 5},
    {28, 0.0f, 0.0f, "P3 B30", 0},
    {29, 0.0f, 0.0f, "P2 T4", 5},
    {30, 0.0f, 0.0f, "T8", 5},
    {31, -1.0f, 0.0f, "U2 G30", 5},
    {32, -1.0f, 0.0f, "U2 P4", 5},
    {33, 0.0f, 0.0f, "U3 T4 G20", 5},
    {34, 0.0f, 0.0f, "U6 G20 M10", 5},
    {35, 0.0f, 0.0f, "U6 T4 M20", 5},
    {36, 0.0f, 0.0f, "U6 P4 M20", 5},
    {37, 0.0f, 0.0f, "D3 M20", 5},
    {38, 0.0f, 0.0f, "D2 G40", 5},
    {39, 0.0f, 0.0f, "D2 G40 B5", 10},
    {40, 0.0f, 0.0f, "D1 B5", 30},
    {41, 0.0f, 0.0f, "D2 P4", 10},
    {42, -1.0f, 0.0f, "U4 D2", 5},
    {43, 0.0f, 0.0f, "P10", 5},
    {44, -1.0f, 0.0f, "P10 B5", 30},
    {45, 0.0f, 0.0f, "B40", 40},
    {46, 0.0f, 0.0f, "D2 T5", 10},
    {47, 0.0f, 0.0f, "D3 B10", 40},
    {48, 0.0f, 0.0f, "G100", 15},
    {49, 0.0f, 0.0f, "G50 U5", 15},
    {50, 0.0f, 0.0f, "G20 U3 T3 P3", 15},
};

} // namespace

TEST_F(LevelScriptTest, EveryLevelCreatesItsEnemiesAndSurvivorsAndMovesTheShip)
{
    int allSurvivors = 0;
    for (const LevelCase& c : LEVELS)
        allSurvivors += c.survivors;
    ASSERT_EQ(allSurvivors, 446) << "the expected table itself";
    ASSERT_EQ(sizeof LEVELS / sizeof LEVELS[0], 50u);

    for (const LevelCase& c : LEVELS) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ship()->pos = at(0.33f, 0.44f);
        spawner.spawnLevel(c.level);

        EXPECT_EQ(enemyRuns(enemies), c.enemies);
        EXPECT_EQ(pickups.count, c.survivors);
        for (Pickup* p : pickupsOf(pickups))
            EXPECT_EQ(p->type, PICKUP_SURVIVOR);
        EXPECT_EQ(ship()->pos, at(c.startX, c.startY));
        for (Enemy* e : enemiesOf(enemies))
            EXPECT_EQ(e->vel, Vec2());
        for (Pickup* p : pickupsOf(pickups))
            EXPECT_EQ(p->dir, Vec2());
        // No level is complete the moment it starts.
        EXPECT_GT(world.countLiveEnemies(), 0);
    }
}

TEST_F(LevelScriptTest, SingleEnemiesStandExactlyOnTheirPoints)
{
    struct Case {
        int level;
        int32_t type;
        std::vector<Vec2> points;
    };
    const Case cases[] = {
        {17, ENEMY_TANK, {at(-1.0f, 0.8f), at(1.0f, 0.8f), at(-0.5f, 0.8f), at(0.5f, 0.8f), at(0.0f, 0.8f)}},
        {18, ENEMY_TANK, {at(-1.1f, 0.8f), at(-1.1f, -0.8f), at(-1.1f, 0.4f), at(-1.1f, -0.4f)}},
        {19, ENEMY_TANK, {at(-1.1f, 0.9f), at(1.1f, 0.9f), at(1.1f, -0.9f), at(-1.1f, -0.9f)}},
        {21, ENEMY_TANK, {at(1.1f, 0.8f), at(1.1f, -0.8f), at(1.1f, 0.4f), at(1.1f, -0.4f)}},
        {31, ENEMY_TURRET, {at(0.5f, -0.4f), at(0.5f, 0.4f)}},
        {32, ENEMY_TURRET, {at(0.0f, 0.8f), at(0.9f, 0.5f)}},
        {33, ENEMY_TURRET, {at(-0.1f, 0.7f), at(0.8f, -0.6f), at(-0.6f, -0.8f)}},
        {42, ENEMY_TURRET, {at(0.6f, 0.9f), at(1.1f, 0.6f), at(0.75f, -0.2f), at(0.6f, -0.7f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        spawner.spawnLevel(c.level);
        std::vector<Enemy*> list = enemiesOf(enemies);
        ASSERT_GE(list.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(list[i]->type, c.type);
            EXPECT_EQ(list[i]->pos, c.points[i]) << "single " << i;
        }
    }
}

namespace {

// One group as the script describes it, for replaying its random numbers.
struct GroupStep {
    bool survivors;
    int32_t type;
    int count;
    Vec2 avoid;
    float x0, y0, w, h;
    int constructorDraws; // rand() calls each new object's constructor makes
};

GroupStep arenaGroup(int32_t type, int count, Vec2 avoid, int constructorDraws)
{
    return {false, type, count, avoid, -1.22f, -0.95f, 2.44f, 1.9f, constructorDraws};
}

GroupStep arenaSurvivors(int count, Vec2 avoid)
{
    return {true, PICKUP_SURVIVOR, count, avoid, -1.22f, -0.95f, 2.44f, 1.9f, 0};
}

struct ReplayedPositions {
    std::vector<Vec2> enemies;
    std::vector<Vec2> survivors;
    int rejected = 0;
};

// Places the groups again from the same seed: first the draws of the
// level's single enemies' constructors, then per member a y draw and an x
// draw (again while too close to the avoid point) and the new object's own
// draws.
ReplayedPositions replay(unsigned seed, int leadingDraws, const std::vector<GroupStep>& steps)
{
    ReplayedPositions out;
    srand(seed);
    for (int d = 0; d < leadingDraws; ++d)
        rand();
    for (const GroupStep& s : steps) {
        float minDistance = s.survivors ? 0.5f : 0.4f;
        for (int i = 0; i < s.count; ++i) {
            Vec2 p;
            for (;;) {
                int ry = rand() % 1000;
                int rx = rand() % 1000;
                // Worked out wide from the float step 0.001, stored as a float.
                p.x = static_cast<float>(static_cast<double>(rx) * s.w * static_cast<double>(0.001f) + s.x0);
                p.y = static_cast<float>(static_cast<double>(ry) * s.h * static_cast<double>(0.001f) + s.y0);
                if (p.distanceTo(s.avoid) >= minDistance)
                    break;
                ++out.rejected;
            }
            (s.survivors ? out.survivors : out.enemies).push_back(p);
            for (int d = 0; d < s.constructorDraws; ++d)
                rand();
        }
    }
    return out;
}

} // namespace

TEST_F(LevelScriptTest, GroupsTakeYThenXDrawsAndLeaveConstructorDrawsBetweenMembers)
{
    const Vec2 centre;
    struct Case {
        int level;
        int singlesDraws; // the single enemies' constructors; their placing draws nothing
        std::vector<GroupStep> groups;
    };
    const Case cases[] = {
        // Grunts draw their step timer; none is ever too close to the ship.
        {1, 0, {{false, ENEMY_GRUNT, 20, at(-1.0f, 0.0f), 0.0f, -0.5f, 1.2f, 1.0f, 1}}},
        // Brains draw nothing; survivors keep 0.5 away.
        {10, 0, {arenaGroup(ENEMY_BRAIN, 2, centre, 0), arenaSurvivors(20, centre)}},
        // Four single Tanks, which draw nothing, then survivors clear of the centre.
        {19, 0, {arenaSurvivors(5, centre)}},
        // MineDroppers draw three numbers each, Mines none.
        {37, 0, {arenaGroup(ENEMY_MINE_DROPPER, 3, centre, 3), arenaGroup(ENEMY_MINE, 20, centre, 0),
              arenaSurvivors(5, centre)}},
        // Brains clear of (-1, 0) while the ship stands at (0, 0).
        {45, 0, {arenaGroup(ENEMY_BRAIN, 40, at(-1.0f, 0.0f), 0), arenaSurvivors(40, centre)}},
        // Turrets and Grunts draw one number each.
        {49, 0, {arenaGroup(ENEMY_GRUNT, 50, centre, 1), arenaGroup(ENEMY_TURRET, 5, centre, 1),
              arenaSurvivors(15, centre)}},
        // Two single Turrets draw one number each in their constructors, then
        // the Pinkies one each.
        {32, 2, {arenaGroup(ENEMY_PINKY, 4, at(-1.0f, 0.0f), 1), arenaSurvivors(5, at(-1.0f, 0.0f))}},
    };
    int rejectedOverAll = 0;
    for (const Case& c : cases) {
        for (unsigned seed : {7u, 12345u}) {
            SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(seed));
            ReplayedPositions expected = replay(seed, c.singlesDraws, c.groups);
            int afterReplay = rand();

            srand(seed);
            spawner.spawnLevel(c.level);
            EXPECT_EQ(rand(), afterReplay) << "the level takes exactly the replayed draws";
            rejectedOverAll += expected.rejected;

            std::vector<Enemy*> list = enemiesOf(enemies);
            ASSERT_GE(list.size(), expected.enemies.size());
            size_t singles = list.size() - expected.enemies.size();
            for (size_t i = 0; i < expected.enemies.size(); ++i)
                EXPECT_EQ(list[singles + i]->pos, expected.enemies[i]) << "enemy " << i;
            std::vector<Pickup*> people = pickupsOf(pickups);
            ASSERT_EQ(people.size(), expected.survivors.size());
            for (size_t i = 0; i < people.size(); ++i)
                EXPECT_EQ(people[i]->pos, expected.survivors[i]) << "survivor " << i;
        }
    }
    EXPECT_GT(rejectedOverAll, 0) << "some candidate was too close and drawn again";

    // The Grunt's own draw sits between its position draws and the next
    // Grunt's: draws 3, 6, 9, ... give the step timers.
    srand(99);
    std::vector<float> timers;
    for (int i = 0; i < 20; ++i) {
        rand();
        rand();
        timers.push_back(static_cast<float>(rand() % 10));
    }
    srand(99);
    spawner.spawnLevel(1);
    std::vector<Enemy*> grunts = enemiesOf(enemies);
    ASSERT_EQ(grunts.size(), 20u);
    for (size_t i = 0; i < grunts.size(); ++i)
        EXPECT_EQ(static_cast<Grunt*>(grunts[i])->stepTimer, timers[i]) << "grunt " << i;
}

TEST_F(LevelScriptTest, GroupMembersKeepClearOfTheirAvoidPointAndInsideTheirRectangle)
{
    // One group of a level: its members are the list entries first to
    // first + count - 1 of the enemy list or of the survivor list.
    struct Case {
        int level;
        bool survivors;
        int32_t type; // for enemies
        int first, count;
        Vec2 avoid;
        float minDistance;
        float x0, y0, w, h;
    };
    const Vec2 centre;
    const Vec2 left = at(-1.0f, 0.0f);
    const float AX = -1.22f, AY = -0.95f, AW = 2.44f, AH = 1.9f; // the arena
    const Case cases[] = {
        {1, false, ENEMY_GRUNT, 0, 20, left, 0.4f, 0.0f, -0.5f, 1.2f, 1.0f},
        {4, false, ENEMY_GRUNT, 0, 15, centre, 0.4f, 0.5f, -0.5f, 0.7f, 1.0f},
        {4, false, ENEMY_GRUNT, 15, 15, centre, 0.4f, -1.2f, -0.5f, 0.7f, 1.0f},
        {7, false, ENEMY_GRUNT, 0, 20, left, 0.4f, 0.0f, -0.5f, 1.2f, 1.0f},
        {7, true, 0, 0, 5, left, 0.5f, 0.5f, -0.5f, 0.7f, 1.0f},
        {8, false, ENEMY_GRUNT, 0, 20, left, 0.4f, -0.5f, -0.9f, 1.0f, 1.8f},
        {8, true, 0, 0, 5, left, 0.5f, 0.5f, -0.5f, 0.7f, 1.0f},
        {13, false, ENEMY_GRUNT, 0, 30, left, 0.4f, 0.5f, -0.9f, 0.7f, 1.8f},
        {13, false, ENEMY_MINE, 30, 15, left, 0.4f, -0.2f, -0.9f, 0.4f, 1.8f},
        {13, true, 0, 0, 5, left, 0.5f, 0.5f, -0.9f, 0.7f, 1.8f},
        {17, true, 0, 0, 5, centre, 0.5f, AX, AY, AW, AH},
        {18, false, ENEMY_GRUNT, 4, 20, at(1.0f, 0.0f), 0.4f, -0.5f, -0.9f, 0.5f, 1.8f},
        {18, true, 0, 0, 5, centre, 0.5f, AX, AY, AW, AH},
        {21, false, ENEMY_MINE, 4, 20, centre, 0.4f, -0.8f, -0.9f, 0.4f, 1.8f},
        {21, false, ENEMY_BRAIN, 24, 2, centre, 0.4f, -0.8f, -0.9f, 0.4f, 1.8f},
        {21, true, 0, 0, 5, centre, 0.5f, -1.2f, -0.9f, 0.4f, 1.8f},
        {45, false, ENEMY_BRAIN, 0, 40, left, 0.4f, AX, AY, AW, AH},
        {45, true, 0, 0, 40, centre, 0.5f, AX, AY, AW, AH},
        {48, false, ENEMY_GRUNT, 0, 100, centre, 0.4f, AX, AY, AW, AH},
        {48, true, 0, 0, 15, centre, 0.5f, AX, AY, AW, AH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.survivors ? " survivors" : " enemies") + " from " +
                     std::to_string(c.first));
        // The members of all seeds together reach across most of the
        // rectangle, so a group squeezed into part of it shows too.
        float xLow = c.x0 + c.w, xHigh = c.x0, yLow = c.y0 + c.h, yHigh = c.y0;
        for (unsigned seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            srand(seed);
            spawner.spawnLevel(c.level);
            std::vector<Vec2> members;
            if (c.survivors) {
                for (Pickup* p : pickupsOf(pickups))
                    members.push_back(p->pos);
            } else {
                std::vector<Enemy*> list = enemiesOf(enemies);
                ASSERT_GE(list.size(), static_cast<size_t>(c.first + c.count));
                for (int i = c.first; i < c.first + c.count; ++i) {
                    EXPECT_EQ(list[i]->type, c.type) << "enemy " << i;
                    members.push_back(list[i]->pos);
                }
            }
            ASSERT_EQ(members.size(), static_cast<size_t>(c.count));
            for (const Vec2& p : members) {
                EXPECT_GE(p.distanceTo(c.avoid), c.minDistance) << p.x << ", " << p.y;
                // The far edges are never reached.
                EXPECT_GE(p.x, c.x0) << p.x;
                EXPECT_LT(p.x, c.x0 + c.w) << p.x;
                EXPECT_GE(p.y, c.y0) << p.y;
                EXPECT_LT(p.y, c.y0 + c.h) << p.y;
                xLow = std::min(xLow, p.x);
                xHigh = std::max(xHigh, p.x);
                yLow = std::min(yLow, p.y);
                yHigh = std::max(yHigh, p.y);
            }
        }
        EXPECT_GT(xHigh - xLow, 0.75f * c.w);
        EXPECT_GT(yHigh - yLow, 0.75f * c.h);
    }

    // On level 45 the Brains keep clear of (-1, 0), not of the ship at the
    // centre, so some land right next to it.
    srand(3);
    spawner.spawnLevel(45);
    int nearShip = 0;
    for (Enemy* e : enemiesOf(enemies))
        if (e->pos.distanceTo(ship()->pos) < 0.4f)
            ++nearShip;
    EXPECT_GT(nearShip, 0);
}

TEST_F(LevelScriptTest, ADrawOf999AcrossTheArenaLandsExactlyOnTheFarPoint)
{
    // Under this seed the first two draws are 999 (y) and 999 (x).
    const unsigned FAR_SEED = 751906;
    srand(FAR_SEED);
    ASSERT_EQ(rand() % 1000, 999);
    ASSERT_EQ(rand() % 1000, 999);
    const Vec2 farPoint = at(1.2175602f, 0.9481001f);

    // Level 48's first Grunt, and a lone Mine and survivor over the arena.
    srand(FAR_SEED);
    spawner.spawnLevel(48);
    ASSERT_NE(enemies.head, nullptr);
    EXPECT_EQ(enemies.head->pos, farPoint) << enemies.head->pos.x << ", " << enemies.head->pos.y;

    spawner.spawnLevel(0);
    srand(FAR_SEED);
    spawner.spawnEnemyGroup(ENEMY_MINE, 1, Vec2(), -1.22f, -0.95f, 2.44f, 1.9f);
    srand(FAR_SEED);
    spawner.spawnPickupGroup(PICKUP_SURVIVOR, 1, Vec2(), -1.22f, -0.95f, 2.44f, 1.9f);
    ASSERT_EQ(enemies.count, 1);
    ASSERT_EQ(pickups.count, 1);
    EXPECT_EQ(enemies.head->pos, farPoint);
    EXPECT_EQ(pickups.head->pos, farPoint);
}

TEST_F(LevelScriptTest, LevelStartClearsTheArenaWithoutEffectsAndKeepsTheCrafts)
{
    spawner.spawnLevel(12);
    squad.addCraft(at(-0.6f, -0.6f), CRAFT_ESCORT_DRONE);
    squad.addCraft(at(-0.7f, -0.7f), CRAFT_MISSILE_DRONE);

    PlayerShip* p = ship();
    p->lives = 2;
    p->score = 4200;
    p->displayedScore = 4100;
    p->bonusMultiplier = 3;
    p->weaponLevel = 2;
    p->state = SHIP_NORMAL;
    p->stateTimer = 12.5f;
    p->aim = at(0.3f, -0.2f);
    for (PlayerShip* c = squad.head; c; c = c->next) {
        c->projectiles.fire(PlayerShip::projectileRecord(ProjectileKind::Shot, 10.0f, c->pos, at(0.1f, 0.0f), 0.05f));
        c->projectiles.fire(PlayerShip::projectileRecord(ProjectileKind::Missile, 10.0f, c->pos, at(0.0f, 0.1f), 0.05f));
        c->projectiles.update(0.2f); // the missiles leave trail particles
    }
    particles.explode(100, 0.2f, 0.2f);
    texts.add(at(0.0f, 0.0f), at(0.0f, 0.01f), 0xffffff, "+%i", 100);
    ASSERT_GT(particles.count, 0);
    ASSERT_GT(enemies.count, 0);
    ASSERT_GT(pickups.count, 0);

    std::vector<int32_t> trails;
    for (PlayerShip* c = squad.head; c; c = c->next) {
        ASSERT_EQ(c->projectiles.count, 2);
        trails.push_back(c->projectiles.trail.count);
    }

    spawner.spawnLevel(17);

    // The old enemies and survivors are gone without explosions, bursts or
    // pop-ups: the world particles stay empty and no text is added.
    EXPECT_EQ(particles.count, 0);
    EXPECT_EQ(texts.count, 1);
    EXPECT_EQ(enemyRuns(enemies), "T5");
    EXPECT_EQ(pickups.count, 5);
    size_t i = 0;
    for (PlayerShip* c = squad.head; c; c = c->next, ++i) {
        EXPECT_EQ(c->projectiles.count, 0);
        EXPECT_EQ(c->projectiles.head, nullptr);
        EXPECT_EQ(c->projectiles.trail.count, trails[i]) << "trails fade out by themselves";
    }

    EXPECT_EQ(squad.count, 3);
    EXPECT_EQ(p->pos, at(0.0f, -0.8f));
    EXPECT_EQ(p->lives, 2);
    EXPECT_EQ(p->score, 4200);
    EXPECT_EQ(p->displayedScore, 4100);
    EXPECT_EQ(p->bonusMultiplier, 3);
    EXPECT_EQ(p->weaponLevel, 2);
    EXPECT_EQ(p->state, SHIP_NORMAL);
    EXPECT_EQ(p->stateTimer, 12.5f);
    EXPECT_EQ(p->aim, at(0.3f, -0.2f));
    EXPECT_EQ(p->next->pos, at(-0.6f, -0.6f));
    EXPECT_EQ(p->next->next->pos, at(-0.7f, -0.7f));
}

TEST_F(LevelScriptTest, LevelsOutsideTheScriptOnlyClear)
{
    for (int level : {0, 51, -1, 1000}) {
        SCOPED_TRACE("level " + std::to_string(level));
        spawner.spawnLevel(23);
        particles.explode(100, 0.0f, 0.0f);
        ship()->pos = at(0.25f, -0.35f);
        unsigned probe = static_cast<unsigned>(level + 5000);
        srand(probe);
        int firstDraw = rand();

        srand(probe);
        spawner.spawnLevel(level);
        EXPECT_EQ(rand(), firstDraw) << "nothing is drawn";
        EXPECT_EQ(enemies.count, 0);
        EXPECT_EQ(enemies.head, nullptr);
        EXPECT_EQ(pickups.count, 0);
        EXPECT_EQ(particles.count, 0);
        EXPECT_EQ(ship()->pos, at(0.25f, -0.35f));
    }
}

TEST_F(LevelScriptTest, SpawnCurrentLevelRunsTheStoredLevel)
{
    EXPECT_EQ(spawner.world, &world);
    EXPECT_EQ(spawner.level, 1);
    spawner.spawnCurrentLevel();
    EXPECT_EQ(enemyRuns(enemies), "G20");
    EXPECT_EQ(ship()->pos, at(-1.0f, 0.0f));

    spawner.level = 17;
    spawner.spawnCurrentLevel();
    EXPECT_EQ(enemyRuns(enemies), "T5");
    EXPECT_EQ(ship()->pos, at(0.0f, -0.8f));
    EXPECT_EQ(spawner.level, 17);
}

TEST_F(LevelScriptTest, GroupsThatCannotBePlacedCreateNothingAndDrawNothing)
{
    struct Case {
        const char* what;
        bool survivors;
        int count;
        float x0, y0, w, h;
    };
    const Case cases[] = {
        {"no members", false, 0, -1.22f, -0.95f, 2.44f, 1.9f},
        {"a negative count", true, -4, -1.22f, -0.95f, 2.44f, 1.9f},
        {"a box wholly within 0.4 of the avoid point", false, 5, -0.2f, -0.2f, 0.4f, 0.4f},
        {"a box wholly within 0.5 of the avoid point", true, 5, -0.3f, -0.3f, 0.6f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        srand(31);
        int firstDraw = rand();
        srand(31);
        if (c.survivors)
            spawner.spawnPickupGroup(PICKUP_SURVIVOR, c.count, Vec2(), c.x0, c.y0, c.w, c.h);
        else
            spawner.spawnEnemyGroup(ENEMY_GRUNT, c.count, Vec2(), c.x0, c.y0, c.w, c.h);
        EXPECT_EQ(rand(), firstDraw);
        EXPECT_EQ(enemies.count, 0);
        EXPECT_EQ(pickups.count, 0);
    }

    // A box whose only acceptable points lie in its far corner still fills.
    srand(5);
    spawner.spawnEnemyGroup(ENEMY_MINE, 3, Vec2(), 0.0f, 0.0f, 0.3f, 0.3f);
    ASSERT_EQ(enemies.count, 3);
    for (Enemy* e : enemiesOf(enemies))
        EXPECT_GE(e->pos.distanceTo(Vec2()), 0.4f);
}
