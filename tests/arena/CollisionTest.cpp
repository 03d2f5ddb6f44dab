// The four collision passes, alone and in the order the game runs them.

#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "arena/Collisions.h"
#include "arena/Pickup.h"

#include <memory>
#include <ostream>

namespace {

using arenatest::at;

// The arena's managers on the generated game data.
class CollisionTest : public arenatest::ArenaManagersTest {
protected:
    // Appends a craft through the squad and then forces its state, so a test can start with an
    // invulnerable, dying or holding craft without driving the craft's own logic there. The return
    // is the squad's tail, which the callers here take to be the craft just added.
    PlayerShip* addCraft(Vec2 pos, int32_t kind = CRAFT_PLAYER_SHIP, int32_t state = SHIP_NORMAL)
    {
        squad->addCraft(pos, kind);
        squad->tail->state = state;
        return squad->tail;
    }

    // Spawns a survivor at rest and hands back the manager's tail. Below, a survivor's life of 10
    // means untouched and 0 means taken by a Brain.
    Pickup* addSurvivor(Vec2 pos)
    {
        pickups->spawn(PICKUP_SURVIVOR, pos, Vec2());
        return pickups->tail;
    }

    // One frame's passes, in the game's order.
    void allPasses()
    {
        // The order matters. Shots resolve before bodies, so an enemy shot dead this frame still
        // rams the ship. Rescue runs before the Brain pass, so one survivor can be both scored and
        // turned into a Zombie in the same frame.
        collisions.shotsVsEnemies(enemies.get(), squad.get());
        collisions.shipsVsPickups(squad.get(), pickups.get());
        collisions.brainsVsPickups(enemies.get(), pickups.get());
        collisions.shipsVsEnemies(squad.get(), enemies.get());
    }

    // The passes under test; each call is given the managers it works on.
    Collisions collisions;
};

// One projectile kind against one enemy type, whether the hit should land, and the suffix gtest
// puts on the test name.
struct ShotCase {
    ProjectileKind kind;
    int32_t enemyType;
    bool hits;
    const char* name;
};

// Lets gtest print the case by its name in failure messages rather than as raw bytes.
void PrintTo(const ShotCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShotVsEnemy : public CollisionTest, public testing::WithParamInterface<ShotCase> {};

TEST_P(ShotVsEnemy, AHitDamagesRecordsTheCraftAndSpendsTheProjectile)
{
    // The firing craft sits far from the enemy, so only its projectile can touch. The 40-damage
    // projectile at (0.31, 0.21) overlaps an enemy at (0.3, 0.2).
    PlayerShip* ship = addCraft(at(-0.8f, -0.8f));
    Enemy* e = addEnemy(GetParam().enemyType, at(0.3f, 0.2f));
    float health = e->health;
    Shot* b = fire(ship, GetParam().kind, at(0.31f, 0.21f), 40.0f);

    collisions.shotsVsEnemies(enemies.get(), squad.get());
    if (GetParam().hits) {
        // A hit takes exactly the damage off and sets the flash to damage times 0.01, 0.4 here. It
        // also names the owning craft as last hitter and spends the projectile by zeroing its
        // life.
        EXPECT_EQ(e->health, health - 40.0f);
        EXPECT_EQ(e->flashTimer, 40.0f * 0.01f);
        EXPECT_EQ(e->lastHitter, ship);
        EXPECT_EQ(b->life, 0.0f);
    } else {
        EXPECT_EQ(e->health, health);
        EXPECT_EQ(e->lastHitter, nullptr);
        // A miss leaves the projectile at its starting life of 30.
        EXPECT_EQ(b->life, 30.0f);
    }
}

// Missiles fly through every enemy projectile; plain shots destroy only
// EnemyBullets.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShotVsEnemy,
    testing::Values(ShotCase{ProjectileKind::Shot, ENEMY_GRUNT, true, "ShotGrunt"},
                    ShotCase{ProjectileKind::Missile, ENEMY_GRUNT, true, "MissileGrunt"},
                    ShotCase{ProjectileKind::Missile, ENEMY_MINE, true, "MissileMine"},
                    ShotCase{ProjectileKind::Shot, ENEMY_TANK_WRECK, true, "ShotWreck"},
                    ShotCase{ProjectileKind::Shot, ENEMY_BULLET, true, "ShotEnemyBullet"},
                    ShotCase{ProjectileKind::Missile, ENEMY_BULLET, false, "MissileEnemyBullet"},
                    ShotCase{ProjectileKind::Shot, ENEMY_SHRAPNEL, false, "ShotShrapnel"},
                    ShotCase{ProjectileKind::Missile, ENEMY_SHRAPNEL, false, "MissileShrapnel"},
                    ShotCase{ProjectileKind::Shot, ENEMY_HOMING_BULLET, false, "ShotHomingBullet"},
                    ShotCase{ProjectileKind::Missile, ENEMY_HOMING_BULLET, false, "MissileHomingBullet"}),
    [](const testing::TestParamInfo<ShotCase>& info) { return info.param.name; });

TEST_F(CollisionTest, EachProjectileHitsOneEnemyAndEveryProjectileThatReachesOneHits)
{
    PlayerShip* ship = addCraft(at(-0.8f, -0.8f));
    squad->addCraft(at(0.8f, -0.8f), CRAFT_SHOT_DRONE);
    PlayerShip* drone = squad->tail;

    // Two Grunts on one spot: the ship's first shot kills the first Grunt,
    // its second shot still hits that dead Grunt; the drone's shot as well.
    Enemy* first = addEnemy(ENEMY_GRUNT, at(0.0f, 0.0f));
    Enemy* second = addEnemy(ENEMY_GRUNT, at(0.0f, 0.0f));
    // With no damage given, each projectile here deals 100, as the expected health below shows.
    Shot* a = fire(ship, ProjectileKind::Shot, at(0.0f, 0.0f));
    Shot* b = fire(ship, ProjectileKind::Shot, at(0.01f, 0.0f));
    Shot* c = fire(drone, ProjectileKind::Missile, at(0.0f, 0.01f));
    // A spent projectile hits nothing.
    Shot* spent = fire(ship, ProjectileKind::Shot, at(0.0f, 0.0f));
    spent->life = 0.0f;

    collisions.shotsVsEnemies(enemies.get(), squad.get());
    // Each live projectile lands on the first overlapping enemy in list order, even when that
    // enemy is already dead. Three hits of 100 take the first Grunt to -200 and leave the second
    // untouched. The drone comes after the ship in the squad, so its missile is the last hitter.
    EXPECT_EQ(first->health, 100.0f - 100.0f - 100.0f - 100.0f);
    EXPECT_EQ(second->health, 100.0f);
    EXPECT_EQ(first->lastHitter, drone);
    EXPECT_EQ(second->lastHitter, nullptr);
    EXPECT_EQ(a->life, 0.0f);
    EXPECT_EQ(b->life, 0.0f);
    EXPECT_EQ(c->life, 0.0f);
    // The spent projectile stays at 0 and adds no fourth hit.
    EXPECT_EQ(spent->life, 0.0f);

    // The spent projectiles stay until their manager's next update.
    EXPECT_EQ(ship->projectiles.count, 3);
    // The ship owns three projectiles here (a, b and the spent one), all with life 0, so one
    // update of its manager removes them all.
    ship->projectiles.update(0.2f);
    EXPECT_EQ(ship->projectiles.count, 0);
}

TEST_F(CollisionTest, CraftsCollectSurvivorsWithTheirFullBoxAndTheFirstToucherScores)
{
    PlayerShip* ship = addCraft(at(0.0f, 0.0f));
    squad->addCraft(at(0.02f, 0.0f), CRAFT_MISSILE_DRONE);
    PlayerShip* drone = squad->tail;
    // Boxes that only touch count: the full 0.07 box reaches here.
    Pickup* touching = addSurvivor(at(0.0f, (0.1f + ship->w) / 2.0f));
    Pickup* apart = addSurvivor(at(-0.5f, 0.5f));

    // The touching survivor is placed so that its box and the ship's full box meet edge to edge;
    // the half box used against enemies would not reach it.
    collisions.shipsVsPickups(squad.get(), pickups.get());
    EXPECT_EQ(touching->state, SURVIVOR_COLLECTED);
    EXPECT_EQ(touching->life, 10.0f);
    // The drone 0.02 away touches the same survivor, but only the first craft in the squad to
    // touch it scores. A collected survivor keeps its life of 10.
    EXPECT_EQ(ship->score, 1000);
    EXPECT_EQ(drone->score, 0);
    EXPECT_EQ(apart->state, SURVIVOR_WALK);
    EXPECT_EQ(apart->life, 10.0f);

    // A drone alone collects into its own score; a dying ship still collects.
    drone->pos = at(-0.5f, 0.5f);
    ship->pos = at(0.7f, 0.7f);
    // Dying does not stop collection. The ship's second rescue adds 2000, taking it from 1000 to
    // 3000, while the drone's first adds 1000.
    ship->state = SHIP_DYING;
    Pickup* third = addSurvivor(at(0.7f, 0.7f));
    collisions.shipsVsPickups(squad.get(), pickups.get());
    EXPECT_EQ(drone->score, 1000);
    EXPECT_EQ(ship->score, 3000);
    EXPECT_EQ(third->state, SURVIVOR_COLLECTED);
}

TEST_F(CollisionTest, ABrainTurnsALiveSurvivorIntoAZombieThroughTheEnemyManager)
{
    addCraft(at(-0.9f, -0.9f));
    addEnemy(ENEMY_GRUNT, at(0.5f, 0.5f));   // a Grunt is no Brain
    addEnemy(ENEMY_BRAIN, at(0.0f, 0.0f));
    addEnemy(ENEMY_BRAIN, at(0.01f, 0.0f));  // touches it too, but it is gone
    Pickup* taken = addSurvivor(at(0.0f, 0.08f));
    Pickup* byGrunt = addSurvivor(at(0.5f, 0.5f));
    Pickup* dead = addSurvivor(at(0.02f, 0.0f));
    dead->life = 0.0f;

    // The survivor with life 0 is skipped, and the second Brain finds its survivor already taken.
    collisions.brainsVsPickups(enemies.get(), pickups.get());
    EXPECT_EQ(taken->life, 0.0f);
    EXPECT_EQ(byGrunt->life, 10.0f);
    // Four enemies means the Grunt, both Brains and a single Zombie. The Zombie is appended at
    // once, at the survivor's place and at rest.
    ASSERT_EQ(enemies->count, 4);
    Enemy* zombie = enemies->tail;
    EXPECT_EQ(zombie->type, ENEMY_ZOMBIE);
    EXPECT_EQ(zombie->pos, at(0.0f, 0.08f));
    EXPECT_EQ(zombie->vel, Vec2());
    EXPECT_EQ(zombie->prev->type, ENEMY_BRAIN);

    // The survivor goes, with its burst, in the next survivor update.
    pickups->updateAll(0.2f);
    // Both survivors with life 0 are removed in this update, leaving the one beside the Grunt at
    // the head; the removal spawns 20 particles and no floating text.
    EXPECT_EQ(pickups->count, 1);
    EXPECT_EQ(pickups->head, byGrunt);
    EXPECT_EQ(particles->count, 20);
    EXPECT_EQ(texts->count, 0);
}

TEST_F(CollisionTest, ASurvivorRescuedAndReachedByABrainInOneFrameScoresAndStillBecomesAZombie)
{
    // The ship is invulnerable, which does not stop it collecting.
    PlayerShip* ship = addCraft(at(0.0f, 0.0f), CRAFT_PLAYER_SHIP, SHIP_INVULNERABLE);
    addEnemy(ENEMY_BRAIN, at(0.0f, 0.1f));
    Pickup* s = addSurvivor(at(0.0f, 0.05f));

    // Rescue runs first, so the ship scores and the survivor is marked collected. The Brain pass
    // then still zeroes the survivor's life and adds a Zombie.
    allPasses();
    EXPECT_EQ(ship->score, 1000);
    EXPECT_EQ(s->state, SURVIVOR_COLLECTED);
    EXPECT_EQ(s->life, 0.0f);
    EXPECT_EQ(enemies->tail->type, ENEMY_ZOMBIE);
    // Removing the collected survivor adds no second score.
    pickups->updateAll(0.2f);
    EXPECT_EQ(pickups->count, 0);
    EXPECT_EQ(ship->score, 1000);
}

// A craft kind and state, where a Grunt is put relative to the craft at the origin, and whether
// the craft should be hit.
struct BodyCase {
    int32_t kind;
    int32_t state;
    Vec2 enemyAt;       // the enemy is a Grunt, 0.07 across
    bool hit;
    const char* name;
};

void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class CraftVsEnemy : public CollisionTest, public testing::WithParamInterface<BodyCase> {};

TEST_P(CraftVsEnemy, OnlyACraftInStateZeroIsHitWithHalfItsBox)
{
    const BodyCase& c = GetParam();
    PlayerShip* craft = addCraft(at(0.0f, 0.0f), c.kind, c.state);
    Enemy* grunt = addEnemy(ENEMY_GRUNT, c.enemyAt);
    int32_t lives = craft->lives;

    collisions.shipsVsEnemies(squad.get(), enemies.get());
    // A hit costs exactly one life and leaves the craft in SHIP_INVULNERABLE, drones included; a
    // miss leaves lives and state as they were set.
    EXPECT_EQ(craft->lives, c.hit ? lives - 1 : lives);
    EXPECT_EQ(craft->state, c.hit ? SHIP_INVULNERABLE : c.state);
    // A creature that rams a craft takes no damage.
    EXPECT_EQ(grunt->health, 100.0f);
}

// The half box of 0.035 meets a Grunt up to 0.0525 away; the full box would
// reach 0.07.
INSTANTIATE_TEST_SUITE_P(
    Crafts, CraftVsEnemy,
    testing::Values(BodyCase{CRAFT_PLAYER_SHIP, SHIP_NORMAL, at(0.05f, 0.0f), true, "ShipNormal"},
                    BodyCase{CRAFT_PLAYER_SHIP, SHIP_NORMAL, at(0.0f, -0.06f), false, "ShipOutsideHalfBoxBelow"},
                    BodyCase{CRAFT_PLAYER_SHIP, SHIP_NORMAL, at(-0.06f, 0.0f), false, "ShipOutsideHalfBoxBeside"},
                    BodyCase{CRAFT_PLAYER_SHIP, SHIP_INVULNERABLE, at(0.0f, 0.0f), false, "ShipInvulnerable"},
                    BodyCase{CRAFT_PLAYER_SHIP, SHIP_DYING, at(0.0f, 0.0f), false, "ShipDying"},
                    BodyCase{CRAFT_MISSILE_DRONE, 0, at(0.0f, 0.03f), true, "DroneFollowing"},
                    BodyCase{CRAFT_SHOT_DRONE, 2, at(0.0f, 0.0f), false, "DroneHolding"}),
    [](const testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

TEST_F(CollisionTest, ACraftLosesOneLifePerFrameAndOnlyTheFirstBulletThatCountsIsDestroyed)
{
    // Both bullets and the Grunt overlap the ship's half box, and the first bullet in list order
    // is the one that counts.
    PlayerShip* ship = addCraft(at(0.0f, 0.0f));
    Enemy* firstBullet = addEnemy(ENEMY_BULLET, at(0.01f, 0.0f));
    Enemy* secondBullet = addEnemy(ENEMY_BULLET, at(0.0f, 0.01f));
    Enemy* grunt = addEnemy(ENEMY_GRUNT, at(0.0f, 0.0f));

    collisions.shipsVsEnemies(squad.get(), enemies.get());
    // One life is lost, 3 to 2. The bullet that hit is destroyed by zeroing its health, and the
    // Grunt that also touched costs nothing more because the ship is now invulnerable.
    EXPECT_EQ(ship->lives, 2);
    EXPECT_EQ(ship->state, SHIP_INVULNERABLE);
    EXPECT_EQ(firstBullet->health, 0.0f);
    // The invulnerable ship does not stop the other bullet.
    EXPECT_EQ(secondBullet->health, 1.0f);
    EXPECT_EQ(grunt->health, 100.0f);

    // A second pass finds the ship invulnerable and changes nothing.
    collisions.shipsVsEnemies(squad.get(), enemies.get());
    EXPECT_EQ(ship->lives, 2);
    EXPECT_EQ(secondBullet->health, 1.0f);

    // The bullet is removed in the next enemy update.
    enemies->updateAll(0.2f);
    // The dead bullet leaves the list, so the second bullet becomes the head and the Grunt
    // remains.
    EXPECT_EQ(enemies->count, 2);
    EXPECT_EQ(enemies->head, secondBullet);
}

TEST_F(CollisionTest, AnEnemyShotDeadInThisFrameStillCostsTheShipALife)
{
    PlayerShip* ship = addCraft(at(0.0f, 0.0f));
    ship->lives = 1;
    Enemy* grunt = addEnemy(ENEMY_GRUNT, at(0.02f, 0.0f));
    // 100 damage kills the Grunt, which sits 0.02 away, inside the ship's half box.
    fire(ship, ProjectileKind::Shot, at(0.02f, 0.0f), 100.0f);

    allPasses();
    // Dead after the shot pass, the Grunt still rams in the body pass and takes the ship's last
    // life.
    EXPECT_EQ(grunt->health, 0.0f);
    EXPECT_EQ(grunt->lastHitter, ship);
    EXPECT_EQ(ship->lives, 0);
    EXPECT_EQ(ship->state, SHIP_INVULNERABLE);
}

} // namespace
