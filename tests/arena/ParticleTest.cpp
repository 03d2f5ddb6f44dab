/*
 * Tests ParticleSystem, a linked list of Particle objects with head, tail and count, and the rules
 * of a single Particle update. Spawning stops once the list passes 200 entries, explode adds three
 * smokes and five sparks from sixteen rand draws even when the list is full, and update unlinks
 * particles that die in the same pass. A particle with a delay stays frozen and undrawn until the
 * delay runs out, and drawing adds its tint times alpha to the back buffer. The fixture writes an
 * all-white particle bitmap so draws produce readable pixels.
 */
#include "ArenaTestSupport.h"
#include "arena/Particle.h"
#include "arena/ParticleSystem.h"

#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// An all-white "Art/Particles.bmp" in the working directory, so every
// system loads real textures.
using ParticleFixture = arenatest::WhiteParticleArtTest;

// A long-lived, visible particle at (x, y) with the given delay.
ParticleParams plainParticle(float x, float y, float delay = 0.0f)
{
    return ParticleParams{x, y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                          50.0f, 1.0f, 0.2f, 0.2f, 0.0f, 0.0f, 0, 1.0f, 0.0f, 0.0f, delay};
}

using arenatest::expectConsistentList;

// Records the first n values from a seed, so a test can reseed, run code, and compare the next
// draw to tell how many values that code took.
std::vector<int> randSequence(unsigned seed, int n)
{
    srand(seed);
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(rand());
    return values;
}

} // namespace

struct CapCase {
    int before;
    int after;
};

void PrintTo(const CapCase& c, std::ostream* os)
{
    *os << c.before << " particles";
}

class ParticleCap : public ParticleFixture, public ::testing::WithParamInterface<CapCase> {};

// Spawn still accepts a particle when the count is 200, giving 201, but refuses one at 201 and
// leaves the tail untouched.
TEST_P(ParticleCap, SpawnStopsAbove200)
{
    ParticleSystem ps;
    for (int i = 0; i < GetParam().before; ++i)
        ps.spawn(plainParticle(0.0f, 0.0f));
    ASSERT_EQ(ps.count, GetParam().before);
    Particle* oldTail = ps.tail;

    ps.spawn(plainParticle(0.5f, 0.5f));

    EXPECT_EQ(ps.count, GetParam().after);
    if (GetParam().after == GetParam().before)
        EXPECT_EQ(ps.tail, oldTail);
    else
        EXPECT_EQ(ps.tail->pos.x, 0.5f);
    expectConsistentList(ps);
}

INSTANTIATE_TEST_SUITE_P(Counts, ParticleCap, ::testing::Values(CapCase{200, 201}, CapCase{201, 201}),
                         [](const ::testing::TestParamInfo<CapCase>& info) {
                             // Names each case by its starting count, e.g. With200.
                             return "With" + std::to_string(info.param.before);
                         });

TEST_F(ParticleFixture, ExplosionSpawnsThreeSmokesThenFiveSparksFromSixteenDraws)
{
    const unsigned seed = 12345;
    // Seventeen values: sixteen for the explosion and one to show the next draw continues right
    // after them.
    std::vector<int> r = randSequence(seed, 17);

    ParticleSystem ps;
    srand(seed);
    ps.explode(700, 0.3f, -0.2f);
    EXPECT_EQ(rand(), r[16]) << "an explosion takes exactly 16 values";

    ASSERT_EQ(ps.count, 8);
    // The factor is about 1/700, so a strength of 700 gives s near 1.0.
    float s = 700 * 0.0014285714f;
    int i = 0;
    for (Particle* p = ps.head; p; p = p->next, ++i) {
        bool smoke = i < 3;
        // Each particle takes two draws in order, the even one for its size and the odd one for
        // its direction.
        int sizeDraw = r[2 * i] % 100;
        int deg = r[2 * i + 1] % 360;
        float size = sizeDraw * (smoke ? 0.01f : 0.005f);
        SCOPED_TRACE(i);
        EXPECT_EQ(p->pos.x, 0.3f);
        EXPECT_EQ(p->pos.y, -0.2f);
        EXPECT_EQ(p->w, size);
        EXPECT_EQ(p->h, size);
        // Sparks wait as long as their size before starting; smoke starts at once.
        EXPECT_EQ(p->delay, smoke ? 0.0f : size);
        // Grey smoke fades evenly and slowly; white-hot sparks cool through
        // yellow and red as blue, then green, go first.
        const Rgba colour = smoke ? Rgba{0.2f, 0.2f, 0.2f, 0.55f} : Rgba{0.9f, 0.9f, 0.8f, 0.55f};
        const Rgba rate = smoke ? Rgba{-0.005f, -0.005f, -0.005f, -0.02f} : Rgba{-0.06f, -0.1f, -0.15f, -0.05f};
        EXPECT_EQ(p->colour.r, colour.r);
        EXPECT_EQ(p->colour.g, colour.g);
        EXPECT_EQ(p->colour.b, colour.b);
        EXPECT_EQ(p->colour.a, colour.a);
        EXPECT_EQ(p->colourRate.r, rate.r);
        EXPECT_EQ(p->colourRate.g, rate.g);
        EXPECT_EQ(p->colourRate.b, rate.b);
        EXPECT_EQ(p->colourRate.a, rate.a);
        EXPECT_EQ(p->life, 50.0f);
        EXPECT_EQ(p->decay, 1.0f);
        EXPECT_EQ(p->dw, -0.0005f);
        EXPECT_EQ(p->dh, -0.0005f);
        EXPECT_EQ(p->force, Vec2());
        EXPECT_EQ(p->mass, 1.0f);
        EXPECT_EQ(p->angle, 0.0f);
        EXPECT_EQ(p->spin, 0.0f);
        EXPECT_EQ(p->frame, 0);
        // The sine drives x and the cosine y at half the reach; smoke at a
        // quarter of the strength, sparks at a half. Allegro's table is
        // close to, not equal to, the true functions.
        double radians = deg * 0.711111 * (2.0 * 3.14159265358979323846) / 256.0;
        double reach = s / (smoke ? 4.0 : 2.0);
        EXPECT_NEAR(p->vel.x, std::sin(radians) * reach, 0.002);
        EXPECT_NEAR(p->vel.y, std::cos(radians) * reach / 2.0, 0.002);
    }
}

TEST_F(ParticleFixture, ExplosionIntoFullSystemStillTakesItsSixteenDraws)
{
    ParticleSystem ps;
    for (int i = 0; i < 201; ++i)
        ps.spawn(plainParticle(0.0f, 0.0f));
    Particle* head = ps.head;
    Particle* tail = ps.tail;
    std::vector<int> r = randSequence(777, 17);

    srand(777);
    // The full list refuses all eight particles, yet explode still consumes sixteen values, so
    // later random sequences do not shift with the particle count.
    ps.explode(100, 0.0f, 0.0f);

    EXPECT_EQ(rand(), r[16]);
    EXPECT_EQ(ps.count, 201);
    EXPECT_EQ(ps.head, head);
    EXPECT_EQ(ps.tail, tail);
}

TEST_F(ParticleFixture, ExplosionOfStrengthZeroStaysAtTheCentreAndStillFades)
{
    ParticleSystem ps;
    srand(99);
    ps.explode(0, -0.4f, 0.6f);
    ASSERT_EQ(ps.count, 8);
    for (Particle* p = ps.head; p; p = p->next) {
        EXPECT_EQ(p->vel.x, 0.0f);
        EXPECT_EQ(p->vel.y, 0.0f);
    }
    // Every particle has left its delay after 20 updates (sizes stay
    // below 0.5); they stay put but lose alpha.
    for (int i = 0; i < 20; ++i)
        ps.update(0.2f);
    for (Particle* p = ps.head; p; p = p->next) {
        EXPECT_EQ(p->pos.x, -0.4f);
        EXPECT_EQ(p->pos.y, 0.6f);
        EXPECT_LT(p->colour.a, 0.55f);
    }
}

// One update of a lone particle, from a start state to the expected result.
struct StepCase {
    const char* name;
    float r, g, b, a;
    float rateA, rateR;
    float w, dw;
    float angle, spin;
    // expected after one update at dt 0.2
    bool alive;
    float expR, expA, expW, expAngle;
    // Height defaults to a fixed 0.1 with no shrink, so only the height case must set these last
    // two fields.
    float h = 0.1f, dh = 0.0f;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParticleStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ParticleStep, FadesShrinksClampsWrapsAndDies)
{
    const StepCase& c = GetParam();
    Particle p;
    p.colour = Rgba{c.r, c.g, c.b, c.a};
    p.colourRate = Rgba{c.rateR, 0.0f, 0.0f, c.rateA};
    p.life = 50.0f;
    p.decay = 1.0f;
    p.w = c.w;
    p.h = c.h;
    p.dh = c.dh;
    p.dw = c.dw;
    p.angle = c.angle;
    p.spin = c.spin;

    p.update(0.2f);

    EXPECT_EQ(p.life > 0.0f, c.alive);
    // One update at decay 1 and dt 0.2 takes life from 50 to 49.8; a particle found dead has its
    // life set to 0.
    EXPECT_EQ(p.life, c.alive ? 49.8f : 0.0f);
    EXPECT_FLOAT_EQ(p.colour.r, c.expR);
    EXPECT_FLOAT_EQ(p.colour.a, c.expA);
    EXPECT_FLOAT_EQ(p.w, c.expW);
    EXPECT_FLOAT_EQ(p.angle, c.expAngle);
}

// Colour, alpha and spin change by rate * dt while width shrinks by dw per update: alpha 0.5 - 1 *
// 0.2 = 0.3, width 0.1 - 0.05 = 0.05, angle 350 + 100 * 0.2 = 370 wraps to 10, and 350 + 4000 *
// 0.2 = 1150 loses only one 360 to give 790. Exactly 360 is kept, and black or zero size kills.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleStep,
    ::testing::Values(
        // name, r g b a, rateA rateR, w dw, angle spin, alive, r a w angle
        StepCase{"fades", 1, 1, 1, 0.5f, -1.0f, 0, 0.1f, 0, 0, 0, true, 1, 0.3f, 0.1f, 0},
        StepCase{"alphaBelowZeroDies", 1, 1, 1, 0.1f, -1.0f, 0, 0.1f, 0, 0, 0, false, 1, 0, 0.1f, 0},
        StepCase{"shrinks", 1, 1, 1, 1, 0, 0, 0.1f, -0.05f, 0, 0, true, 1, 1, 0.05f, 0},
        StepCase{"widthNeverBelowZero", 1, 1, 1, 1, 0, 0, 0.0f, -0.0005f, 0, 0, false, 1, 1, 0, 0},
        StepCase{"heightNeverBelowZero", 1, 1, 1, 1, 0, 0, 0.1f, 0, 0, 0, false, 1, 1, 0.1f, 0, 0.0f, -0.0005f},
        StepCase{"colourAboveOneClamped", 0.9f, 1, 1, 1, 0, 5.0f, 0.1f, 0, 0, 0, true, 1, 1, 0.1f, 0},
        StepCase{"blackDies", 0, 0, 0, 0.5f, 0, 0, 0.1f, 0, 0, 0, false, 0, 0.5f, 0.1f, 0},
        StepCase{"darkRedLives", 0.1f, 0, 0, 0.5f, 0, 0, 0.1f, 0, 0, 0, true, 0.1f, 0.5f, 0.1f, 0},
        StepCase{"angleWrapsDown", 1, 1, 1, 1, 0, 0, 0.1f, 0, 350, 100, true, 1, 1, 0.1f, 10},
        StepCase{"angleExactly360Stays", 1, 1, 1, 1, 0, 0, 0.1f, 0, 360, 0, true, 1, 1, 0.1f, 360},
        StepCase{"angleWrapsUp", 1, 1, 1, 1, 0, 0, 0.1f, 0, 5, -100, true, 1, 1, 0.1f, 345},
        StepCase{"angleOneWrapOnly", 1, 1, 1, 1, 0, 0, 0.1f, 0, 350, 4000, true, 1, 1, 0.1f, 790}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(ParticleMotion, ForceOverMassThenPositionWithTheNewVelocity)
{
    Particle p;
    p.colour = Rgba{1, 1, 1, 1};
    p.life = 10.0f;
    p.decay = 1.0f;
    p.w = p.h = 0.1f;
    p.vel.set(1.0f, 0.0f);
    p.force.set(0.0f, 4.0f);
    p.mass = 2.0f;

    // Velocity gains force / mass * dt = (0, 4) / 2 * 0.5 = (0, 1) first, then position moves by
    // the new velocity (1, 1) * 0.5, and life drops by decay * dt.
    p.update(0.5f);

    EXPECT_FLOAT_EQ(p.vel.x, 1.0f);
    EXPECT_FLOAT_EQ(p.vel.y, 1.0f);
    EXPECT_FLOAT_EQ(p.pos.x, 0.5f);
    EXPECT_FLOAT_EQ(p.pos.y, 0.5f);
    EXPECT_FLOAT_EQ(p.life, 9.5f);
}

TEST_F(ParticleFixture, DelayedParticleIsFrozenAndInvisibleUntilItsDelayRunsOut)
{
    ParticleSystem ps;
    ParticleParams params = plainParticle(0.0f, 0.0f, 0.3f);
    params.velX = 1.0f;
    params.rateA = -0.1f;
    ps.spawn(params);
    Particle* p = ps.head;

    auto drawnBrightness = [&ps]() {
        clearBackBuffer(0, 0, 0);
        ps.draw();
        return readWorldPixel(0.0f, 0.0f).r;
    };

    EXPECT_EQ(drawnBrightness(), 0) << "not drawn before its first update";
    // A delay of 0.3 loses 0.2 per update: 0.1 is left after the first, and the second takes it
    // below zero.
    ps.update(0.2f);
    EXPECT_EQ(drawnBrightness(), 0) << "delay 0.1 left";
    EXPECT_EQ(p->pos.x, 0.0f);
    EXPECT_EQ(p->colour.a, 1.0f);

    ps.update(0.2f);
    EXPECT_LT(p->delay, 0.0f);
    EXPECT_EQ(p->pos.x, 0.0f) << "the update that ends the delay does not move it";
    EXPECT_EQ(p->life, 50.0f);
    EXPECT_GT(drawnBrightness(), 200) << "drawn from then on";

    // Only the third update moves it by 1.0 * 0.2 and fades alpha by 0.1 * 0.2 to 0.98.
    ps.update(0.2f);
    EXPECT_FLOAT_EQ(p->pos.x, 0.2f);
    EXPECT_FLOAT_EQ(p->colour.a, 0.98f);
}

TEST_F(ParticleFixture, DeadParticlesAreUnlinkedInTheSamePass)
{
    ParticleSystem ps;
    ParticleParams dying = plainParticle(0.0f, 0.0f);
    // An alpha rate of -10 takes alpha from 1 to -1 in one update of 0.2, so these die in the
    // first pass.
    dying.rateA = -10.0f;
    ParticleParams lasting = plainParticle(0.0f, 0.0f);

    // A dying particle at the head, in the middle and at the tail.
    ps.spawn(dying);
    ps.spawn(lasting);
    ps.spawn(dying);
    ps.spawn(lasting);
    ps.spawn(dying);
    Particle* second = ps.head->next;
    Particle* fourth = second->next->next;

    ps.update(0.2f);

    EXPECT_EQ(ps.count, 2);
    EXPECT_EQ(ps.head, second);
    EXPECT_EQ(ps.tail, fourth);
    expectConsistentList(ps);

    // A life that runs out exactly at 0 goes too.
    second->life = 0.2f;
    fourth->life = 0.2f;
    ps.update(0.2f);
    EXPECT_EQ(ps.count, 0);
    EXPECT_EQ(ps.head, nullptr);
    EXPECT_EQ(ps.tail, nullptr);
}

TEST_F(ParticleFixture, ClearEmptiesTheSystemAndLeavesItUsable)
{
    ParticleSystem ps;
    // Clearing an empty system must be harmless.
    ps.clear();
    EXPECT_EQ(ps.count, 0);

    for (int i = 0; i < 201; ++i)
        ps.spawn(plainParticle(0.0f, 0.0f));
    ps.clear();
    EXPECT_EQ(ps.count, 0);
    EXPECT_EQ(ps.head, nullptr);
    EXPECT_EQ(ps.tail, nullptr);

    // A single spawn after clear must be both head and tail, showing clear reset the list ends.
    ps.spawn(plainParticle(0.1f, 0.0f));
    EXPECT_EQ(ps.count, 1);
    EXPECT_EQ(ps.head, ps.tail);
    EXPECT_EQ(ps.head->pos.x, 0.1f);
    expectConsistentList(ps);
}

TEST_F(ParticleFixture, ParticleDrawsAdditivelyWithItsTint)
{
    ParticleSystem ps;
    ParticleParams params = plainParticle(0.2f, 0.1f);
    params.r = 0.4f;
    params.g = 0.2f;
    params.b = 0.0f;
    params.a = 0.5f;
    ps.spawn(params);

    clearBackBuffer(100, 100, 100);
    ps.draw();

    // Added on top of the background: 255 * colour * alpha more.
    Rgb centre = readWorldPixel(0.2f, 0.1f);
    EXPECT_NEAR(centre.r, 100 + 51, 2);
    EXPECT_NEAR(centre.g, 100 + 25, 2);
    EXPECT_NEAR(centre.b, 100, 2);
    Rgb outside = readWorldPixel(0.2f, 0.3f);
    EXPECT_EQ(outside.r, 100);
}
