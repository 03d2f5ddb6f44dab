// The targeting pass and the level-complete count.

#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "arena/Pickup.h"
#include "arena/World.h"

#include <memory>
#include <ostream>
#include <vector>

namespace {

using arenatest::at;

// The world record over real managers on the generated game data.
class WorldTest : public arenatest::ArenaManagersTest {
protected:
    // Points the world at the fixture's managers so its passes see the crafts, enemies and pickups
    // each test adds; the base SetUp runs before the pointers are copied.
    void SetUp() override
    {
        arenatest::ArenaManagersTest::SetUp();
        world.particles = particles.get();
        world.squad = squad.get();
        world.enemies = enemies.get();
        world.pickups = pickups.get();
    }

    // Returns the squad's tail, which these tests treat as the craft just added, and keep to read
    // its position, aim and follow target after a pass.
    PlayerShip* addCraft(Vec2 pos, int32_t kind = CRAFT_PLAYER_SHIP)
    {
        squad->addCraft(pos, kind);
        return squad->tail;
    }

    World world;
};

TEST_F(WorldTest, EnemiesAimAtTheNearestPlayerShipAndNeverAtADrone)
{
    // Distances between the at() arguments: the Grunt is 0.1 from the drone, about 0.85 from the
    // second ship and 1.1 from the first; the Bullet is 0.1 from the second ship; the Mine is 0.1
    // from the first ship; the Brain is about 0.64 from the second ship and 0.91 from the first.
    PlayerShip* ship = addCraft(at(-0.5f, 0.0f));
    addCraft(at(0.5f, 0.0f), CRAFT_MISSILE_DRONE);
    PlayerShip* second = addCraft(at(0.0f, 0.6f));
    std::vector<Enemy*> all = {addEnemy(ENEMY_GRUNT, at(0.6f, 0.0f)), addEnemy(ENEMY_BULLET, at(0.0f, 0.5f)),
                               addEnemy(ENEMY_MINE, at(-0.4f, 0.0f)), addEnemy(ENEMY_BRAIN, at(0.4f, 0.1f))};
    ship->state = SHIP_DYING; // a dying ship is still the target

    // Bullets and Mines get targets here too, all by the same nearest-ship rule.
    world.aimEnemies();
    // The drone beside the Grunt is ignored; the nearer ship wins.
    EXPECT_EQ(all[0]->target, second->pos);
    EXPECT_EQ(all[1]->target, second->pos);
    EXPECT_EQ(all[2]->target, ship->pos);
    // With no survivors Brains chase the ship like everything else.
    EXPECT_EQ(all[3]->target, second->pos);
}

TEST_F(WorldTest, OfEquallyNearShipsTheFirstInTheSquadWins)
{
    PlayerShip* ship = addCraft(at(-0.5f, 0.0f));
    addCraft(at(0.5f, 0.0f));
    // The Grunt is sqrt(0.25 + 0.09), about 0.58, from both ships, so only squad order can decide,
    // and the earlier ship is expected.
    Enemy* e = addEnemy(ENEMY_GRUNT, at(0.0f, 0.3f));
    world.aimEnemies();
    EXPECT_EQ(e->target, ship->pos);
}

TEST_F(WorldTest, BrainsHeadForTheNearestSurvivorAndTheEarliestOfEquals)
{
    PlayerShip* ship = addCraft(at(0.0f, 0.0f));
    // The Grunt shares the first Brain's spot but targets the ship about 0.71 away rather than the
    // survivor 0.3 away, so only Brains look at survivors.
    Enemy* grunt = addEnemy(ENEMY_GRUNT, at(0.5f, 0.5f));
    Enemy* brain = addEnemy(ENEMY_BRAIN, at(0.5f, 0.5f));
    Enemy* other = addEnemy(ENEMY_BRAIN, at(-0.9f, -0.9f));
    pickups->spawn(PICKUP_SURVIVOR, at(0.5f, 0.8f), Vec2()); // 0.3 from the first Brain
    pickups->spawn(PICKUP_SURVIVOR, at(0.5f, 0.2f), Vec2()); // 0.3 as well, later
    pickups->spawn(PICKUP_SURVIVOR, at(-0.7f, -0.9f), Vec2());
    // A rescued survivor, fading, still draws Brains.
    pickups->tail->state = SURVIVOR_COLLECTED;

    // pickups->tail above is the third survivor, 0.2 from the second Brain.
    world.aimEnemies();
    EXPECT_EQ(grunt->target, ship->pos);
    // Both survivors are 0.3 from this Brain, so the one spawned first is expected.
    EXPECT_EQ(brain->target, at(0.5f, 0.8f));
    EXPECT_EQ(other->target, at(-0.7f, -0.9f));
}

TEST_F(WorldTest, MissilesHomeOnTheNearestCreatureOrNothing)
{
    PlayerShip* ship = addCraft(at(0.0f, -0.8f));
    PlayerShip* drone = addCraft(at(0.3f, -0.8f), CRAFT_MISSILE_DRONE);
    // The missile starts at the origin, the plain shot at (0.8, 0) and the drone's missile at
    // (-0.8, 0.5).
    Shot* missile = fire(ship, ProjectileKind::Missile, at(0.0f, 0.0f));
    Shot* shot = fire(ship, ProjectileKind::Shot, at(0.8f, 0.0f));
    Shot* droneMissile = fire(drone, ProjectileKind::Missile, at(-0.8f, 0.5f));

    // Only enemy projectiles: no target.
    addEnemy(ENEMY_BULLET, at(0.01f, 0.0f));
    addEnemy(ENEMY_HOMING_BULLET, at(0.8f, 0.01f));
    // A stale target is planted first, so the Vec2() below shows aimMissiles clears targets rather
    // than leaving old ones.
    missile->target = at(0.3f, 0.3f);
    world.aimMissiles();
    EXPECT_EQ(missile->target, Vec2());
    // Plain shots are aimed by the same pass, as the second half of the test shows.
    EXPECT_EQ(shot->target, Vec2());
    EXPECT_EQ(droneMissile->target, Vec2());

    // Mines and wrecks are creatures to home on.
    addEnemy(ENEMY_GRUNT, at(0.5f, 0.5f));
    addEnemy(ENEMY_MINE, at(0.1f, 0.1f));
    addEnemy(ENEMY_TANK_WRECK, at(0.8f, 0.2f));
    addEnemy(ENEMY_PINKY, at(-0.7f, 0.5f));
    world.aimMissiles();
    // The Mine is about 0.14 from the missile, nearer than the Grunt at about 0.71; the wreck is
    // 0.2 from the shot and the Pinky 0.1 from the drone's missile.
    EXPECT_EQ(missile->target, at(0.1f, 0.1f));
    EXPECT_EQ(shot->target, at(0.8f, 0.2f));
    EXPECT_EQ(droneMissile->target, at(-0.7f, 0.5f));
}

TEST_F(WorldTest, ACreatureOnTheOriginIsTakenButCountsAsNoTarget)
{
    PlayerShip* ship = addCraft(at(0.0f, -0.8f));
    Shot* missile = fire(ship, ProjectileKind::Missile, at(0.0f, 0.05f));
    addEnemy(ENEMY_GRUNT, at(0.0f, 0.0f));
    // The Grunt is only 0.05 away, but its position equals Vec2(), the value every other check
    // here reads as no target.
    world.aimMissiles();
    EXPECT_EQ(missile->target, Vec2());

    // The next creature replaces it, however far.
    addEnemy(ENEMY_GRUNT, at(0.9f, 0.9f));
    world.aimMissiles();
    // The second Grunt is about 1.24 from the missile.
    EXPECT_EQ(missile->target, at(0.9f, 0.9f));
}

TEST_F(WorldTest, DronesFaceTheCrosshairAndFollowTheCraftAddedBeforeThem)
{
    PlayerShip* ship = addCraft(at(0.0f, 0.0f));
    ship->aim = at(0.4f, 0.7f);
    PlayerShip* d1 = addCraft(at(0.1f, -0.1f), CRAFT_MISSILE_DRONE);
    PlayerShip* d2 = addCraft(at(0.2f, -0.2f), CRAFT_SHOT_DRONE);
    PlayerShip* d3 = addCraft(at(0.3f, -0.3f), CRAFT_ESCORT_DRONE);

    // Each drone follows the craft added just before it, so the chain runs ship, d1, d2, d3, and
    // all three drone kinds copy the ship's aim.
    world.updateDrones();
    EXPECT_EQ(d1->followTarget, ship->pos);
    EXPECT_EQ(d2->followTarget, d1->pos);
    EXPECT_EQ(d3->followTarget, d2->pos);
    for (PlayerShip* d : {d1, d2, d3})
        EXPECT_EQ(d->aim, at(0.4f, 0.7f));
    // The ship itself is left alone.
    EXPECT_EQ(ship->followTarget, Vec2());
    EXPECT_EQ(ship->aim, at(0.4f, 0.7f));
}

TEST_F(WorldTest, UpdateTargetsRunsAllThreeSteps)
{
    PlayerShip* ship = addCraft(at(-0.2f, 0.0f));
    ship->aim = at(0.5f, 0.5f);
    PlayerShip* drone = addCraft(at(0.2f, 0.0f), CRAFT_SHOT_DRONE);
    Enemy* grunt = addEnemy(ENEMY_GRUNT, at(0.6f, 0.0f));
    Shot* missile = fire(ship, ProjectileKind::Missile, at(0.0f, 0.3f));

    // One call must leave all three results; the missile at (0, 0.3) has the Grunt as its only
    // creature.
    world.updateTargets();
    EXPECT_EQ(grunt->target, ship->pos);
    EXPECT_EQ(missile->target, grunt->pos);
    EXPECT_EQ(drone->aim, ship->aim);
    EXPECT_EQ(drone->followTarget, ship->pos);
}

// One parameter row: the enemy types to spawn, the count countLiveEnemies should return, and a
// name used for printing and as the test name suffix.
struct CountCase {
    std::vector<int32_t> types;
    int32_t live;
    const char* name;
};

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

class LiveEnemyCount : public WorldTest, public testing::WithParamInterface<CountCase> {};

TEST_P(LiveEnemyCount, MinesWrecksAndBulletsDoNotKeepALevelOpen)
{
    addCraft(at(0.0f, -0.9f));
    // Enemies are spread 0.15 apart along y = 0.5 from x = -1, so the eight-entry row ends at x =
    // 0.05 and none overlap.
    float x = -1.0f;
    for (int32_t type : GetParam().types) {
        addEnemy(type, at(x, 0.5f));
        x += 0.15f;
    }
    EXPECT_EQ(world.countLiveEnemies(), GetParam().live);
}

// The name generator returns each case's name, so names must be unique and made only of letters,
// digits and underscores as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Arenas, LiveEnemyCount,
    testing::Values(CountCase{{}, 0, "Empty"},
                    CountCase{{ENEMY_MINE, ENEMY_TANK_WRECK, ENEMY_BULLET, ENEMY_SHRAPNEL, ENEMY_HOMING_BULLET}, 0,
                              "OnlyMinesWrecksAndBullets"},
                    CountCase{{ENEMY_MINE, ENEMY_GRUNT, ENEMY_BULLET}, 1, "OneGrunt"},
                    CountCase{{ENEMY_MINICOPTER, ENEMY_GRUNT, ENEMY_TANK, ENEMY_PINKY, ENEMY_ZOMBIE, ENEMY_BRAIN,
                               ENEMY_TURRET, ENEMY_MINE_DROPPER},
                              8, "EveryCreature"}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

} // namespace
