#include <gtest/gtest.h>

#include "EnemyTestSupport.h"

#include "arena/EnemyBullets.h"

#include <cstdlib>

using namespace enemytest;

namespace {

TEST_F(RealDataTest, EnemyBulletFliesStraightAndAgesSlowly)
{
    // 0.03 per time unit over a step of 0.2 moves 0.006, and the health falls by 0.0004 per
    // update.
    Enemy* b = spawn(ENEMY_BULLET, at(0.0f, 0.0f), at(0.03f, 0.0f));
    enemies->updateAll(0.2f);
    EXPECT_FLOAT_EQ(b->pos.x, 0.006f);
    EXPECT_EQ(b->pos.y, 0.0f);
    EXPECT_FLOAT_EQ(b->health, 1.0f - 0.0004f);
    // Bullets are not kept inside the arena.
    b->pos = at(1.21f, 0.0f);
    // From x 1.21, twenty more steps of 0.006 reach 1.33, with nothing holding the bullet at the
    // edge.
    for (int i = 0; i < 20; ++i)
        enemies->updateAll(0.2f);
    EXPECT_GT(b->pos.x, 1.3f);
}

TEST_F(RealDataTest, ShrapnelSpinsThirtyDegreesPerTimeUnit)
{
    Enemy* s = spawn(ENEMY_SHRAPNEL, at(0.0f, 0.0f), at(0.0f, -0.05f));
    // Ten updates are 2 time units: 60 degrees of spin, 0.2 health lost and 0.1 travelled down.
    for (int i = 0; i < 10; ++i)
        enemies->updateAll(0.2f);
    EXPECT_NEAR(s->angle, 60.0f, 1e-4);
    EXPECT_NEAR(s->health, 99.8f, 1e-4);
    EXPECT_FLOAT_EQ(s->pos.y, -0.1f);
}

// ---- Lifetimes and the spark burst -----------------------------------------

struct LifetimeCase {
    int32_t type;
    int updates; // the update at which the health first reaches 0 or below
};

class BulletLifetimeTest : public RealDataTest, public testing::WithParamInterface<LifetimeCase> {};

TEST_P(BulletLifetimeTest, DiesOfAgeWithTenSparksAndNothingElse)
{
    // A craft recorded as last hitter shows that death by age gives it no score.
    PlayerShip ship;
    Enemy* b = spawn(GetParam().type, at(0.1f, 0.2f));
    b->lastHitter = &ship;
    // Runs every update before the fatal one, with the target kept on the bullet so a homing
    // bullet does not steer. A plain bullet losing 0.0004 from 1 reaches 0 at update 2500.
    for (int i = 1; i < GetParam().updates; ++i) {
        b->target = b->pos;
        enemies->updateAll(0.2f);
    }
    ASSERT_EQ(enemies->count, 1) << "died early";
    EXPECT_GT(b->health, 0.0f);
    EXPECT_EQ(particles->count, 0);
    // Silences earlier sounds so the check below sees only what the death starts.
    if (soundReady())
        stopAllVoices();

    // The fatal update removes the bullet and leaves ten sparks where it lay, each with life 50,
    // and no text, score or sound.
    enemies->updateAll(0.2f);
    EXPECT_EQ(enemies->count, 0);
    ASSERT_EQ(particles->count, 10);
    for (Particle* p : particlesOf(*particles)) {
        EXPECT_EQ(p->pos, at(0.1f, 0.2f));
        EXPECT_FLOAT_EQ(p->life, 50.0f);
    }
    EXPECT_EQ(texts->count, 0);
    EXPECT_EQ(ship.score, 0);
    if (soundReady()) {
        EXPECT_TRUE(playingSamples().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Bullets, BulletLifetimeTest,
                         testing::Values(LifetimeCase{ENEMY_BULLET, 2500}, LifetimeCase{ENEMY_SHRAPNEL, 5001},
                                         LifetimeCase{ENEMY_HOMING_BULLET, 500}),
                         [](const testing::TestParamInfo<LifetimeCase>& info) {
                             return arenatest::enemyTypeName(info.param.type);
                         });

TEST_F(RealDataTest, SparksTakeTwentyRandomNumbersSizeFirstAndFlyOnAFlatEllipse)
{
    Enemy* b = spawn(ENEMY_BULLET, at(0.0f, 0.0f));
    // The sequence after seed 42 is recorded, then the seed is reset so onDeath draws the same
    // values.
    srand(42);
    std::vector<int> seq;
    for (int i = 0; i < 21; ++i)
        seq.push_back(rand());
    srand(42);
    b->health = 0.0f;
    b->vel = Vec2();
    // Called directly, without an update, so only the burst draws random numbers.
    b->onDeath(&enemies->spawnQueue);
    // Exactly twenty values were drawn.
    EXPECT_EQ(rand(), seq[20]);

    std::vector<Particle*> sparks = particlesOf(*particles);
    ASSERT_EQ(sparks.size(), 10u);
    for (size_t i = 0; i < sparks.size(); ++i) {
        Particle* p = sparks[i];
        // Each spark takes two values, size first. The width is the first value mod 100 times
        // 0.0033333334, and the height equals it.
        EXPECT_FLOAT_EQ(p->w, (seq[2 * i] % 100) * 0.0033333334f);
        EXPECT_EQ(p->w, p->h);
        // Half of the fixed-point (sin / 7, cos / 14): an ellipse twice as wide as high.
        double degrees = (seq[2 * i + 1] % 360) * (360.0 / 360.0);
        // Scaling the speed back up by 14 and 28 should give a point on the unit circle, at the
        // angle the second value mod 360 picks.
        double rx = p->vel.x * 14.0;
        double ry = p->vel.y * 28.0;
        EXPECT_NEAR(rx * rx + ry * ry, 1.0, 2e-3);
        EXPECT_NEAR(rx, std::sin(degrees * M_PI / 180.0), 5e-3);
        EXPECT_NEAR(ry, std::cos(degrees * M_PI / 180.0), 5e-3);
        EXPECT_FLOAT_EQ(p->colour.r, 0.9f);
        EXPECT_FLOAT_EQ(p->colour.b, 0.6f);
        EXPECT_FLOAT_EQ(p->colour.a, 0.55f);
        EXPECT_FLOAT_EQ(p->dw, -0.0006f);
        EXPECT_FLOAT_EQ(p->dh, -0.0005f);
    }
}

TEST_F(RealDataTest, ABurstIntoANearlyFullParticleSystemAddsOnlyWhatFits)
{
    // A particle with a long life, used only to fill the system to 196.
    ParticleParams filler{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 50, 1, 0.1f, 0.1f, 0, 0, 0, 1, 0, 0, 0};
    while (particles->count < 196)
        particles->spawn(filler);
    Enemy* b = spawn(ENEMY_HOMING_BULLET, at(0.0f, 0.0f));
    // Zero health with the target on the bullet itself makes the next update its death.
    b->health = 0.0f;
    b->target = b->pos;
    enemies->updateAll(0.2f);
    EXPECT_EQ(enemies->count, 0);
    // The ten-spark burst stops at 201 particles rather than reaching 206.
    EXPECT_EQ(particles->count, 201);
}

// ---- Which craft contacts hit ------------------------------------------------

struct ContactCase {
    int32_t type;
    int32_t kind;
    float x;
    int32_t expected;
};

class BulletContactTest : public RealDataTest, public testing::WithParamInterface<ContactCase> {};

TEST_P(BulletContactTest, CraftProjectilesPassThroughShrapnelAndHomingBullets)
{
    const ContactCase& c = GetParam();
    Enemy* b = spawn(c.type, at(0.0f, 0.0f));
    // Overlaps takes a box's centre, size and contact kind; here it gives 1 for contact and 0 for
    // none. At x 0.045 the edge of the 0.05 box just meets the homing bullet.
    EXPECT_EQ(b->overlaps(c.x, 0.0f, 0.05f, 0.05f, c.kind), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, BulletContactTest,
    testing::Values(ContactCase{ENEMY_BULLET, 1, 0.0f, 1},          // a shot destroys a plain bullet
                    ContactCase{ENEMY_BULLET, 0, 0.0f, 1},          // a craft's body too
                    ContactCase{ENEMY_SHRAPNEL, 1, 0.0f, 0},        // a shot passes through
                    ContactCase{ENEMY_SHRAPNEL, 0, 0.0f, 1},        // the craft's body is hit
                    ContactCase{ENEMY_SHRAPNEL, 0, 0.5f, 0},        // far away
                    ContactCase{ENEMY_HOMING_BULLET, 1, 0.0f, 0},
                    ContactCase{ENEMY_HOMING_BULLET, 0, 0.045f, 1}, // edges touch
                    ContactCase{ENEMY_HOMING_BULLET, 0, 0.046f, 0}),
    // kind 1 is a craft's projectile, 0 a craft's body.
    [](const testing::TestParamInfo<ContactCase>& info) {
        const ContactCase& c = info.param;
        // Builds names such as the type name, then Shot or Body, then the x offset when it is not
        // zero.
        return arenatest::enemyTypeName(c.type) + (c.kind == 1 ? "Shot" : "Body") +
               (c.x == 0.0f ? "" : "AtX" + arenatest::numberName(c.x));
    });

// ---- The homing bullet -------------------------------------------------------

TEST_F(RealDataTest, HomingBulletCoastsHomesThenFliesStraight)
{
    // A target straight above shows when the bullet starts to turn.
    Enemy* b = spawn(ENEMY_HOMING_BULLET, at(0.0f, 0.0f), at(0.025f, 0.0f));
    auto step = [&] {
        b->target = at(0.0f, 0.9f);
        enemies->updateAll(0.2f);
    };
    for (int i = 0; i < 50; ++i)
        step();
    // Fifty updates, ten time units, of coasting in state 0.
    EXPECT_EQ(b->state, 0);
    // The update that ends the coast does not steer yet.
    step();
    EXPECT_EQ(b->state, 1);
    EXPECT_EQ(b->vel, at(0.025f, 0.0f));
    // From the next update it bends toward the target.
    step();
    EXPECT_GT(b->vel.y, 0.0f);
    for (int i = 0; i < 29; ++i)
        step();
    EXPECT_EQ(b->state, 1);
    Vec2 before = b->vel;
    step(); // the 31st steering update also ends the homing
    EXPECT_EQ(b->state, 2);
    EXPECT_NE(b->vel, before);
    Vec2 last = b->vel;
    for (int i = 0; i < 20; ++i)
        step();
    // In state 2 the velocity is no longer changed.
    EXPECT_EQ(b->vel, last);
    EXPECT_EQ(b->state, 2);
}

TEST_F(RealDataTest, HomingBulletWithItsTargetOnItselfFliesStraight)
{
    Enemy* b = spawn(ENEMY_HOMING_BULLET, at(0.0f, 0.0f), at(0.025f, 0.0f));
    for (int i = 0; i < 100; ++i) {
        // With the target on the bullet there is no direction to steer by in any phase, so the
        // velocity and the line of flight stay as spawned.
        b->target = b->pos;
        enemies->updateAll(0.2f);
    }
    EXPECT_EQ(b->vel, at(0.025f, 0.0f));
    EXPECT_EQ(b->pos.y, 0.0f);
}

TEST_F(RealDataTest, HomingBulletTurnsBackToATargetBehindWithinTheSpeedCap)
{
    Enemy* b = spawn(ENEMY_HOMING_BULLET, at(0.0f, 0.0f), at(0.025f, 0.0f));
    float slowest = 1.0f;
    float fastest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        b->target = at(-1.2f, 0.0f);
        enemies->updateAll(0.2f);
        // Turning round slows it below 0.005 before it speeds up toward the target, and its speed
        // stays at or below 0.08.
        slowest = std::min(slowest, b->vel.length());
        fastest = std::max(fastest, b->vel.length());
    }
    EXPECT_LT(slowest, 0.005f);
    EXPECT_LE(fastest, 0.08f + 1e-6f);
    EXPECT_GT(fastest, 0.07f);
    EXPECT_LT(b->vel.x, 0.0f);

    // A bullet faster than the cap keeps its speed until it homes.
    Enemy* fast = spawn(ENEMY_HOMING_BULLET, at(0.0f, 0.5f), at(0.12f, 0.0f));
    // 51 updates are the 50 coasting ones and the one that ends the coast without steering.
    for (int i = 0; i < 51; ++i) {
        fast->target = at(1.0f, 0.5f);
        enemies->updateAll(0.2f);
    }
    EXPECT_FLOAT_EQ(fast->vel.length(), 0.12f);
    fast->target = at(1.0f, 0.5f);
    enemies->updateAll(0.2f);
    // The first steering update brings the speed down to the cap of 0.08.
    EXPECT_FLOAT_EQ(fast->vel.length(), 0.08f);
}

// ---- Pictures and trails -----------------------------------------------------

TEST_F(StandInTest, EnemyBulletIsABarAcrossItsFlightWithItsGlowBehind)
{
    struct {
        Vec2 vel;
        Vec2 across; // a point on the bar, off the flight line
        Vec2 ahead;  // the same distance along the flight
    } cases[] = {{at(0.03f, 0.0f), at(0.0f, 0.03f), at(0.035f, 0.0f)},
                 {at(0.0f, -0.05f), at(0.03f, 0.0f), at(0.0f, -0.035f)}};
    // Two flight directions, along +x and along -y. The sampled points lie 0.03 off the flight
    // line and 0.035 along it.
    for (auto& c : cases) {
        enemies->clearAll();
        spawn(ENEMY_BULLET, at(0.0f, 0.0f), c.vel);
        drawFrame();
        Rgb bar = readWorldPixel(c.across.x, c.across.y);
        Rgb front = readWorldPixel(c.ahead.x, c.ahead.y);
        Rgb back = readWorldPixel(-c.ahead.x, -c.ahead.y);
        // The orange core, added at full strength.
        EXPECT_GT(bar.r, 240);
        // 0.5 × 255 × 1.3 is about 166, allowed 20 either way.
        EXPECT_NEAR(bar.g, 0.5 * 255 * 1.3, 20);
        // Ahead only the faint glow, behind the trail as well.
        EXPECT_LT(front.r, 50);
        // Behind the bullet, glow and trail together are brighter in red than the glow ahead by
        // more than 25.
        EXPECT_GT(back.r, front.r + 25);
    }
}

TEST_F(StandInTest, ShrapnelLeavesAShortTrailOnEveryDraw)
{
    Enemy* s = spawn(ENEMY_SHRAPNEL, at(0.2f, 0.0f), at(0.05f, 0.0f));
    // Each draw adds one particle at the shrapnel's place, moving with its velocity.
    for (int i = 0; i < 3; ++i)
        s->draw();
    ASSERT_EQ(particles->count, 3);
    Particle* p = particles->tail;
    EXPECT_EQ(p->pos, at(0.2f, 0.0f));
    EXPECT_EQ(p->vel, at(0.05f, 0.0f));
    EXPECT_FLOAT_EQ(p->decay, 200.0f);
    // With decay 200 a trail particle is gone at its third update.
    particles->update(0.2f);
    particles->update(0.2f);
    EXPECT_EQ(particles->count, 3);
    particles->update(0.2f);
    EXPECT_EQ(particles->count, 0);
}

TEST_F(StandInTest, HomingBulletLeavesATrailOnOneDrawInFive)
{
    Enemy* b = spawn(ENEMY_HOMING_BULLET, at(0.0f, 0.0f), at(0.02f, 0.04f));
    // Replays seed 9 to count the draws where rand() % 5 is 1, which are the draws that leave a
    // trail.
    srand(9);
    int expected = 0;
    for (int i = 0; i < 60; ++i)
        expected += rand() % 5 == 1;
    srand(9);
    for (int i = 0; i < 60; ++i)
        b->draw();
    EXPECT_EQ(particles->count, expected);
    EXPECT_GT(expected, 0);
    ASSERT_NE(particles->tail, nullptr);
    // The trail moves at half the bullet's velocity, (0.02, 0.04) halved, and is 0.8 green.
    EXPECT_EQ(particles->tail->vel, at(0.01f, 0.02f));
    EXPECT_FLOAT_EQ(particles->tail->colour.g, 0.8f);
}

} // namespace
