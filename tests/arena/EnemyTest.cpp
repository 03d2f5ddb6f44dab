/*
 * Checks the shared Enemy behaviour and the MiniCopter, which the factory builds as a plain Enemy.
 * The shared part covers the box overlap test, damage and its hit flash, and the arena clamp of a
 * bare Entity. It also covers what a death in the update walk leaves: score for the last hitter, a
 * floating text, eight explosion particles and one sound. The MiniCopter part drives its update
 * directly with a private spawn queue to read its volleys, movement and facing. It then draws the
 * copter to check which sheet cell shows, the mirroring, the white hit silhouette, the animation
 * rate and the exhaust puff.
 */
#include <gtest/gtest.h>

#include "EnemyTestSupport.h"

#include "arena/Brain.h"
#include "arena/Grunt.h"

#include <cstdlib>

using namespace enemytest;

namespace {

// ---- The box test, damage and the arena clamp ----------------------------

struct OverlapCase {
    // The other box, and whether overlaps should report it.
    float x, y, w, h;
    int32_t expected;
};

class EnemyBoxTest : public RealDataTest, public testing::WithParamInterface<OverlapCase> {};

// The cases fit boxes centred on their positions with w and h as full sizes. The copter reaches
// 0.05 each way, and a 0.1 box at x 0.1 reaches back to 0.05, so the edges meet and count.
TEST_P(EnemyBoxTest, BoxTestCountsTouchingEdgesAndIgnoresTheKind)
{
    const OverlapCase& c = GetParam();
    Enemy* e = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    ASSERT_EQ(e->w, 0.1f);
    ASSERT_EQ(e->h, 0.1f);
    // The last argument is 0 and then 1, and the answer must not change.
    EXPECT_EQ(e->overlaps(c.x, c.y, c.w, c.h, 0), c.expected);
    EXPECT_EQ(e->overlaps(c.x, c.y, c.w, c.h, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, EnemyBoxTest,
                         testing::Values(OverlapCase{0.1f, 0.0f, 0.1f, 0.1f, 1},     // edges touch on the right
                                         OverlapCase{0.1001f, 0.0f, 0.1f, 0.1f, 0},  // just apart
                                         OverlapCase{-0.1f, 0.0f, 0.1f, 0.1f, 1},    // touch on the left
                                         OverlapCase{-0.1001f, 0.0f, 0.1f, 0.1f, 0},
                                         OverlapCase{0.0f, 0.1f, 0.1f, 0.1f, 1},     // above
                                         OverlapCase{0.0f, -0.1001f, 0.1f, 0.1f, 0}, // below, apart
                                         OverlapCase{0.06f, 0.06f, 0.02f, 0.02f, 1}, // corner touch
                                         OverlapCase{0.0f, 0.0f, 0.0f, 0.0f, 1},     // a point inside
                                         OverlapCase{0.2f, 0.0f, 0.4f, 0.01f, 1}),   // the other box is wide
                         [](const testing::TestParamInfo<OverlapCase>& info) {
                             const OverlapCase& c = info.param;
                             return "X" + arenatest::numberName(c.x) + "Y" + arenatest::numberName(c.y) + "W" +
                                    arenatest::numberName(c.w) + "H" + arenatest::numberName(c.h);
                         });

// The flash is set, not added, to the damage over 100: 100 gives 1.0, then 30 gives 0.3.
TEST_F(RealDataTest, DamageLowersHealthAndReplacesTheFlash)
{
    Enemy* e = spawn(ENEMY_GRUNT, at(0.0f, 0.0f));
    e->takeDamage(100.0f);
    EXPECT_FLOAT_EQ(e->health, 0.0f);
    EXPECT_FLOAT_EQ(e->flashTimer, 1.0f);
    e->takeDamage(30.0f);
    EXPECT_FLOAT_EQ(e->health, -30.0f);
    EXPECT_FLOAT_EQ(e->flashTimer, 0.3f);
    // A hit of nothing stops a running flash.
    e->takeDamage(0.0f);
    EXPECT_FLOAT_EQ(e->health, -30.0f);
    EXPECT_EQ(e->flashTimer, 0.0f);
}

TEST_F(RealDataTest, FlashRunsDownToZeroAndStops)
{
    Enemy* e = spawn(ENEMY_GRUNT, at(0.0f, 0.0f));
    e->flashTimer = 0.5f;
    // Each tick takes 0.2 off: 0.5 goes to 0.3, then 0.1, and the third tick stops at 0 rather
    // than going to -0.1.
    e->tickTimers(0.2f);
    EXPECT_FLOAT_EQ(e->flashTimer, 0.3f);
    e->tickTimers(0.2f);
    e->tickTimers(0.2f);
    EXPECT_EQ(e->flashTimer, 0.0f);
    e->tickTimers(0.2f);
    EXPECT_EQ(e->flashTimer, 0.0f);
}

struct ClampCase {
    // Start position, then the expected clamped position.
    float x, y, ex, ey;
};

class ClampTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, KeepsThePositionInsideTheArena)
{
    // A bare Entity, with no manager needed.
    Entity e;
    e.pos = at(GetParam().x, GetParam().y);
    e.clampToArena();
    EXPECT_EQ(e.pos.x, GetParam().ex);
    EXPECT_EQ(e.pos.y, GetParam().ey);
}

// The cases put the bounds at plus or minus 1.22 on x and 0.95 on y. Values outside snap to the
// nearer bound, values on a bound stay exact, and values inside are untouched.
INSTANTIATE_TEST_SUITE_P(Bounds, ClampTest,
                         testing::Values(ClampCase{1.3f, -2.0f, 1.22f, -0.95f}, ClampCase{1.22f, 0.95f, 1.22f, 0.95f},
                                         ClampCase{-1.5f, 3.0f, -1.22f, 0.95f},
                                         ClampCase{-1.22f, -0.95f, -1.22f, -0.95f},
                                         ClampCase{0.3f, -0.2f, 0.3f, -0.2f}),
                         [](const testing::TestParamInfo<ClampCase>& info) {
                             return "X" + arenatest::numberName(info.param.x) + "Y" +
                                    arenatest::numberName(info.param.y);
                         });

// ---- Deaths: score, text, explosion, sound --------------------------------

class DeathTest : public StandInTest {
protected:
    // Kills the enemy in the next walk and returns what that walk added.
    void killInWalk(Enemy* e)
    {
        // Zero health so the coming walk removes it.
        e->health = 0.0f;
        // Voices from earlier are stopped so the only one playing afterwards belongs to this
        // death.
        if (soundReady())
            stopAllVoices();
        // Baselines taken before the walk, so tests can measure what the death added.
        particlesBefore = particles->count;
        textsBefore = texts->count;
        enemies->updateAll(0.2f);
    }

    int particlesBefore = 0;
    int textsBefore = 0;
};

struct DeathCase {
    int32_t type;
    int soundId; // which sample the death plays
};

class CreatureDeathTest : public DeathTest, public testing::WithParamInterface<DeathCase> {};

TEST_P(CreatureDeathTest, CreditsTheLastHitterOnceAndExplodes)
{
    PlayerShip ship;
    ship.score = 50;
    Enemy* e = spawn(GetParam().type, at(0.2f, 0.1f));
    // A set score makes both types award the same 200, so 50 plus 200 gives 250.
    e->score = 200;
    e->lastHitter = &ship;
    e->target = e->pos; // a Grunt that does not move
    killInWalk(e);

    EXPECT_EQ(enemies->count, 0);
    EXPECT_EQ(ship.score, 250);
    // One text reading +200, placed where the enemy died, rising at 0.01 and white.
    ASSERT_EQ(texts->count, textsBefore + 1);
    EXPECT_EQ(lastText(), "+200");
    EXPECT_EQ(texts->tail->pos, at(0.2f, 0.1f));
    EXPECT_EQ(texts->tail->vel, at(0.0f, 0.01f));
    EXPECT_EQ(texts->tail->colour, makecol(255, 255, 255));
    // The explosion: three puffs and five sparks at the enemy.
    EXPECT_EQ(particles->count, particlesBefore + 8);
    for (Particle* p : particlesOf(*particles))
        EXPECT_EQ(p->pos, at(0.2f, 0.1f));

    // The sound is checked last, so a missing driver skips only that part.
    if (!soundReady())
        GTEST_SKIP() << "no sound driver to check the death sound";
    // Id 1 means the first explosion sample; any other id here means the fourth.
    SAMPLE* expected = GetParam().soundId == 1 ? sounds->explode1 : sounds->explode4;
    std::vector<SAMPLE*> playing = playingSamples();
    // Exactly one voice, because the death plays one sample.
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0], expected);
}

INSTANTIATE_TEST_SUITE_P(Handlers, CreatureDeathTest,
                         testing::Values(DeathCase{ENEMY_GRUNT, 4},   // the base death
                                         DeathCase{ENEMY_BRAIN, 1}), // award and explode
                         [](const testing::TestParamInfo<DeathCase>& info) {
                             return arenatest::enemyTypeName(info.param.type);
                         });

TEST_F(DeathTest, WithoutALastHitterTheTextShowsAndNobodyIsCredited)
{
    PlayerShip ship;
    Enemy* e = spawn(ENEMY_BRAIN, at(0.0f, 0.0f));
    killInWalk(e);
    // The Brain's factory score of 200 still shows as text, though no ship is linked.
    EXPECT_EQ(lastText(), "+200");
    EXPECT_EQ(ship.score, 0);
}

TEST_F(DeathTest, MiniCopterDeathShowsZeroAndCreditsNothing)
{
    PlayerShip ship;
    Enemy* e = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    e->lastHitter = &ship;
    killInWalk(e);
    // The copter's factory score is 0, so the text reads +0 and the ship gains nothing.
    EXPECT_EQ(lastText(), "+0");
    EXPECT_EQ(ship.score, 0);
    EXPECT_EQ(particles->count, particlesBefore + 8);
    // Its update still fired the first volley before it died.
    EXPECT_EQ(enemies->count, 8);
}

// ---- The MiniCopter --------------------------------------------------------

std::vector<double> volleyHeadings(const SpawnRequestList& q, const Vec2& from)
{
    // Each request must be a bullet from the copter's position at speed 0.03; failures are
    // reported and the headings are still collected.
    std::vector<double> headings;
    for (SpawnRequest* r = q.head; r; r = r->next) {
        EXPECT_EQ(r->type, ENEMY_BULLET);
        EXPECT_EQ(r->pos, from);
        EXPECT_NEAR(r->vel.length(), 0.03, 1e-6);
        headings.push_back(headingOf(r->vel));
    }
    return headings;
}

void expectHeadings(const std::vector<double>& got, const std::vector<double>& want)
{
    // angleDiff lets a heading near 360 match 0, and a thousandth of a degree is allowed.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(angleDiff(got[i], want[i]), 0.0, 1e-3) << "bullet " << i;
}

TEST_F(RealDataTest, MiniCopterFiresAShearingRingEverySixthUpdate)
{
    Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    copter->target = at(0.5f, 0.0f);
    SpawnRequestList q;

    // The first update fires at once: four bullets on the axes, then four on the diagonals.
    copter->update(0.2f, &q);
    expectHeadings(volleyHeadings(q, copter->pos), {0, 90, 180, 270, 45, 135, 225, 315});
    q.clear();

    // Five quiet updates; the sixth then fires with the axis bullets turned by +2 degrees and the
    // diagonal ones by -2.
    for (int i = 0; i < 5; ++i)
        copter->update(0.2f, &q);
    EXPECT_EQ(q.count, 0);
    copter->update(0.2f, &q);
    expectHeadings(volleyHeadings(q, copter->pos), {2, 92, 182, 272, 43, 133, 223, 313});
}

TEST_F(RealDataTest, MiniCopterVolleyAngleWrapsOnlyAbove360)
{
    Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    SpawnRequestList q;
    int volleys = 0;
    while (volleys < 180) {
        copter->update(0.2f, &q);
        // Counts whole volleys, since each one queues eight requests.
        volleys += q.count / 8;
        q.clear();
    }
    // After 180 volleys of 2 degrees each, the angle stands at exactly 360, not wrapped.
    EXPECT_EQ(copter->volleyAngle, 360.0f);
    for (int i = 0; i < 6; ++i)
        copter->update(0.2f, &q);
    // The next volley still starts at heading 0 and leaves the angle at 2.
    ASSERT_EQ(q.count, 8);
    EXPECT_EQ(copter->volleyAngle, 2.0f);
    EXPECT_NEAR(angleDiff(headingOf(q.head->vel), 0.0), 0.0, 1e-3);
}

TEST_F(RealDataTest, MiniCopterFliesStraightAtItsTarget)
{
    Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    copter->target = at(0.3f, 0.4f);
    enemies->updateAll(0.2f);
    // Speed 0.01 times step 0.2 is 0.002 along the unit direction (0.6, 0.8), giving (0.0012,
    // 0.0016); the move is a direct step and vel stays zero.
    EXPECT_NEAR(copter->pos.x, 0.0012f, 1e-7);
    EXPECT_NEAR(copter->pos.y, 0.0016f, 1e-7);
    EXPECT_EQ(copter->vel, Vec2());
    EXPECT_EQ(copter->facing, 3);

    // A target on its own position: it stays and faces +x.
    Enemy* still = spawn(ENEMY_MINICOPTER, at(-0.5f, 0.5f));
    still->target = still->pos;
    SpawnRequestList q;
    // The direction to its own position is zero, so it stays put and takes code 1, the +x facing.
    still->update(0.2f, &q);
    EXPECT_EQ(still->pos, at(-0.5f, 0.5f));
    EXPECT_EQ(still->facing, 1);
}

struct FacingCase {
    // The target relative to the copter at the origin, and the facing code expected for it.
    float tx, ty;
    int32_t facing;
};

class MiniCopterFacingTest : public RealDataTest, public testing::WithParamInterface<FacingCase> {};

TEST_P(MiniCopterFacingTest, FacesTheSectorOfItsTarget)
{
    Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    copter->target = at(GetParam().tx, GetParam().ty);
    SpawnRequestList q;
    copter->update(0.2f, &q);
    EXPECT_EQ(copter->facing, GetParam().facing);
}

// A target slightly below +x still gets the +x code 1.
INSTANTIATE_TEST_SUITE_P(Sectors, MiniCopterFacingTest,
                         testing::Values(FacingCase{1.0f, 0.0f, 1}, FacingCase{1.0f, 1.0f, 3}, FacingCase{0.0f, 1.0f, 2},
                                         FacingCase{-1.0f, 1.0f, 6}, FacingCase{-1.0f, 0.0f, 4},
                                         FacingCase{-1.0f, -1.0f, 12}, FacingCase{0.0f, -1.0f, 8},
                                         FacingCase{1.0f, -1.0f, 9}, FacingCase{1.0f, -0.1f, 1}),
                         [](const testing::TestParamInfo<FacingCase>& info) {
                             return "TargetX" + arenatest::numberName(info.param.tx) + "Y" +
                                    arenatest::numberName(info.param.ty);
                         });

TEST_F(RealDataTest, MiniCopterAtExactly22AndAHalfDegreesKeepsFacingPlusX)
{
    // Find a target whose direction from (0, 0) is exactly 22.5 degrees.
    float tx = 1.0f;
    // Starts at the tangent of 22.5 degrees and nudges ty one float at a time, at most 64 times,
    // until angleTo gives exactly 22.5.
    float ty = static_cast<float>(std::tan(22.5 * M_PI / 180.0));
    Vec2 origin;
    for (int i = 0; i < 64 && origin.angleTo(at(tx, ty)) != 22.5f; ++i)
        ty = std::nextafter(ty, origin.angleTo(at(tx, ty)) < 22.5f ? 2.0f : 0.0f);
    ASSERT_EQ(origin.angleTo(at(tx, ty)), 22.5f);

    // The copter moves toward it in its update; look from where it ends.
    Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    copter->target = at(tx, ty);
    // Facing is 0 before the update, so a 1 afterwards comes from the update itself.
    copter->facing = 0;
    // The position the update will step to, 0.01 times 0.2 toward the target; the angle from there
    // must still be exactly 22.5, or the case cannot be made.
    Vec2 moved = copter->pos + copter->pos.unitDirTo(copter->target) * 0.01f * 0.2f;
    if (moved.angleTo(copter->target) != 22.5f)
        GTEST_SKIP() << "no exact 22.5 degrees after the step";
    SpawnRequestList q;
    copter->update(0.2f, &q);
    // Exactly on the boundary, the copter keeps the +x facing.
    EXPECT_EQ(copter->facing, 1);
}

class MiniCopterPictureTest : public StandInTest {
protected:
    // One update on a private queue sets the facing without a walk.
    Enemy* copterFacing(Vec2 target)
    {
        Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
        copter->target = target;
        SpawnRequestList q;
        copter->update(0.2f, &q);
        return copter;
    }
};

TEST_F(MiniCopterPictureTest, UpShowsCellsZeroToThreeMirroredAndRightShowsEightAsLoaded)
{
    struct {
        Vec2 target;
        int baseCell;
        bool mirrored;
    } cases[] = {{at(0.0f, 0.5f), 0, true}, {at(0.5f, 0.0f), 8, false}};

    for (auto& c : cases) {
        enemies->clearAll();
        Enemy* copter = copterFacing(c.target);
        for (int frame = 0; frame < 4; ++frame) {
            // The frame is forced and the timer zeroed so the draw shows that exact cell.
            copter->animFrame = static_cast<float>(frame);
            copter->animTimer = 0.0f;
            drawFrame();
            uint32_t colour = cellColour(c.baseCell + frame);
            // Halves every 8-bit channel, so 0x80ff40 becomes 0x407f20, the darker side of the
            // cell.
            uint32_t dark = (colour >> 1) & 0x7f7f7f;
            Rgb left = readWorldPixel(-0.025f, 0.0f);
            Rgb right = readWorldPixel(0.025f, 0.0f);
            // Mirroring swaps which side of the picture is the dark one.
            EXPECT_TRUE(sameRgb(left, c.mirrored ? dark : colour)) << "cell " << c.baseCell + frame;
            EXPECT_TRUE(sameRgb(right, c.mirrored ? colour : dark)) << "cell " << c.baseCell + frame;
            // The picture is not turned: its top mark stays on top.
            EXPECT_TRUE(sameRgb(readWorldPixel(-0.025f, 0.04f), TOP_MARK));
        }
    }
}

TEST_F(MiniCopterPictureTest, AHitShowsAsAWhiteSilhouetteUntilTheFlashRunsOut)
{
    Enemy* copter = copterFacing(at(0.5f, 0.0f));
    copter->takeDamage(30.0f); // 0.3 time units of flash
    drawFrame();
    EXPECT_TRUE(sameRgb(readWorldPixel(0.025f, 0.0f), 0xffffff));
    SpawnRequestList q;
    // Two updates of 0.2 take the flash from 0.3 to 0.1 and then to 0.
    copter->update(0.2f, &q);
    copter->update(0.2f, &q);
    EXPECT_EQ(copter->flashTimer, 0.0f);
    drawFrame();
    EXPECT_FALSE(sameRgb(readWorldPixel(0.025f, 0.0f), 0xffffff));
}

TEST_F(MiniCopterPictureTest, AnimationAdvancesOnEveryThirdFrame)
{
    Enemy* copter = spawn(ENEMY_MINICOPTER, at(0.0f, 0.0f));
    copter->target = at(0.5f, 0.0f);
    std::vector<float> frames;
    // Thirteen frames of update then draw, recording the animation frame each time.
    for (int i = 0; i < 13; ++i) {
        enemies->updateAll(0.2f);
        copter->draw();
        frames.push_back(copter->animFrame);
        // The bullets are not what is tested here.
        while (enemies->tail != copter)
            copter->next->health = 0.0f, enemies->updateAll(0.0f);
    }
    // The first change comes after two frames and each later one after three, wrapping from 3 back
    // to 0.
    std::vector<float> expected = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0};
    EXPECT_EQ(frames, expected);
}

TEST_F(MiniCopterPictureTest, ExhaustPuffTrailsBehindOnEveryDraw)
{
    Enemy* copter = copterFacing(at(0.5f, 0.0f));
    int before = particles->count;
    // Sets the seed, reads the two values the draw will use, then sets the seed again so the draw
    // gets the same ones.
    srand(11);
    int r1 = rand() % 10;
    int r2 = rand() % 10;
    srand(11);
    copter->draw();
    ASSERT_EQ(particles->count, before + 1);
    Particle* puff = particles->tail;
    // The first value scales y and the second x, each in steps of 0.04.
    float ry = r1 * 0.04f;
    float rx = r2 * 0.04f;
    // The puff starts 0.025 behind the copter, away from its +x target, and drifts back at (1 +
    // rx) / 20; were rx 0.2, vel.x would be -0.06.
    EXPECT_FLOAT_EQ(puff->pos.x, copter->pos.x - 0.025f);
    EXPECT_FLOAT_EQ(puff->pos.y, copter->pos.y);
    EXPECT_FLOAT_EQ(puff->vel.x, -(1.0f + rx) / 20.0f);
    EXPECT_FLOAT_EQ(puff->vel.y, -ry / 20.0f);
    EXPECT_FLOAT_EQ(puff->life, 300.0f);
    EXPECT_FLOAT_EQ(puff->colour.g, 0.6f);
    EXPECT_FLOAT_EQ(puff->w, 0.2f);

    // With the target on its position only the random part is left.
    copter->target = copter->pos;
    srand(11);
    copter->draw();
    // A zero direction leaves no offset, so only the random drift remains.
    EXPECT_FLOAT_EQ(particles->tail->pos.x, copter->pos.x);
    EXPECT_FLOAT_EQ(particles->tail->vel.x, -rx / 20.0f);
    EXPECT_FLOAT_EQ(particles->tail->vel.y, -ry / 20.0f);
}

} // namespace
