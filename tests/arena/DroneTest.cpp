/*
 * Drives drone crafts of kinds 1, 2 and 3 behind a ship at the origin, checking how they follow,
 * stay in the field, park on right clicks, fire at each weapon level and draw their glow. The
 * fixture's frame() does what the world does each frame. First steerDrones copies the ship's
 * crosshair to every drone and points each at the craft before it, then the squad updates with a
 * step of 0.2. Buttons are set through the global mouse_b. Kind 2 fires missiles, kind 3 fires
 * shots and kind 1 fires nothing.
 */
#include "arena/Drone.h"
#include "arena/PlayerSquad.h"

#include "CraftTestSupport.h"

#include <vector>

using namespace crafttest;

namespace {

class DroneTest : public SquadTest {
protected:
    void SetUp() override
    {
        SquadTest::SetUp();
        // Every test starts with the ship at the squad's head, so drones added later follow it and
        // take its crosshair.
        ship = addShip(at(0.0f, 0.0f));
    }

    PlayerShip* addDrone(int kind, Vec2 pos = at(0.0f, 0.0f))
    {
        // Drones go on the squad's tail, behind the ship and any earlier drone, which decides whom
        // each one follows.
        squad->addCraft(pos, kind);
        return squad->tail;
    }

    // One game frame of the squad, with the world's steering first.
    void frame(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            steerDrones(*squad);
            squad->updateAll(0.2f);
        }
    }

    PlayerShip* ship = nullptr;
};

// ---- Following and holding ----

TEST_F(DroneTest, DronesFormAChainBehindTheShip)
{
    PlayerShip* drones[] = {addDrone(2), addDrone(3), addDrone(1)};
    ship->pos = at(0.9f, 0.6f);
    ship->aim = at(-0.5f, 0.8f);

    // The first step goes straight for the craft ahead at 0.04 per time unit.
    frame();
    // At 0.04 per time unit, a step of 0.2 moves 0.008 along the unit direction from the origin to
    // the ship.
    Vec2 dir = at(0.0f, 0.0f).unitDirTo(ship->pos);
    EXPECT_NEAR(drones[0]->pos.x, dir.x * 0.008f, 1e-7);
    EXPECT_NEAR(drones[0]->pos.y, dir.y * 0.008f, 1e-7);

    frame(600);
    PlayerShip* ahead = ship;
    for (PlayerShip* d : drones) {
        float gap = d->pos.distanceTo(ahead->pos);
        // After 600 frames each drone rests within one step, 0.0081, short of 0.3 from the craft
        // ahead, so following stops at that distance.
        EXPECT_LE(gap, 0.3f);
        EXPECT_GT(gap, 0.3f - 0.0081f);
        // Every drone faces the ship's crosshair.
        EXPECT_EQ(d->aim, ship->aim);
        EXPECT_EQ(d->state, 0);
        ahead = d;
    }
    // Settled: nothing moves any more.
    Vec2 last = drones[2]->pos;
    frame(10);
    EXPECT_EQ(drones[2]->pos, last);
}

TEST_F(DroneTest, DronesStayInsideTheField)
{
    PlayerShip* d = addDrone(3, at(1.5f, -1.5f));
    d->followTarget = d->pos;
    d->update(0.2f);
    // Asked to stay where it is, outside the field, the drone is pulled in to x 1.22 and y -0.95
    // in one update.
    EXPECT_EQ(d->pos, at(1.22f, -0.95f));
}

TEST_F(DroneTest, RightClicksParkAndReleaseEveryKindOfDrone)
{
    // Each row: the right button during one update, and the state after it.
    const struct {
        int button;
        int state;
    } steps[] = {{0, 0}, {2, 1}, {2, 1}, {0, 2}, {0, 2}, {2, 3}, {2, 3}, {0, 0}};
    // The state changes on each press and each release. A press takes following (0) to 1 and its
    // release to holding (2); the next press gives 3 and its release returns to 0. Holding the
    // button, or leaving it up, changes nothing.
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "drone kind " << kind);
        PlayerShip* d = addDrone(kind, at(-1.0f, -0.5f));
        d->followTarget = at(1.0f, 0.5f);
        for (const auto& s : steps) {
            Vec2 before = d->pos;
            int stateBefore = d->state;
            mouse_b = s.button;
            d->update(0.2f);
            EXPECT_EQ(d->state, s.state);
            // The move comes before the toggle: a drone that was following
            // still moves in the update that parks it, a parked one holds.
            EXPECT_EQ(d->pos != before, stateBefore == 0);
        }
        // clearAll removes the ship too, so it is put back before the next kind.
        squad->clearAll();
        ship = addShip(at(0.0f, 0.0f));
    }
}

TEST_F(DroneTest, AHitDroneSwapsWithTheOthersAtTheNextRightClick)
{
    PlayerShip* following = addDrone(2);
    PlayerShip* hit = addDrone(3);
    // What a touch by an enemy does to a following drone.
    hit->lives -= 1;
    hit->state = 1;

    const struct {
        int button;
        int following, hit;
    } steps[] = {{0, 0, 2}, {2, 1, 3}, {0, 2, 0}};
    // The hit drone sits in state 1, which the next update treats like a press just released, so
    // it goes to holding while the other keeps following. The next press puts the other in state 1
    // and the hit one in 3, and that release parks the first and frees the hit one: their roles
    // swap.
    for (const auto& s : steps) {
        mouse_b = s.button;
        frame();
        EXPECT_EQ(following->state, s.following);
        EXPECT_EQ(hit->state, s.hit);
    }
}

// ---- Firing ----

struct DroneVolleyCase {
    int kind;
    int level;
    std::vector<std::vector<double>> volleys; // offsets of three volleys in a row
    float size;
    float cooldown;
    int interval; // updates between volleys with the left button held; 0: never fires
};

TEST_F(DroneTest, FiringPatternsFollowTheDroneLevel)
{
    // Offsets are degrees added to the aim heading, one per projectile in list order. At level 5
    // neither kind fires and the cooldown stays at 0.
    const DroneVolleyCase cases[] = {
        {2, 0, {{0}, {0}, {0}}, 0.1f, 10.0f, 51},
        {2, 1, {{0}, {0}, {0}}, 0.1f, 6.0f, 31},
        {2, 2, {{10}, {-10}, {10}}, 0.1f, 4.0f, 20},
        {2, 3, {{30, -30}, {30, -30}, {30, -30}}, 0.1f, 6.0f, 31},
        {2, 4, {{30, -30}, {120, -120}, {30, -30}}, 0.1f, 4.0f, 20},
        {2, 5, {{}, {}, {}}, 0.1f, 0.0f, 0},
        {3, 0, {{0}, {0}, {0}}, 0.05f, 5.0f, 26},
        {3, 1, {{0}, {0}, {0}}, 0.07f, 4.0f, 20},
        {3, 2, {{5, -5}, {5, -5}, {5, -5}}, 0.08f, 4.0f, 20},
        {3, 3, {{5, -5}, {5, -5}, {5, -5}}, 0.08f, 2.0f, 10},
        {3, 4, {{5, -5, 0}, {5, -5, 0}, {5, -5, 0}}, 0.08f, 2.0f, 10},
        {3, 5, {{}, {}, {}}, 0.08f, 0.0f, 0},
    };
    // Aim along (-0.8, 0.6): 143.13 degrees.
    const double aimAngle = std::atan2(0.6, -0.8) * 180.0 / M_PI;
    for (const DroneVolleyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "drone kind " << c.kind << " level " << c.level);
        bool missiles = c.kind == 2;
        squad->clearAll();
        ship = addShip(at(0.0f, 0.0f));
        PlayerShip* d = addDrone(c.kind, at(0.3f, -0.2f));
        // The aim point is (-0.8, 0.6) from the drone, a unit vector, so a shot's start 1/15 along
        // the aim line is (-0.0533, 0.04) from it.
        d->aim = at(0.3f - 0.8f, -0.2f + 0.6f);
        d->followTarget = d->pos;
        d->weaponLevel = c.level;

        for (const std::vector<double>& offsets : c.volleys) {
            // Each volley starts with no projectiles and no cooldown, so what differs between the
            // three comes from the drone's own alternation. Examples are level 2's 10, -10, 10 and
            // the level 4 missiles switching between the 30 and 120 pairs.
            d->projectiles.clear();
            d->cooldown = 0.0f;
            d->fire(0.2f);
            std::vector<Shot*> shots = shotsOf(d);
            ASSERT_EQ(shots.size(), offsets.size());
            for (size_t i = 0; i < shots.size(); ++i) {
                Shot* s = shots[i];
                EXPECT_NEAR(angleDiff(headingOf(s->vel), aimAngle + offsets[i]), 0.0, 1e-3) << "shot " << i;
                EXPECT_NEAR(s->vel.length(), 1.0 / 6.0, 1e-6);
                // The kind field is 1 for a missile and 0 for a shot; missiles deal 20 and shots
                // 2, and all fly at 1/6 per time unit with a life of 30.
                EXPECT_EQ(s->kind, missiles ? 1.0f : 0.0f);
                EXPECT_EQ(s->damage, missiles ? 20.0f : 2.0f);
                EXPECT_EQ(s->w, c.size);
                EXPECT_EQ(s->h, c.size);
                EXPECT_EQ(s->life, 30.0f);
                // Missiles leave from the drone, shots 1/15 along the aim line.
                EXPECT_NEAR(s->pos.x, missiles ? 0.3 : 0.3 - 0.8 / 15.0, 1e-6);
                EXPECT_NEAR(s->pos.y, missiles ? -0.2 : -0.2 + 0.6 / 15.0, 1e-6);
            }
            // The cooldown each level sets after a volley, which decides the interval measured
            // below.
            EXPECT_EQ(d->cooldown, c.cooldown);
        }

        // The rate with the left button held, from a volley to the next.
        d->projectiles.clear();
        d->cooldown = 0.0f;
        mouse_b = 1;
        std::vector<int> volleyUpdates;
        // Records the update numbers at which the projectile count rises, stopping after three
        // volleys or 120 updates.
        for (int u = 1; u <= 120 && volleyUpdates.size() < 3; ++u) {
            int before = d->projectiles.count;
            d->update(0.2f);
            if (d->projectiles.count > before)
                volleyUpdates.push_back(u);
        }
        mouse_b = 0;
        if (c.interval == 0) {
            EXPECT_TRUE(volleyUpdates.empty());
        } else {
            ASSERT_EQ(volleyUpdates.size(), 3u);
            // With the cooldown at zero, the first volley comes on the first update.
            EXPECT_EQ(volleyUpdates[0], 1);
            EXPECT_EQ(volleyUpdates[1] - volleyUpdates[0], c.interval);
            EXPECT_EQ(volleyUpdates[2] - volleyUpdates[1], c.interval);
        }
    }
}

TEST_F(DroneTest, MissileSideAlternationCarriesOverBetweenLevels)
{
    auto* d = static_cast<MissileDrone*>(addDrone(2, at(0.0f, 0.0f)));
    // An aim straight up the y axis gives a heading of 90 degrees.
    d->aim = at(0.0f, 0.5f);
    d->weaponLevel = 2;
    d->fire(0.2f); // one missile 10 degrees to the left: the offset is now -10
    EXPECT_EQ(d->altOffset, -10.0f);

    // With the -10 carried over from level 2, level 4 fires the 120-degree pair rather than the
    // 30-degree one, and the offset flips to 10.
    d->weaponLevel = 4;
    d->projectiles.clear();
    d->cooldown = 0.0f;
    d->fire(0.2f);
    std::vector<Shot*> shots = shotsOf(d);
    ASSERT_EQ(shots.size(), 2u);
    // 90 + 120 = 210, and 90 - 120 = -30, which is reported as 330.
    EXPECT_NEAR(headingOf(shots[0]->vel), 90.0 + 120.0, 1e-3);
    EXPECT_NEAR(headingOf(shots[1]->vel), 90.0 - 120.0 + 360.0, 1e-3);
    EXPECT_EQ(d->altOffset, 10.0f);
}

TEST_F(DroneTest, ThirdShotAtLevelFourFliesAlongXWhenTheCrosshairIsOnTheDrone)
{
    PlayerShip* d = addDrone(3, at(0.2f, 0.2f));
    // A zero aim vector gives a heading of 0. The first two shots go out at 5 and 355 degrees, and
    // the third goes straight along +x at the full 1/6.
    d->aim = d->pos;
    d->weaponLevel = 4;
    d->fire(0.2f);
    std::vector<Shot*> shots = shotsOf(d);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NEAR(headingOf(shots[0]->vel), 5.0, 1e-3);
    EXPECT_NEAR(headingOf(shots[1]->vel), 355.0, 1e-3);
    EXPECT_NEAR(shots[2]->vel.x, 1.0 / 6.0, 1e-6);
    EXPECT_EQ(shots[2]->vel.y, 0.0f);
    // All three leave from the drone itself.
    for (Shot* s : shots)
        EXPECT_EQ(s->pos, at(0.2f, 0.2f));
}

TEST_F(DroneTest, ParkedDronesStillFire)
{
    PlayerShip* d = addDrone(3);
    ship->aim = at(0.5f, 0.5f);
    // A press followed by a release parks the drone in state 2.
    mouse_b = 2;
    frame();
    mouse_b = 0;
    frame();
    ASSERT_EQ(d->state, 2);
    // Holding the left button while parked fires one volley and leaves the drone parked.
    mouse_b = 1;
    frame();
    EXPECT_EQ(d->state, 2);
    EXPECT_EQ(d->projectiles.count, 1);
}

TEST_F(DroneTest, EscortDroneNeverFiresNorTouchesItsCooldown)
{
    PlayerShip* d = addDrone(1);
    ship->aim = at(0.5f, 0.5f);
    d->cooldown = 3.0f;
    // Four level-ups bring the escort to weapon level 4.
    for (int i = 0; i < 4; ++i)
        squad->levelUpDrones();
    EXPECT_EQ(d->weaponLevel, 4);
    mouse_b = 1;
    // Neither the held button over 60 frames nor a direct fire call produces a projectile or
    // changes the preset cooldown.
    frame(60);
    d->fire(0.2f);
    EXPECT_EQ(d->projectiles.count, 0);
    EXPECT_EQ(d->cooldown, 3.0f);
}

// ---- Drawing ----

TEST_F(DroneTest, GlowColourTellsTheDroneKindsApart)
{
    const struct {
        int kind;
        uint32_t glow; // at glow phase 0: 0.1 wide, full strength
    } cases[] = {{1, 0x00ff00}, {2, 0xff0000}, {3, 0x0000ff}};
    ship->pos = at(0.9f, 0.9f);
    ship->aim = at(0.9f, 0.9f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "drone kind " << c.kind);
        // Each drone aims straight up from (-0.5, -0.5), and the back buffer is cleared before it
        // draws, so only its own pixels are read.
        PlayerShip* d = addDrone(c.kind, at(-0.5f, -0.5f));
        d->aim = at(-0.5f, 0.0f);
        clearBackBuffer(0, 0, 0);
        d->draw();
        expectRgb(readWorldPixel(-0.5f, -0.5f), DRONE_BODY);
        // Left of the body, inside the glow, clear of the shadow.
        expectRgb(readWorldPixel(-0.542f, -0.5f), c.glow, 8);
        squad->clearAll();
        ship = addShip(at(0.9f, 0.9f));
    }
}

TEST_F(DroneTest, GlowPulsesOncePerSixtyThreeFrames)
{
    auto* d = static_cast<ShotDrone*>(addDrone(3, at(0.0f, 0.0f)));
    d->aim = at(0.0f, 0.5f);
    // Each draw advances the phase by 0.1. Over 63 draws it wraps once, and 63 × 0.1 = 6.3 ends at
    // 0.02 after the wrap.
    float previous = d->glowPhase;
    int wraps = 0;
    for (int i = 1; i <= 63; ++i) {
        d->draw();
        if (d->glowPhase < previous)
            ++wraps;
        else
            EXPECT_NEAR(d->glowPhase - previous, 0.1f, 1e-5);
        previous = d->glowPhase;
    }
    EXPECT_EQ(wraps, 1);
    EXPECT_NEAR(d->glowPhase, 0.02f, 1e-4);

    // At the trough (sin = -1) the glow vanishes: only the body is drawn.
    d->glowPhase = 4.712389f;
    clearBackBuffer(0, 0, 0);
    d->draw();
    // The point 0.042 left of centre, which showed the glow in the colour test, is black here.
    expectRgb(readWorldPixel(-0.042f, 0.0f), 0x000000, 2);
    expectRgb(readWorldPixel(0.0f, 0.0f), DRONE_BODY);
}

} // namespace
