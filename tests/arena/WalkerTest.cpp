#include <gtest/gtest.h>

#include "EnemyTestSupport.h"

#include "arena/Brain.h"
#include "arena/Grunt.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/World.h"
#include "arena/Zombie.h"

#include <cstdlib>

using namespace enemytest;

namespace {

// The tables of this file pair a difficulty with its speed; each case is named
// by its difficulty.
std::string difficultyCaseName(const testing::TestParamInfo<std::pair<int32_t, float>>& info)
{
    return arenatest::difficultyName(info.param.first);
}

// ---- Grunt ---------------------------------------------------------------------

Grunt* asGrunt(Enemy* e)
{
    // dynamic_cast yields null when the spawned enemy is not a Grunt; EXPECT is used because
    // gtest's ASSERT macros only work in functions returning void.
    Grunt* g = dynamic_cast<Grunt*>(e);
    EXPECT_NE(g, nullptr);
    return g;
}

TEST_F(RealDataTest, GruntStartsIdleFacingMinusXForARandomWhile)
{
    // Seeding twice with 77 lets the test learn the first rand() value, which the Grunt's
    // constructor then draws too; its step timer is that value modulo 10, so it lies between 0 and
    // 9.
    srand(77);
    int first = rand();
    srand(77);
    Grunt* g = asGrunt(spawn(ENEMY_GRUNT, at(0.0f, 0.0f)));
    EXPECT_EQ(g->stepTimer, static_cast<float>(first % 10));
    EXPECT_EQ(g->state, 0);
    EXPECT_EQ(g->angle, 1.0f);
}

class GruntWalkTest : public RealDataTest, public testing::WithParamInterface<std::pair<int32_t, float>> {};

TEST_P(GruntWalkTest, ChoosesAtItsSecondUpdateWalksSixUpdatesThenRests)
{
    enemies->difficulty = GetParam().first;
    const float speed = GetParam().second;
    Grunt* g = asGrunt(spawn(ENEMY_GRUNT, at(0.0f, 0.0f)));
    // A zero step timer ends the rest at the first update, so the choice happens at the second.
    g->stepTimer = 0.0f;
    g->target = at(0.5f, 0.0f); // only +x leads there

    // First update: the rest is over and the Grunt enters choosing (1); second update: it picks
    // code 2 (+x) and starts walking (2) without moving yet.
    enemies->updateAll(0.2f);
    EXPECT_EQ(g->state, 1);
    enemies->updateAll(0.2f);
    EXPECT_EQ(g->state, 2);
    EXPECT_EQ(g->angle, 2.0f);
    EXPECT_EQ(g->pos, at(0.0f, 0.0f));

    std::vector<float> frames;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g->state, 2);
        enemies->updateAll(0.2f);
        frames.push_back(g->animFrame);
    }
    // Frames are read after each of the six walk updates; the walk then ends back in state 0 with
    // a fresh rest of 1.5.
    EXPECT_EQ(frames, (std::vector<float>{0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(g->state, 0);
    EXPECT_EQ(g->stepTimer, 1.5f);
    // Six walk updates of 0.2 each, e.g. on hard 6 * 0.2 * 0.07 = 0.084 along +x.
    EXPECT_NEAR(g->pos.x, 6 * 0.2f * speed, 1e-6);
    EXPECT_EQ(g->pos.y, 0.0f);

    // Resting: it stands and its frame holds, until 1.5 time units are over.
    for (int i = 0; i < 7; ++i) {
        // Seven updates add up to 1.4, short of the 1.5 rest, so the state stays 0; the eighth
        // reaches 1.6 and the Grunt chooses again.
        enemies->updateAll(0.2f);
        EXPECT_EQ(g->state, 0);
    }
    EXPECT_NEAR(g->pos.x, 6 * 0.2f * speed, 1e-6);
    EXPECT_EQ(g->animFrame, 2.0f);
    enemies->updateAll(0.2f);
    EXPECT_EQ(g->state, 1);
}

// The second member is the walk speed per time unit; one update moves speed * 0.2.
INSTANTIATE_TEST_SUITE_P(Difficulties, GruntWalkTest,
                         testing::Values(std::make_pair(DIFFICULTY_EASY, 0.02f),
                                         std::make_pair(DIFFICULTY_NORMAL, 0.04f),
                                         std::make_pair(DIFFICULTY_HARD, 0.07f)),
                         difficultyCaseName);

class GruntChoiceTest : public RealDataTest {
protected:
    // The direction codes chosen in many choices toward the target.
    std::vector<int> choices(Vec2 target, int n)
    {
        // Counts are indexed by direction code 0 to 4, with 0 for no direction.
        Grunt* g = asGrunt(spawn(ENEMY_GRUNT, at(0.0f, 0.0f)));
        std::vector<int> counts(5, 0);
        srand(1234);
        for (int i = 0; i < n; ++i) {
            // State and target are reset before each direct update() call, so each iteration is a
            // fresh choice; the fixed seed makes the counts repeatable.
            g->state = 1;
            g->target = target;
            SpawnRequestList q;
            g->update(0.2f, &q);
            EXPECT_EQ(g->pos, at(0.0f, 0.0f)) << "a choosing Grunt does not move";
            counts[static_cast<int>(g->angle)]++;
        }
        return counts;
    }
};

TEST_F(GruntChoiceTest, TargetStraightBelowAlwaysGivesMinusY)
{
    // A target on an axis leaves one useful direction: straight below gives code 3 (-y), straight
    // right gives code 2 (+x).
    EXPECT_EQ(choices(at(0.0f, -0.5f), 200), (std::vector<int>{0, 0, 0, 200, 0}));
    EXPECT_EQ(choices(at(0.3f, 0.0f), 200), (std::vector<int>{0, 0, 200, 0, 0}));
}

TEST_F(GruntChoiceTest, TargetUpAndLeftGivesMinusXOrPlusYAboutEqually)
{
    // Up and to the left, both -x (code 1) and +y (code 4) lead closer, so only those appear, each
    // in more than 150 of 400 choices.
    std::vector<int> counts = choices(at(-0.4f, 0.3f), 400);
    EXPECT_EQ(counts[0] + counts[2] + counts[3], 0);
    EXPECT_GT(counts[1], 150);
    EXPECT_GT(counts[4], 150);
}

TEST_F(GruntChoiceTest, TargetOnTheGruntItselfGivesNoDirectionAndItStands)
{
    Grunt* g = asGrunt(spawn(ENEMY_GRUNT, at(0.1f, 0.1f)));
    g->state = 1;
    // With the target on its own position no direction helps: code 0 is chosen, yet it still walks
    // six updates in place and then rests.
    g->target = g->pos;
    enemies->updateAll(0.2f);
    EXPECT_EQ(g->state, 2);
    EXPECT_EQ(g->angle, 0.0f);
    for (int i = 0; i < 6; ++i)
        enemies->updateAll(0.2f);
    EXPECT_EQ(g->pos, at(0.1f, 0.1f));
    EXPECT_EQ(g->state, 0);
}

TEST_F(RealDataTest, GruntKeepsItsDirectionThroughItsWalkAndMayPassTheTarget)
{
    enemies->difficulty = DIFFICULTY_HARD;
    Grunt* g = asGrunt(spawn(ENEMY_GRUNT, at(0.0f, 0.0f)));
    g->stepTimer = 0.0f;
    // A target just left of it gives code 1 (-x).
    g->target = at(-0.01f, 0.0f);
    enemies->updateAll(0.2f);
    enemies->updateAll(0.2f);
    EXPECT_EQ(g->angle, 1.0f);
    for (int i = 0; i < 6; ++i) {
        // Moving the target during the walk changes nothing; the direction holds until the walk
        // ends.
        g->target = at(0.5f, 0.5f); // it has gone elsewhere
        enemies->updateAll(0.2f);
        EXPECT_EQ(g->angle, 1.0f);
    }
    // On hard it walks 0.084 to the left, well past the target at -0.01.
    EXPECT_LT(g->pos.x, -0.01f);
    EXPECT_EQ(g->pos.y, 0.0f);
}

class GruntPictureTest : public StandInTest {
protected:
    // Where the white top mark of the body's picture shows, seen from the centre.
    Vec2 topMarkSide(Enemy* g)
    {
        drawFrame();
        // The four sample points lie 0.028 from the centre; exactly one may show the mark, and (9,
        // 9) is returned when none does.
        const float d = 0.028f;
        Vec2 sides[] = {at(0.0f, d), at(-d, 0.0f), at(0.0f, -d), at(d, 0.0f)};
        Vec2 found = at(9.0f, 9.0f);
        int marks = 0;
        for (const Vec2& s : sides) {
            if (sameRgb(readWorldPixel(g->pos.x + s.x, g->pos.y + s.y), TOP_MARK)) {
                found = s;
                ++marks;
            }
        }
        EXPECT_EQ(marks, 1);
        return found;
    }
};

TEST_F(GruntPictureTest, BodyTurnsWithTheDirectionCode)
{
    Enemy* g = spawn(ENEMY_GRUNT, at(0.0f, 0.0f));
    const float d = 0.028f;
    // A new Grunt faces -x: the top of its picture is turned to the left.
    EXPECT_EQ(topMarkSide(g), at(-d, 0.0f));
    struct {
        float code;
        Vec2 side;
    } cases[] = {{1, at(-d, 0.0f)}, {2, at(d, 0.0f)}, {3, at(0.0f, -d)}, {4, at(0.0f, d)}};
    for (auto& c : cases) {
        g->angle = c.code;
        EXPECT_EQ(topMarkSide(g), c.side) << "code " << c.code;
    }
}

TEST_F(GruntPictureTest, FramesShowCellsZeroOneTwoOne)
{
    Enemy* g = spawn(ENEMY_GRUNT, at(0.0f, 0.0f));
    g->angle = 4.0f; // upright
    // Frames 0 to 3 go back and forth over three cells, so frame 3 reuses cell 1.
    const int cells[] = {0, 1, 2, 1};
    for (int frame = 0; frame < 4; ++frame) {
        g->animFrame = static_cast<float>(frame);
        drawFrame();
        // Mirrored: the darker right half of the picture shows on the left.
        uint32_t colour = cellColour(cells[frame]);
        // Shifting right by one and masking with 0x7f7f7f halves each 8-bit channel, e.g. 0xff8040
        // becomes 0x7f4020.
        EXPECT_TRUE(sameRgb(readWorldPixel(-0.015f, -0.01f), (colour >> 1) & 0x7f7f7f)) << "frame " << frame;
        EXPECT_TRUE(sameRgb(readWorldPixel(0.015f, -0.01f), colour)) << "frame " << frame;
    }
}

// ---- Brain ---------------------------------------------------------------------

class BrainSpeedTest : public RealDataTest, public testing::WithParamInterface<std::pair<int32_t, float>> {};

TEST_P(BrainSpeedTest, GlidesStraightAtItsTargetOnTopOfItsSpawnDrift)
{
    enemies->difficulty = GetParam().first;
    // The third argument is the spawn velocity, the drift kept in vel.
    Enemy* b = spawn(ENEMY_BRAIN, at(0.0f, 0.0f), at(0.0f, 0.01f));
    // The drift comes first: seen from where it drifted, the target lies along +x.
    b->target = at(0.3f, 0.002f);
    // Drift first: y becomes 0.01 * 0.2 = 0.002, level with the target, so the glide adds speed *
    // 0.2 along x only.
    enemies->updateAll(0.2f);
    EXPECT_NEAR(b->pos.x, GetParam().second * 0.2f, 1e-7);
    EXPECT_NEAR(b->pos.y, 0.002f, 1e-7);
    EXPECT_EQ(b->vel, at(0.0f, 0.01f));
}

// The second member is the glide speed, e.g. normal gives 0.01 * 0.2 = 0.002 per update.
INSTANTIATE_TEST_SUITE_P(Difficulties, BrainSpeedTest,
                         testing::Values(std::make_pair(DIFFICULTY_EASY, 0.005f),
                                         std::make_pair(DIFFICULTY_NORMAL, 0.01f),
                                         std::make_pair(DIFFICULTY_HARD, 0.03f)),
                         difficultyCaseName);

TEST_F(RealDataTest, BrainStaysInsideTheArena)
{
    // Starting next to the corner and pushed outward by drift and target for five updates, it ends
    // held at the corner (1.22, -0.95).
    Enemy* b = spawn(ENEMY_BRAIN, at(1.21f, -0.94f), at(0.5f, -0.5f));
    b->target = at(2.0f, -2.0f);
    for (int i = 0; i < 5; ++i)
        enemies->updateAll(0.2f);
    EXPECT_EQ(b->pos, at(1.22f, -0.95f));
}

TEST_F(StandInTest, BrainPulsesEveryTenthUpdateThroughCellsZeroOneTwoOne)
{
    Enemy* b = spawn(ENEMY_BRAIN, at(0.0f, 0.0f));
    b->target = at(0.0f, 0.5f); // it faces up: angle 90
    std::vector<float> frames;
    for (int i = 1; i <= 40; ++i) {
        enemies->updateAll(0.2f);
        // The frame steps on every tenth update, so samples at updates 9 and 10 of each ten catch
        // the value before and after a step; after 3 it wraps to 0.
        if (i % 10 == 9 || i % 10 == 0)
            frames.push_back(b->animFrame);
    }
    EXPECT_EQ(frames, (std::vector<float>{0, 1, 1, 2, 2, 3, 3, 0}));

    const int cells[] = {0, 1, 2, 1};
    b->pos = at(0.0f, 0.0f);
    for (int frame = 0; frame < 4; ++frame) {
        b->animFrame = static_cast<float>(frame);
        drawFrame();
        // Turned by 90 degrees: the picture's top is on the left, and the
        // mirrored darker half at the bottom.
        uint32_t colour = cellColour(cells[frame]);
        // The top mark is sampled 0.036 to the left, where the turned picture's top now lies.
        EXPECT_TRUE(sameRgb(readWorldPixel(-0.036f, 0.0f), TOP_MARK)) << "frame " << frame;
        EXPECT_TRUE(sameRgb(readWorldPixel(0.01f, -0.02f), (colour >> 1) & 0x7f7f7f)) << "frame " << frame;
        EXPECT_TRUE(sameRgb(readWorldPixel(0.01f, 0.02f), colour)) << "frame " << frame;
    }
}

// A Brain in the game's own targeting: the nearest survivor while any is
// left, the player ship after.
TEST_F(RealDataTest, BrainHeadsForTheNearestSurvivorThenForTheShip)
{
    PlayerSquad squad(sounds.get());
    squad.addCraft(at(-1.0f, 0.0f), CRAFT_PLAYER_SHIP);
    PickupManager pickups(particles.get(), texts.get(), sounds.get());
    // From the Brain at the origin, the survivor at (0.5, 0) is nearer (0.5) than the one at (0,
    // 0.8).
    pickups.spawn(PICKUP_SURVIVOR, at(0.0f, 0.8f), Vec2());
    pickups.spawn(PICKUP_SURVIVOR, at(0.5f, 0.0f), Vec2());
    World world;
    world.particles = particles.get();
    world.squad = &squad;
    world.enemies = enemies.get();
    world.pickups = &pickups;
    enemies->difficulty = DIFFICULTY_HARD;
    Enemy* brain = spawn(ENEMY_BRAIN, at(0.0f, 0.0f));

    world.aimEnemies();
    enemies->updateAll(0.2f);
    EXPECT_EQ(brain->target, at(0.5f, 0.0f));
    // On hard one update moves 0.03 * 0.2 = 0.006 toward that survivor.
    EXPECT_FLOAT_EQ(brain->pos.x, 0.006f);
    EXPECT_EQ(brain->pos.y, 0.0f);

    // With no survivors left, aimEnemies points the Brain at the ship at (-1, 0).
    pickups.clearAll();
    world.aimEnemies();
    enemies->updateAll(0.2f);
    EXPECT_EQ(brain->target, at(-1.0f, 0.0f));
    // The step of 0.006 back toward -x returns it to x = 0.
    EXPECT_FLOAT_EQ(brain->pos.x, 0.0f);
    world.particles = nullptr;
    world.squad = nullptr;
    world.enemies = nullptr;
    world.pickups = nullptr;
}

// ---- Zombie --------------------------------------------------------------------

TEST_F(RealDataTest, ZombieRisesOnTheSpotForTwentyTimeUnitsAndCannotBeKilled)
{
    Enemy* z = spawn(ENEMY_ZOMBIE, at(0.2f, 0.3f));
    z->target = at(-1.0f, 0.0f);
    // 99 updates of 0.2 cover the rise, just short of 20 time units; the hit at update 50 only
    // starts a flash.
    for (int i = 1; i <= 99; ++i) {
        if (i == 50) {
            z->takeDamage(5000.0f);
            EXPECT_GT(z->flashTimer, 0.0f);
        }
        enemies->updateAll(0.2f);
        ASSERT_EQ(enemies->count, 1) << "update " << i;
        EXPECT_EQ(z->state, 0);
        EXPECT_EQ(z->health, 1000.0f);
        // During the rise it moves at speed 0.01 yet stays within 0.01 of its spawn point.
        EXPECT_NEAR(z->vel.length(), 0.01f, 1e-6);
        EXPECT_LT(z->pos.distanceTo(at(0.2f, 0.3f)), 0.01f);
    }
    // Still flashing from the hit while rising.
    EXPECT_GT(z->flashTimer, 0.0f);
    // The hundredth update ends the rise: state 1, and health drops from 1000 to 100.
    enemies->updateAll(0.2f);
    EXPECT_EQ(z->state, 1);
    EXPECT_EQ(z->health, 100.0f);
    EXPECT_EQ(texts->count, 0);

    // Out of the rise, one hit of 100 is enough.
    z->takeDamage(100.0f);
    enemies->updateAll(0.2f);
    EXPECT_EQ(enemies->count, 0);
    EXPECT_EQ(lastText(), "+100");
}

class ZombieChaseTest : public RealDataTest, public testing::WithParamInterface<std::pair<int32_t, float>> {};

TEST_P(ZombieChaseTest, ChasesWithInertiaUpToTheSpeedCap)
{
    enemies->difficulty = GetParam().first;
    const float cap = GetParam().second;
    Enemy* z = spawn(ENEMY_ZOMBIE, at(-0.5f, 0.0f));
    // The first 100 updates are spent rising, before any chase.
    for (int i = 0; i < 100; ++i) {
        z->target = at(1.0f, 0.6f);
        enemies->updateAll(0.2f);
    }
    ASSERT_EQ(z->state, 1);
    float fastest = 0.0f;
    Vec2 start = z->pos;
    for (int i = 0; i < 150; ++i) {
        z->target = at(1.0f, 0.6f);
        enemies->updateAll(0.2f);
        fastest = std::max(fastest, z->vel.length());
        // Velocity builds up gradually, never past the cap beyond float rounding, and the fastest
        // value seen equals the cap.
        EXPECT_LE(z->vel.length(), cap * 1.000001f);
    }
    EXPECT_FLOAT_EQ(fastest, cap);
    EXPECT_GT(z->pos.x, start.x);
    EXPECT_GT(z->pos.y, start.y);
}

// The second member is the chase speed cap for that difficulty.
INSTANTIATE_TEST_SUITE_P(Difficulties, ZombieChaseTest,
                         testing::Values(std::make_pair(DIFFICULTY_EASY, 0.02f),
                                         std::make_pair(DIFFICULTY_NORMAL, 0.05f),
                                         std::make_pair(DIFFICULTY_HARD, 0.08f)),
                         difficultyCaseName);

TEST_F(RealDataTest, ZombieStaysInsideTheArena)
{
    Enemy* z = spawn(ENEMY_ZOMBIE, at(-1.22f, 0.95f));
    z->state = 1;
    // Already at the top-left corner and moving outward, it is held in place.
    z->vel = at(-0.08f, 0.08f);
    z->target = at(-2.0f, 2.0f);
    enemies->updateAll(0.2f);
    EXPECT_EQ(z->pos, at(-1.22f, 0.95f));
}

TEST_F(StandInTest, ZombieDiesAsASilentSplatAndCreditsItsKillerOnce)
{
    PlayerShip ship;
    Enemy* z = spawn(ENEMY_ZOMBIE, at(0.1f, 0.1f));
    z->state = 1;
    z->health = 100.0f;
    z->target = at(0.6f, 0.1f);
    z->takeDamage(150.0f);
    // The hitter is set after the damage; credit is given when the death is handled in the next
    // update.
    z->lastHitter = &ship;
    if (soundReady())
        stopAllVoices();
    enemies->updateAll(0.2f);

    EXPECT_EQ(enemies->count, 0);
    // One score of 100 and one text show the kill was credited once.
    EXPECT_EQ(ship.score, 100);
    ASSERT_EQ(texts->count, 1);
    EXPECT_EQ(lastText(), "+100");
    ASSERT_EQ(particles->count, 1);
    Particle* splat = particles->head;
    EXPECT_FLOAT_EQ(splat->w, 1.0f);
    EXPECT_FLOAT_EQ(splat->spin, 50.0f);
    EXPECT_FLOAT_EQ(splat->colour.a, 1.0f);
    EXPECT_LT(splat->vel.x, 0.0f); // flung away from the target
    if (soundReady()) {
        EXPECT_TRUE(playingSamples().empty());
    }
}

TEST_F(StandInTest, ZombieDripsOnAboutOneDrawInFiveTwoAtATime)
{
    Enemy* z = spawn(ENEMY_ZOMBIE, at(0.0f, 0.0f));
    z->target = at(0.5f, 0.0f);
    srand(21);
    std::vector<int> seq;
    for (int i = 0; i < 600; ++i)
        seq.push_back(rand());
    // One value per draw, four more (two jitters each) when it drips.
    int expected = 0;
    // Each draw uses one rand() value and drips when it is a multiple of 5, taking four more
    // values for two particles with two jitters each; 600 values cover 100 draws even if all drip.
    for (size_t i = 0, draws = 0; draws < 100; ++draws) {
        if (seq[i++] % 5 == 0) {
            expected += 2;
            i += 4;
        }
    }
    srand(21);
    for (int i = 0; i < 100; ++i)
        z->draw();
    EXPECT_EQ(particles->count, expected);
    // About one draw in five dripping gives about 40 particles, so 20 to 70 is the allowed range.
    EXPECT_GT(expected, 20);
    EXPECT_LT(expected, 70);

    std::vector<Particle*> drips = particlesOf(*particles);
    for (size_t i = 0; i < drips.size(); ++i) {
        EXPECT_LT(drips[i]->vel.x, 0.0f);
        EXPECT_FLOAT_EQ(drips[i]->colour.a, 0.5f);
        EXPECT_FLOAT_EQ(drips[i]->w, 0.4f);
        // Drips come in pairs of opposite shapes: even ones shrink mostly in height, odd ones
        // mostly in width.
        EXPECT_FLOAT_EQ(drips[i]->dw, i % 2 == 0 ? -0.001f : -0.01f);
        EXPECT_FLOAT_EQ(drips[i]->dh, i % 2 == 0 ? -0.01f : -0.001f);
    }
}

TEST_F(StandInTest, ZombieIsDrawnOverItsDarkHaloAndFlashesWhenHit)
{
    Enemy* z = spawn(ENEMY_ZOMBIE, at(0.0f, 0.0f));
    z->target = at(0.0f, 0.5f); // facing up: turned by 90 degrees
    drawFrame();
    EXPECT_TRUE(sameRgb(readWorldPixel(-0.04f, 0.0f), TOP_MARK));
    EXPECT_TRUE(sameRgb(readWorldPixel(0.01f, 0.02f), cellColour(0)));
    z->takeDamage(10.0f);
    drawFrame();
    // After a hit the body's sample point turns pure white.
    EXPECT_TRUE(sameRgb(readWorldPixel(0.01f, 0.02f), 0xffffff));
}

} // namespace
