/*
 * Tests ProjectileManager. They cover firing records into its linked list of shots and missiles,
 * aging and unlinking them on update, missile steering under a speed cap, missile trail puffs,
 * additive shot layers, the missile sprite's blending, and the release of GL textures on
 * destruction. Each test builds its own manager after the fixture has written the art, fires
 * records made by bolt(), then drives update() and draw(). Results are read either from list
 * fields or from pixels read back after clearBackBuffer(), so every drawing check needs that clear
 * before draw().
 */
#include "ArenaTestSupport.h"
#include "arena/ProjectileManager.h"
#include "arena/Shot.h"

#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>
#include <GL/gl.h>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// Art for a run: all-white "Particles.bmp", and a "pBullets.bmp" whose cell
// 0 is white and cell 1 pure green, so a read-back pixel tells the slot.
class ProjectileFixture : public arenatest::WhiteParticleArtTest {
protected:
    // Before writing the sheet, the base SetUp has to run so that artDir() names a folder that is
    // ready for this run's art.
    void SetUp() override
    {
        arenatest::WhiteParticleArtTest::SetUp();
        // The lambda maps each pixel to a 0xRRGGBB value. Pixels in x 32..63 with y below 32 are
        // green and the rest are white.
        writeBmp24(artDir() + "/pBullets.bmp", 256, 256,
                   [](int x, int y) { return x >= 32 && x < 64 && y < 32 ? 0x00FF00u : 0xFFFFFFu; });
    }
};

// The ship's kind of record: a blue-white bolt living 30 time units.
ProjectileParams bolt(ProjectileKind kind, float x, float y, float vx, float vy)
{
    // The values are positional, so they follow ProjectileParams' field order: kind first, then
    // position x, y and velocity vx, vy. Tests that change damage, life, size or colour do it by
    // field name afterwards.
    return ProjectileParams{kind, -1.0f, x, y, vx, vy, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, 30.0f, 1.0f, 0.1f, 0.1f, 0.0f, 0.0f, 0, 1.0f, 0.0f, 0.0f};
}

// The length is taken by walking the links, so it can be compared against the manager's own count.
int listLength(const ProjectileManager& m)
{
    return arenatest::walkList(m);
}

} // namespace

// Damage -1 comes out as 100 on a Shot and 120 on a Missile. The values 0, 55 and -1.5 are kept as
// given, so only exactly -1 is replaced. expectKind is the value stored in the record: 0 for a
// Shot, 1 for a Missile.
struct FireCase {
    ProjectileKind kind;
    float damage;
    float expectDamage;
    float expectKind;
};

// gtest calls this to print a failing parameter instead of dumping its raw bytes.
void PrintTo(const FireCase& c, std::ostream* os)
{
    *os << "kind " << static_cast<int>(c.kind) << " damage " << c.damage;
}

class ProjectileFire : public ProjectileFixture, public ::testing::WithParamInterface<FireCase> {};

TEST_P(ProjectileFire, CreatesTheKindWithItsDamage)
{
    const FireCase& c = GetParam();
    ProjectileManager m;
    ProjectileParams p = bolt(c.kind, 0.1f, 0.2f, 0.01f, 0.02f);
    p.damage = c.damage;
    m.fire(p);

    ASSERT_EQ(m.count, 1);
    Shot* s = m.head;
    EXPECT_EQ(s->kind, c.expectKind);
    EXPECT_EQ(s->damage, c.expectDamage);
    // Only the Missile kind yields the Missile subclass, which is what the steering and trail code
    // needs.
    EXPECT_EQ(dynamic_cast<Missile*>(s) != nullptr, c.kind == ProjectileKind::Missile);
    EXPECT_EQ(s->sheet, &m.sheet);
    EXPECT_EQ(s->trail, &m.trail);
    EXPECT_EQ(s->target, Vec2());
    EXPECT_EQ(s->delay, 0.0f);
    EXPECT_EQ(s->life, 30.0f);
    EXPECT_EQ(s->pos, Vec2().set(0.1f, 0.2f));
    EXPECT_EQ(s->vel, Vec2().set(0.01f, 0.02f));
}

// Test names come from the kind and the damage. gtest rejects duplicate names, so two cases with
// the same kind and damage could not both be listed.
INSTANTIATE_TEST_SUITE_P(Records, ProjectileFire,
                         ::testing::Values(FireCase{ProjectileKind::Shot, -1.0f, 100.0f, 0.0f},
                                           FireCase{ProjectileKind::Missile, -1.0f, 120.0f, 1.0f},
                                           FireCase{ProjectileKind::Shot, 0.0f, 0.0f, 0.0f},
                                           FireCase{ProjectileKind::Missile, 55.0f, 55.0f, 1.0f},
                                           FireCase{ProjectileKind::Shot, -1.5f, -1.5f, 0.0f}),
                         [](const ::testing::TestParamInfo<FireCase>& info) {
                             return (info.param.kind == ProjectileKind::Missile ? "MissileDamage" : "ShotDamage") +
                                    arenatest::numberName(info.param.damage);
                         });

// Kind values 2 and -1 are outside the enum. fire() skips them without creating a record, and the
// order of the rest is kept, so 0.2 and 0.4 never appear.
TEST_F(ProjectileFixture, FireAppendsInOrderAndIgnoresUnknownKinds)
{
    ProjectileManager m;
    m.fire(bolt(ProjectileKind::Shot, 0.1f, 0, 0, 0));
    m.fire(bolt(static_cast<ProjectileKind>(2), 0.2f, 0, 0, 0));
    m.fire(bolt(ProjectileKind::Missile, 0.3f, 0, 0, 0));
    m.fire(bolt(static_cast<ProjectileKind>(-1), 0.4f, 0, 0, 0));
    m.fire(bolt(ProjectileKind::Shot, 0.5f, 0, 0, 0));

    ASSERT_EQ(m.count, 3);
    EXPECT_EQ(listLength(m), 3);
    EXPECT_EQ(m.head->pos.x, 0.1f);
    EXPECT_EQ(m.head->next->pos.x, 0.3f);
    EXPECT_EQ(m.tail->pos.x, 0.5f);
}

// With life 30 and a step of 0.2, it takes 150 updates to use up. After 149 updates it is alive at
// x = 149 × 0.05 × 0.2 = 1.49. The 150th update unlinks it and empties both ends of the list.
TEST_F(ProjectileFixture, UnhitShotLivesThirtyTimeUnits)
{
    ProjectileManager m;
    m.fire(bolt(ProjectileKind::Shot, 0, 0, 0.05f, 0));
    for (int i = 0; i < 149; ++i)
        m.update(0.2f);
    ASSERT_EQ(m.count, 1);
    EXPECT_GT(m.head->life, 0.0f);
    // Not clamped to the arena: it has flown far past the edge.
    EXPECT_NEAR(m.head->pos.x, 1.49f, 1e-4);

    m.update(0.2f);
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.head, nullptr);
    EXPECT_EQ(m.tail, nullptr);
}

TEST_F(ProjectileFixture, LifeOfExactlyZeroIsKeptAndDrawnForOneMoreFrame)
{
    ProjectileManager m;
    m.fire(bolt(ProjectileKind::Shot, -0.5f, 0, 0, 0));
    m.fire(bolt(ProjectileKind::Shot, 0.0f, 0, 0, 0));
    m.fire(bolt(ProjectileKind::Missile, 0.5f, 0, 0, 0));
    // The records are saved before any update so they can be compared by identity once the others
    // have been removed.
    Shot* first = m.head;
    Shot* middle = first->next;
    Shot* last = m.tail;

    // One aged to exactly 0 by its own decay, one set to 0 after the
    // update, as the collision pass does on a hit.
    middle->life = 0.2f;
    m.update(0.2f);
    EXPECT_EQ(middle->life, 0.0f);
    ASSERT_EQ(m.count, 3);
    last->life = 0.0f;

    // A black background makes the blue of the shot and the green of the missile cell stand out
    // against it.
    clearBackBuffer(0, 0, 0);
    m.draw();
    EXPECT_GT(readWorldPixel(0.0f, 0.0f).b, 100) << "a spent shot is still drawn";
    EXPECT_GT(readWorldPixel(0.5f, 0.0f).g, 100) << "a hit missile is still drawn";

    // This update drops both zero-life records. first keeps life 29.6, becomes head and tail
    // alone, and its next link is cleared.
    m.update(0.2f);
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.head, first);
    EXPECT_EQ(m.tail, first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(listLength(m), 1);
}

struct SteerCase {
    const char* name;
    Vec2 pos, vel, target;
    Vec2 expectPos, expectVel;
};

void PrintTo(const SteerCase& c, std::ostream* os)
{
    *os << c.name;
}

Vec2 v(float x, float y)
{
    return Vec2().set(x, y);
}

class MissileSteering : public ProjectileFixture, public ::testing::WithParamInterface<SteerCase> {};

// Each case runs one update of 0.2. Position moves by the old velocity times 0.2, and the steering
// then works from that new position.
TEST_P(MissileSteering, OneUpdate)
{
    const SteerCase& c = GetParam();
    ProjectileManager m;
    m.fire(bolt(ProjectileKind::Missile, c.pos.x, c.pos.y, c.vel.x, c.vel.y));
    m.head->target = c.target;

    m.update(0.2f);

    EXPECT_NEAR(m.head->pos.x, c.expectPos.x, 1e-6);
    EXPECT_NEAR(m.head->pos.y, c.expectPos.y, 1e-6);
    EXPECT_NEAR(m.head->vel.x, c.expectVel.x, 1e-6);
    EXPECT_NEAR(m.head->vel.y, c.expectVel.y, 1e-6);
}

// Example for steersThenCaps: the missile moves 0.3 × 0.2 = 0.06, so the target at (0.06, 5) lies
// straight up. The velocity gains 0.005 in y, giving (0.3, 0.005). That is then scaled to length
// 0.1, which gives about (0.0999861, 0.00166644). In onItsTargetGetsNoSteering the direction to
// the target has zero length, and the velocity stays zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissileSteering,
    ::testing::Values(
        SteerCase{"noTargetFliesStraight", v(0, 0), v(0.05f, 0), v(0, 0), v(0.01f, 0), v(0.05f, 0)},
        SteerCase{"tooFastIsSlowedWithoutTarget", v(0, 0), v(0.3f, 0.4f), v(0, 0), v(0.06f, 0.08f),
                  v(0.06f, 0.08f)},
        // Moves with the old velocity, then turns toward the target from the new position.
        SteerCase{"steersFromNewPosition", v(0, 0), v(0.02f, 0), v(0.004f, 1), v(0.004f, 0), v(0.02f, 0.005f)},
        SteerCase{"steersThenCaps", v(0, 0), v(0.3f, 0), v(0.06f, 5), v(0.06f, 0), v(0.0999861f, 0.00166644f)},
        SteerCase{"onItsTargetGetsNoSteering", v(0.5f, 0.5f), v(0, 0), v(0.5f, 0.5f), v(0.5f, 0.5f), v(0, 0)}),
    [](const ::testing::TestParamInfo<SteerCase>& info) { return std::string(info.param.name); });

// The missile is fired to the right while its target lies up and to the left. A life of 1000 keeps
// it alive through all 300 updates.
TEST_F(ProjectileFixture, HomingMissileTurnsToItsTargetUnderTheSpeedCap)
{
    ProjectileManager m;
    ProjectileParams p = bolt(ProjectileKind::Missile, 0, 0, 0.1f, 0);
    p.life = 1000.0f;
    m.fire(p);
    Shot* missile = m.head;
    missile->target = v(-1.5f, 1.0f);

    float closest = missile->pos.distanceTo(missile->target);
    for (int i = 0; i < 300; ++i) {
        m.update(0.2f);
        // The speed is checked after every update, so even while it is turning the speed never
        // exceeds the cap of 0.1.
        ASSERT_LE(missile->vel.length(), 0.1f + 1e-7f) << "update " << i;
        closest = std::min(closest, missile->pos.distanceTo(missile->target));
    }
    // Fired away from the target, it has come round and reached it.
    EXPECT_LT(closest, 0.02f);
}

// Over the first five frames the timer runs 0.2, 0.4, 0.6, 0.8, then back to 0. Each return to 0
// adds two puffs, so the count is 2 × (frame / 5): 0, then 2 from frame 5, then 4 from frame 10.
TEST_F(ProjectileFixture, MissileLeavesTwoTrailPuffsEveryFifthFrame)
{
    ProjectileManager m;
    m.fire(bolt(ProjectileKind::Missile, 0, 0, 0.05f, 0.0f));
    auto* missile = static_cast<Missile*>(m.head);

    const float timers[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.0f};
    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE(frame);
        // The squad's rhythm: updates, then the craft's draw and the squad's.
        m.update(0.2f);
        m.draw();
        m.draw();
        EXPECT_FLOAT_EQ(missile->trailTimer, timers[(frame - 1) % 5]);
        EXPECT_EQ(m.trail.count, 2 * (frame / 5));
        if (frame == 5) {
            // Both puffs sit a little behind the missile and drift after it.
            for (Particle* puff = m.trail.head; puff; puff = puff->next) {
                EXPECT_FLOAT_EQ(puff->pos.x, missile->pos.x - 0.005f);
                EXPECT_FLOAT_EQ(puff->vel.x, 0.03f);
                EXPECT_EQ(puff->colour.a, 0.7f);
                EXPECT_EQ(puff->w, 0.2f);
            }
        }
    }

    // Clearing the projectiles leaves their trail to fade out on its own.
    m.clear();
    // clear() removes only the projectiles. update() still ages the trail, and 30 updates of 0.2
    // are enough for the four puffs to fade out.
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.trail.count, 4);
    for (int i = 0; i < 30; ++i)
        m.update(0.2f);
    EXPECT_EQ(m.trail.count, 0);
}

struct ShotDrawCase {
    const char* name;
    Vec2 vel;
    float sampleX;
    // The alpha that the layers covering the sample add up to.
    float alphaSum;
};

void PrintTo(const ShotDrawCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShotDrawing : public ProjectileFixture, public ::testing::WithParamInterface<ShotDrawCase> {};

// The layers add onto the grey 50 background, scaled by their summed alpha. For coreOnly, red is
// 50 + 0.4 × 255 × 0.3 ≈ 80.6 and green is about 65.3. Blue stays at 50 because the shot has no
// blue.
TEST_P(ShotDrawing, LayersAddOntoTheBackground)
{
    const ShotDrawCase& c = GetParam();
    ProjectileManager m;
    ProjectileParams p = bolt(ProjectileKind::Shot, 0, 0, c.vel.x, c.vel.y);
    p.r = 0.4f;
    p.g = 0.2f;
    p.b = 0.0f;
    p.a = 0.3f;
    m.fire(p);

    clearBackBuffer(50, 50, 50);
    m.draw();

    Rgb got = readWorldPixel(c.sampleX, 0.0f);
    EXPECT_NEAR(got.r, 50 + 0.4f * 255 * c.alphaSum, 2.0);
    EXPECT_NEAR(got.g, 50 + 0.2f * 255 * c.alphaSum, 2.0);
    EXPECT_EQ(got.b, 50);
}

// Moving right at 0.4 with size 0.1: core 0.07 wide at the shot, trail
// 0.1 wide centred 0.1 behind, glow 0.2 wide centred 0.2 behind.
INSTANTIATE_TEST_SUITE_P(
    Samples, ShotDrawing,
    ::testing::Values(ShotDrawCase{"coreOnly", v(0.4f, 0), 0.0f, 0.3f},
                      ShotDrawCase{"trailOnly", v(0.4f, 0), -0.07f, 0.5f},
                      ShotDrawCase{"trailAndGlow", v(0.4f, 0), -0.125f, 0.6f},
                      ShotDrawCase{"glowOnly", v(0.4f, 0), -0.25f, 0.1f},
                      ShotDrawCase{"ahead", v(0.4f, 0), 0.06f, 0.0f},
                      ShotDrawCase{"standingStillAllLayersMeet", v(0, 0), 0.0f, 0.9f},
                      ShotDrawCase{"standingStillGlowEdge", v(0, 0), 0.08f, 0.1f}),
    [](const ::testing::TestParamInfo<ShotDrawCase>& info) { return std::string(info.param.name); });

// The cell-1 green comes out at full strength even though the record's colour is 0.1. This shows
// the sprite takes its colour from the sheet and replaces the red background rather than adding to
// it.
TEST_F(ProjectileFixture, MissileIsDrawnFromSlotOneWithNormalBlending)
{
    ProjectileManager m;
    ProjectileParams p = bolt(ProjectileKind::Missile, 0.5f, 0.5f, 0, 0);
    p.w = p.h = 0.5f;
    p.r = p.g = p.b = 0.1f;
    m.fire(p);

    clearBackBuffer(200, 0, 0);
    m.draw();

    Rgb centre = readWorldPixel(0.5f, 0.5f);
    EXPECT_NEAR(centre.r, 0, 1) << "covers the background rather than adding to it";
    EXPECT_NEAR(centre.g, 255, 1);
    EXPECT_NEAR(centre.b, 0, 1);
    // Always 0.07 across, whatever its own size.
    EXPECT_EQ(readWorldPixel(0.56f, 0.5f).r, 200);
}

// Forty rounds of creating and destroying managers check that destroying them with live
// projectiles and particles deletes each texture. glIsTexture returns false once a texture name
// has been deleted.
TEST_F(ProjectileFixture, ManagersCanBeMadeAndDestroyedManyTimes)
{
    for (int cycle = 0; cycle < 40; ++cycle) {
        GLuint bulletTexture, trailTexture, worldTexture;
        {
            ProjectileManager m;
            ParticleSystem world;
            bulletTexture = m.sheet.slots[0].texture;
            trailTexture = m.trail.sheet.slots[0].texture;
            worldTexture = world.sheet.slots[0].texture;
            ASSERT_TRUE(glIsTexture(bulletTexture));
            ASSERT_TRUE(glIsTexture(trailTexture));

            for (int i = 0; i < 3; ++i) {
                m.fire(bolt(ProjectileKind::Shot, 0, 0, 0.05f, 0));
                m.fire(bolt(ProjectileKind::Missile, 0, 0, 0.05f, 0));
                m.tail->target = v(0.3f, 0.3f);
            }
            world.explode(100, 0, 0);
            for (int frame = 0; frame < 6; ++frame) {
                m.update(0.2f);
                m.draw();
                world.update(0.2f);
            }
            // Destroyed with projectiles in flight and particles alive.
            ASSERT_EQ(m.count, 6);
            ASSERT_GT(m.trail.count, 0);
            ASSERT_GT(world.count, 0);
        }
        EXPECT_FALSE(glIsTexture(bulletTexture));
        EXPECT_FALSE(glIsTexture(trailTexture));
        EXPECT_FALSE(glIsTexture(worldTexture));
    }
}
