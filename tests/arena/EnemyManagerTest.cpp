/*
 * Checks the enemy manager against the real game data. Its factory turns each type id into the
 * matching class, with the manager's sheet, size, health, score and services, and appends the
 * enemy at the tail of a doubly linked list; spawn returns the new count. Sheet loading logs each
 * missing bitmap and carries on. In each update walk, an enemy at or below zero health is unlinked
 * along with its death effects, and spawns queued during the walk join behind everyone in queue
 * order, waiting for the next frame. clearAll empties both the list and the queue with no death
 * effects, and a long seeded run checks that the links stay sound.
 */
#include <gtest/gtest.h>

#include "EnemyTestSupport.h"

#include "arena/Brain.h"
#include "arena/EnemyBullets.h"
#include "arena/Grunt.h"
#include "arena/Mine.h"
#include "arena/MineDropper.h"
#include "arena/Pinky.h"
#include "arena/Tank.h"
#include "arena/TankWreck.h"
#include "arena/Turret.h"
#include "arena/Zombie.h"

#include <typeinfo>

using namespace enemytest;

namespace {

// ---- The factory -----------------------------------------------------------

struct FactoryCase {
    // The type id to spawn and the class, as typeid, that the factory must build for it.
    int32_t type;
    const std::type_info* cls;
    // A pointer to a manager member, applied to the live manager, so the test proves the enemy
    // points at that very sheet.
    SpriteSheet EnemyManager::*sheet;
    // Expected width, height, health and score, straight from the factory.
    float w, h;
    float health;
    int32_t score;
};

class FactoryTest : public RealDataTest, public testing::WithParamInterface<FactoryCase> {};

TEST_P(FactoryTest, MakesTheTypesClassWithItsValuesAndTheManagersServices)
{
    const FactoryCase& c = GetParam();
    // Hard is set on the manager so that a copied difficulty can be told apart from a default one.
    enemies->difficulty = DIFFICULTY_HARD;
    Enemy* e = spawn(c.type, at(0.3f, -0.4f), at(0.01f, 0.02f));
    ASSERT_NE(e, nullptr);
    // typeid on the dereferenced pointer gives the dynamic class, so the MiniCopter case expecting
    // plain Enemy means the factory builds the base class for it.
    EXPECT_EQ(typeid(*e), *c.cls);
    EXPECT_EQ(e->sheet, &((*enemies).*c.sheet));
    EXPECT_EQ(e->w, c.w);
    EXPECT_EQ(e->h, c.h);
    EXPECT_EQ(e->health, c.health);
    EXPECT_EQ(e->score, c.score);
    EXPECT_EQ(e->type, c.type);
    EXPECT_EQ(e->difficulty, DIFFICULTY_HARD);
    EXPECT_EQ(e->sounds, sounds.get());
    EXPECT_EQ(e->particles, particles.get());
    EXPECT_EQ(e->texts, texts.get());
    EXPECT_EQ(e->pos, at(0.3f, -0.4f));
    EXPECT_EQ(e->vel, at(0.01f, 0.02f));
    // A new enemy starts with no one to credit and no flash running.
    EXPECT_EQ(e->lastHitter, nullptr);
    EXPECT_EQ(e->flashTimer, 0.0f);
    // Every sheet of the generated data has its cells.
    EXPECT_NE(e->sheet->slots[0].texture, 0u);
}

// Each case is named after its type; the three bullet kinds share the bullet sheet and the wreck
// shares the tank sheet.
INSTANTIATE_TEST_SUITE_P(
    EveryType, FactoryTest,
    testing::Values(
        FactoryCase{ENEMY_MINICOPTER, &typeid(Enemy), &EnemyManager::miniCopterSheet, 0.1f, 0.1f, 110.0f, 0},
        FactoryCase{ENEMY_GRUNT, &typeid(Grunt), &EnemyManager::gruntSheet, 0.07f, 0.07f, 100.0f, 100},
        FactoryCase{ENEMY_TANK, &typeid(Tank), &EnemyManager::tankSheet, 0.1f, 0.1f, 500.0f, 300},
        FactoryCase{ENEMY_TANK_WRECK, &typeid(TankWreck), &EnemyManager::tankSheet, 0.1f, 0.1f, 500.0f, 100},
        FactoryCase{ENEMY_MINE, &typeid(Mine), &EnemyManager::mineSheet, 0.05f, 0.05f, 300.0f, 200},
        FactoryCase{ENEMY_PINKY, &typeid(Pinky), &EnemyManager::pinkySheet, 0.09f, 0.09f, 1200.0f, 500},
        FactoryCase{ENEMY_ZOMBIE, &typeid(Zombie), &EnemyManager::zombieSheet, 0.1f, 0.1f, 200.0f, 100},
        FactoryCase{ENEMY_BRAIN, &typeid(Brain), &EnemyManager::brainSheet, 0.09f, 0.09f, 100.0f, 200},
        FactoryCase{ENEMY_TURRET, &typeid(Turret), &EnemyManager::turretSheet, 0.1f, 0.1f, 1200.0f, 200},
        FactoryCase{ENEMY_MINE_DROPPER, &typeid(MineDropper), &EnemyManager::mineDropperSheet, 0.1f, 0.1f, 2000.0f,
                    500},
        FactoryCase{ENEMY_BULLET, &typeid(EnemyBullet), &EnemyManager::bulletSheet, 0.02f, 0.08f, 1.0f, 0},
        FactoryCase{ENEMY_SHRAPNEL, &typeid(Shrapnel), &EnemyManager::bulletSheet, 0.03f, 0.04f, 100.0f, 0},
        FactoryCase{ENEMY_HOMING_BULLET, &typeid(HomingBullet), &EnemyManager::bulletSheet, 0.04f, 0.04f, 10.0f,
                    0}),
    [](const testing::TestParamInfo<FactoryCase>& info) { return arenatest::enemyTypeName(info.param.type); });

TEST_F(RealDataTest, UnknownTypesMakeNothing)
{
    spawn(ENEMY_GRUNT, at(0.0f, 0.0f));
    // None of these ids has a factory case, so spawn adds nothing and still returns the count of
    // one left by the Grunt.
    for (int32_t type : {0, 6, 7, 13, 99, 103, -1}) {
        EXPECT_EQ(enemies->spawn(type, at(0.0f, 0.0f), Vec2()), 1) << "type " << type;
        expectConsistentList(*enemies);
    }
}

TEST_F(RealDataTest, SpawnAppendsAtTheTailAndReturnsTheCount)
{
    // spawn returns the count after appending, and the first enemy of an empty list is both head
    // and tail.
    EXPECT_EQ(enemies->spawn(ENEMY_GRUNT, at(0.0f, 0.0f), Vec2()), 1);
    Enemy* first = enemies->head;
    EXPECT_EQ(enemies->tail, first);
    EXPECT_EQ(first->prev, nullptr);
    EXPECT_EQ(first->next, nullptr);
    // A second spawn links in behind the first without moving the head.
    EXPECT_EQ(enemies->spawn(ENEMY_BRAIN, at(0.0f, 0.0f), Vec2()), 2);
    Enemy* second = enemies->tail;
    EXPECT_EQ(enemies->head, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(second->next, nullptr);
}

// Runs without a fixture so the manager is built in a directory the test makes itself.
TEST(EnemyManagerSheets, LoadsTheTenSheetsInOrderAndGoesOnWhenOneIsMissing)
{
    startTestDisplay();
    TempDir dir;
    std::string art = dir.makeDir("Art");
    writeStandInArt(art);
    // Two bitmaps are taken away so their sheets fail while the others load.
    std::remove((art + "/Grunt.bmp").c_str());
    std::remove((art + "/Turret.bmp").c_str());
    ScopedChdir cd(dir.path());
    ParticleSystem particles;
    FloatingTextList texts(nullptr);
    MessageLog boxes;
    {
        EnemyManager enemies(&particles, &texts, nullptr);
        // Each failure becomes one line in the message log, naming the path relative to the
        // working directory, and the sheets after a failed one still load.
        EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap: ./Art/Grunt.bmp",
                                                           "Error Loading Bitmap: ./Art/Turret.bmp"}));
        // A failed sheet keeps a zero texture in its first cell.
        EXPECT_EQ(enemies.gruntSheet.slots[0].texture, 0u);
        EXPECT_NE(enemies.brainSheet.slots[0].texture, 0u);
        EXPECT_NE(enemies.mineDropperSheet.slots[0].texture, 0u);

        // A Grunt of the empty sheet lives and draws without a picture.
        enemies.spawn(ENEMY_GRUNT, at(0.0f, 0.0f), Vec2());
        enemies.updateAll(0.2f);
        enemies.drawAll();
        EXPECT_EQ(enemies.count, 1);
    }

    // With no art at all every sheet reports, in the order they are loaded.
    TempDir empty;
    ScopedChdir inEmpty(empty.path());
    // A fresh log, made after the first manager is gone, holds only what the bare manager reports.
    MessageLog allBoxes;
    EnemyManager bare(&particles, &texts, nullptr);
    std::vector<std::string> expected;
    // The ten sheet names in load order, turned into the expected message lines.
    for (const char* name : {"MiniCopter", "eBullets", "Grunt", "Tank", "Mine", "Pinky", "Zombie", "Brain", "Turret",
                             "MineDropper"})
        expected.push_back(std::string("Error Loading Bitmap: ./Art/") + name + ".bmp");
    EXPECT_EQ(allBoxes.lines(), expected);
}

// ---- The update walk and removals -----------------------------------------

TEST_F(RealDataTest, AnEnemyLeftAtExactlyZeroHealthDiesInTheWalkAndOneAboveZeroLives)
{
    // Idle Grunts whose update leaves the health alone.
    Enemy* dying = spawn(ENEMY_GRUNT, at(0.0f, 0.0f));
    Enemy* living = spawn(ENEMY_GRUNT, at(0.2f, 0.0f));
    // Exactly zero is enough to die; the tiny positive health shows the cut is at zero, with no
    // margin.
    dying->health = 0.0f;
    living->health = 0.0001f;
    enemies->updateAll(0.2f);
    ASSERT_EQ(enemies->count, 1);
    EXPECT_EQ(enemies->head, living);
    // The one death left one floating text.
    EXPECT_EQ(texts->count, 1);
    expectConsistentList(*enemies);
}

TEST_F(RealDataTest, RemovingAnyOneOfThreeKeepsTheListWhole)
{
    // Head, middle and tail are each removed in turn, on a freshly cleared list every time.
    for (int victim = 0; victim < 3; ++victim) {
        SCOPED_TRACE("victim " + std::to_string(victim));
        enemies->clearAll();
        std::vector<Enemy*> all;
        for (int i = 0; i < 3; ++i)
            all.push_back(spawn(ENEMY_GRUNT, at(0.1f * i, 0.0f)));
        // Health below zero dies just as zero does.
        all[victim]->health = -5.0f;
        enemies->updateAll(0.2f);
        all.erase(all.begin() + victim);
        // The survivors keep their order.
        EXPECT_EQ(listOf(*enemies), all);
        expectConsistentList(*enemies);
    }

    enemies->clearAll();
    // Removing the only enemy leaves head, tail and count all empty.
    spawn(ENEMY_GRUNT, at(0.0f, 0.0f))->health = 0.0f;
    enemies->updateAll(0.2f);
    EXPECT_EQ(enemies->head, nullptr);
    EXPECT_EQ(enemies->tail, nullptr);
    EXPECT_EQ(enemies->count, 0);
}

TEST_F(RealDataTest, DamageDealtAfterTheWalkKillsInTheNextWalkAfterOneMoreUpdate)
{
    Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    copter->target = at(1.0f, 0.0f);
    enemies->updateAll(0.2f);
    // The position after the first walk; the 200 damage takes the copter's 110 health below zero
    // only once that walk has passed it.
    float x = copter->pos.x;
    copter->takeDamage(200.0f);
    int before = enemies->count;
    enemies->updateAll(0.2f);
    // It moved once more, then died where it ended.
    EXPECT_EQ(enemies->count, before - 1);
    // With the copter gone, the head is the first bullet of the volley it fired in the first walk.
    EXPECT_EQ(enemies->head->type, ENEMY_BULLET);
    // The copter moves 0.01 times the step 0.2, which is 0.002 along x toward its target, before
    // the walk finds it dead, and the death text sits there.
    EXPECT_FLOAT_EQ(texts->tail->pos.x, x + 0.002f);
}

TEST_F(RealDataTest, QueuedSpawnsJoinBehindEveryoneInQueueOrderAndWaitAFrame)
{
    // The copter fires on its first update, the mine is marked to die, and the Grunt idles.
    Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    copter->target = at(0.0f, 0.5f);
    Enemy* mine = spawn(ENEMY_MINE, at(0.5f, 0.0f));
    mine->target = at(0.5f, 0.5f);
    Enemy* grunt = spawn(ENEMY_GRUNT, at(-0.5f, 0.0f));
    mine->health = 0.0f;

    enemies->updateAll(0.2f);
    EXPECT_EQ(enemies->spawnQueue.count, 0);
    EXPECT_EQ(enemies->spawnQueue.head, nullptr);
    expectConsistentList(*enemies);

    // Copter and Grunt keep their places and the mine is gone; eight bullets follow at indices 2
    // to 9, then the shrapnel from index 10 on.
    std::vector<Enemy*> all = listOf(*enemies);
    ASSERT_GT(all.size(), 10u);
    EXPECT_EQ(all[0], copter);
    EXPECT_EQ(all[1], grunt);
    // The copter's volley, queued first, then the mine's ring from its death.
    for (size_t i = 2; i < 10; ++i) {
        EXPECT_EQ(all[i]->type, ENEMY_BULLET);
        EXPECT_EQ(all[i]->pos, copter->pos);
    }
    for (size_t i = 10; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->type, ENEMY_SHRAPNEL);
        EXPECT_EQ(all[i]->pos, at(0.5f, 0.0f));
        // Fragments take the manager's difficulty.
        EXPECT_EQ(all[i]->difficulty, enemies->difficulty);
    }
    // The newcomers were not updated in the frame that made them.
    EXPECT_EQ(all[2]->health, 1.0f);
    EXPECT_EQ(all[10]->health, 100.0f);

    // Their first update comes with the next frame.
    Vec2 fragmentVel = all[10]->vel;
    enemies->updateAll(0.2f);
    // One update moves the fragment by its velocity times 0.2 and wears its health down.
    EXPECT_FLOAT_EQ(all[10]->pos.x, 0.5f + fragmentVel.x * 0.2f);
    EXPECT_LT(all[10]->health, 100.0f);
}

TEST_F(RealDataTest, ADyingTankLeavesItsWreckBehindEveryEnemyOfTheFrame)
{
    enemies->difficulty = DIFFICULTY_NORMAL;
    // Tank first, Brain second: when the tank dies its wreck goes to the queue and so lands behind
    // the Brain.
    Enemy* tank = spawn(ENEMY_TANK, at(0.2f, 0.2f));
    tank->target = at(-0.5f, 0.0f);
    Enemy* brain = spawn(ENEMY_BRAIN, at(0.0f, 0.0f));
    brain->target = at(-0.5f, 0.0f);
    tank->health = 0.0f;
    enemies->updateAll(0.2f);
    std::vector<Enemy*> all = listOf(*enemies);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], brain);
    EXPECT_EQ(enemies->tail->type, ENEMY_TANK_WRECK);
    // The wreck takes the manager's Normal difficulty.
    EXPECT_EQ(enemies->tail->difficulty, DIFFICULTY_NORMAL);
}

TEST_F(RealDataTest, UpdatingAnEmptyManagerDoesNothing)
{
    enemies->updateAll(0.2f);
    EXPECT_EQ(enemies->count, 0);
    EXPECT_EQ(enemies->head, nullptr);
    EXPECT_EQ(enemies->tail, nullptr);
    EXPECT_EQ(enemies->spawnQueue.count, 0);
    EXPECT_EQ(particles->count, 0);
    EXPECT_EQ(texts->count, 0);
}

TEST_F(RealDataTest, ClearAllDeletesEveryEnemyWithoutDeathEffects)
{
    PlayerShip ship;
    // Each enemy is marked dead and credited to the ship, so a walk would score, text and explode
    // it.
    for (int32_t type : {ENEMY_GRUNT, ENEMY_MINE, ENEMY_TANK, ENEMY_BRAIN, ENEMY_BULLET}) {
        Enemy* e = spawn(type, at(0.0f, 0.0f));
        e->lastHitter = &ship;
        e->health = 0.0f;
    }
    // Voices left over from earlier are stopped, so any sound playing now would have come from
    // clearAll.
    if (soundReady())
        stopAllVoices();
    enemies->clearAll();
    EXPECT_EQ(enemies->count, 0);
    EXPECT_EQ(enemies->head, nullptr);
    EXPECT_EQ(enemies->tail, nullptr);
    EXPECT_EQ(texts->count, 0);
    EXPECT_EQ(particles->count, 0);
    EXPECT_EQ(ship.score, 0);
    EXPECT_EQ(enemies->spawnQueue.count, 0);
    if (soundReady()) {
        EXPECT_TRUE(playingSamples().empty());
    }
    // Nothing queued surfaces in the next frame either.
    enemies->updateAll(0.2f);
    EXPECT_EQ(enemies->count, 0);
}

TEST(SpawnRequestListTest, KeepsRequestsInOrderAndEmptiesCompletely)
{
    // A doubly linked queue to which add appends at the tail.
    SpawnRequestList q;
    q.add(ENEMY_BULLET, at(0.1f, 0.2f), at(0.3f, 0.4f));
    q.add(ENEMY_SHRAPNEL, at(0.5f, 0.6f), at(0.7f, 0.8f));
    q.add(ENEMY_TANK_WRECK, at(0.0f, 0.0f), Vec2());
    ASSERT_EQ(q.count, 3);
    EXPECT_EQ(q.head->type, ENEMY_BULLET);
    EXPECT_EQ(q.head->pos, at(0.1f, 0.2f));
    EXPECT_EQ(q.head->vel, at(0.3f, 0.4f));
    EXPECT_EQ(q.head->next->type, ENEMY_SHRAPNEL);
    EXPECT_EQ(q.head->next->prev, q.head);
    EXPECT_EQ(q.tail->type, ENEMY_TANK_WRECK);
    EXPECT_EQ(q.tail->prev, q.head->next);
    // clear frees every request and resets head, tail and count.
    q.clear();
    EXPECT_EQ(q.count, 0);
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    // Usable again after clearing; what is left queued is freed with the list.
    q.add(ENEMY_BULLET, Vec2(), Vec2());
    EXPECT_EQ(q.head, q.tail);
}

// Many games' worth of spawning, fighting and clearing. Under the sanitizer
// build this is where a leak, a double free or a stale link would show.
TEST_F(RealDataTest, ManySpawnAndClearCyclesKeepTheListSound)
{
    const int32_t types[] = {ENEMY_MINICOPTER, ENEMY_GRUNT,    ENEMY_TANK,   ENEMY_TANK_WRECK,   ENEMY_MINE,
                             ENEMY_PINKY,      ENEMY_ZOMBIE,   ENEMY_BRAIN,  ENEMY_TURRET,       ENEMY_MINE_DROPPER,
                             ENEMY_BULLET,     ENEMY_SHRAPNEL, ENEMY_HOMING_BULLET};
    PlayerShip ship;
    // A fixed seed makes the random layout the same on every run.
    srand(5);
    for (int cycle = 0; cycle < 40; ++cycle) {
        // Difficulty cycles through 0, 1 and 2.
        enemies->difficulty = cycle % 3;
        for (int i = 0; i < 20; ++i) {
            // x runs from -1.00 to 0.99 and y from -0.90 to 0.89 in steps of 0.01; 13 is the size
            // of the types array.
            float x = (rand() % 200 - 100) * 0.01f;
            float y = (rand() % 180 - 90) * 0.01f;
            enemies->spawn(types[rand() % 13], at(x, y), at(0.01f, 0.0f));
        }
        for (int frame = 0; frame < 30; ++frame) {
            int i = 0;
            for (Enemy* e = enemies->head; e; e = e->next, ++i) {
                e->target = at(0.3f, -0.2f);
                // Every seventh enemy, with the pick shifting each frame, takes 400 damage
                // credited to the ship, so kills and their queued spawns keep happening.
                if ((i + frame) % 7 == 0) {
                    e->takeDamage(400.0f);
                    e->lastHitter = &ship;
                }
            }
            enemies->updateAll(0.2f);
            enemies->drawAll();
            particles->update(0.2f);
            texts->updateAll(0.2f);
            // Each walk must leave its queue empty.
            EXPECT_EQ(enemies->spawnQueue.count, 0);
        }
        expectConsistentList(*enemies);
        // Even cycles clear the list, and odd ones carry their enemies into the next cycle's
        // spawns.
        if (cycle % 2 == 0)
            enemies->clearAll();
        EXPECT_EQ(enemies->count == 0, cycle % 2 == 0);
    }
    // The last cycle leaves enemies and the manager frees them when destroyed.
    EXPECT_GT(enemies->count, 0);
    EXPECT_GT(ship.score, 0);
}

} // namespace
