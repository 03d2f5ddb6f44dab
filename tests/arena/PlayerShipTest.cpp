/*
 * Checks the player's crafts by driving one PlayerShip through update(0.2) with the fixture's
 * keyboard, mouse button and pending mouse motion: movement and crosshair clamping, the shape and
 * rate of volleys by weapon level, the firing pose, the score roll-up, invulnerability and
 * blinking, and the dying state, read from fields or from pixels drawn to the back buffer. The
 * squad tests build crafts through addCraft with kinds 0 to 3, then check the links, shared sheet
 * and sounds, drone types, drone levelling, projectile clearing and repeated clearing.
 */
#include "arena/Drone.h"
#include "arena/PlayerShip.h"
#include "arena/PlayerSquad.h"

#include "CraftTestSupport.h"

#include <cstdlib>
#include <type_traits>
#include <vector>

using namespace crafttest;

// Drones are deleted through PlayerShip pointers.
static_assert(std::has_virtual_destructor<PlayerShip>::value, "crafts are deleted through PlayerShip");

namespace {

// SetUp adds the ship at the origin to the fixture's squad, so it is the squad's head for tests
// that draw the whole squad.
class PlayerShipTest : public SquadTest {
protected:
    // One update of the ship alone: its projectiles stay where they were fired.
    void step(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            ship->update(0.2f);
    }

    void SetUp() override
    {
        SquadTest::SetUp();
        ship = addShip(at(0.0f, 0.0f));
    }

    PlayerShip* ship = nullptr;
};

// ---- Movement and aim ----

struct KeyCase {
    std::vector<int> keys;
    float dx, dy; // expected direction, in steps of 0.04 x 0.2
};

TEST_F(PlayerShipTest, ArrowKeysMoveEachAxisAtFullSpeedAndOppositeKeysCancel)
{
    // Speed is 0.04 per time unit, so one update of 0.2 moves 0.008 on each held axis.
    const KeyCase cases[] = {
        {{}, 0, 0},
        {{KEY_UP}, 0, 1},
        {{KEY_DOWN}, 0, -1},
        {{KEY_LEFT}, -1, 0},
        {{KEY_RIGHT}, 1, 0},
        {{KEY_UP, KEY_DOWN}, 0, 0},
        {{KEY_LEFT, KEY_RIGHT}, 0, 0},
        {{KEY_UP, KEY_RIGHT}, 1, 1}, // not normalised: full speed on both axes
        {{KEY_DOWN, KEY_LEFT}, -1, -1},
        {{KEY_UP, KEY_DOWN, KEY_LEFT}, -1, 0},
    };
    // Position, wobble clock and input are reset per case so nothing carries over from the
    // previous case.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected direction " << c.dx << ", " << c.dy);
        ship->pos = at(0.5f, 0.5f);
        ship->bobPhase = 0.0f;
        releaseAllInput();
        for (int k : c.keys)
            key[k] = 1;
        step();
        EXPECT_FLOAT_EQ(ship->pos.x, 0.5f + c.dx * 0.008f);
        EXPECT_FLOAT_EQ(ship->pos.y, 0.5f + c.dy * 0.008f);
        // The wobble clock runs only while the ship moves.
        EXPECT_FLOAT_EQ(ship->bobPhase, (c.dx != 0 || c.dy != 0) ? 0.2f : 0.0f);
    }
}

TEST_F(PlayerShipTest, ShipStaysInsideTheFieldAndCrosshairInsideTheWindow)
{
    // The field ends at 1.22 and 0.95; pushing outward from the limit leaves the ship on it.
    ship->pos = at(1.22f, 0.95f);
    key[KEY_RIGHT] = 1;
    key[KEY_UP] = 1;
    step();
    EXPECT_EQ(ship->pos.x, 1.22f);
    EXPECT_EQ(ship->pos.y, 0.95f);

    releaseAllInput();
    ship->pos = at(-1.215f, -0.945f);
    key[KEY_LEFT] = 1;
    key[KEY_DOWN] = 1;
    // Three steps of 0.008 from -1.215 would reach -1.239, so x stops at -1.22 and y at -0.95.
    step(3);
    EXPECT_EQ(ship->pos.x, -1.22f);
    EXPECT_EQ(ship->pos.y, -0.95f);

    // However far the mouse goes, the crosshair stops at the window's edge.
    releaseAllInput();
    // The crosshair stops at the window's edges, 1.25 and 1.0 on either side.
    pendingMickeyX() = 100000;
    pendingMickeyY() = -100000;
    step();
    EXPECT_EQ(ship->aim.x, 1.25f);
    EXPECT_EQ(ship->aim.y, 1.0f);
    pendingMickeyX() = -100000;
    pendingMickeyY() = 100000;
    step();
    EXPECT_EQ(ship->aim.x, -1.25f);
    EXPECT_EQ(ship->aim.y, -1.0f);
}

TEST_F(PlayerShipTest, MouseMotionMovesTheCrosshairWithScreenDownBeingWorldDown)
{
    ship->aim = at(0.1f, 0.1f);
    pendingMickeyX() = 30;
    pendingMickeyY() = 50; // the mouse moved down the screen
    // Motion counts 0.001 per unit: 30 right adds 0.03 to x, and 50 down the screen takes 0.05 off
    // y.
    step();
    EXPECT_FLOAT_EQ(ship->aim.x, 0.13f);
    EXPECT_FLOAT_EQ(ship->aim.y, 0.05f);
    // The motion is read once: the next update sees none.
    step();
    EXPECT_FLOAT_EQ(ship->aim.x, 0.13f);
    EXPECT_FLOAT_EQ(ship->aim.y, 0.05f);
}

// ---- Firing ----

struct VolleyCase {
    int level;
    std::vector<double> offsets; // degrees from the aim line, in firing order
    float cooldown;
    // Counted from the first volley's update to the next update whose step adds shots.
    int interval; // updates from one volley to the next with the button held
};

TEST_F(PlayerShipTest, VolleyShapeAndRateFollowTheWeaponLevel)
{
    const VolleyCase cases[] = {
        {0, {0}, 3.0f, 15},
        {1, {0}, 2.0f, 10},
        {2, {1, -1}, 2.0f, 10},
        {3, {1, 0, -1}, 2.0f, 10},
        {4, {1, 0, -1}, 1.0f, 6},
        {9, {1, 0, -1}, 1.0f, 6}, // no level above 4 adds anything
    };
    // Aim along (0.6, 0.8): 53.13 degrees.
    const Vec2 from = at(0.2f, -0.1f);
    const Vec2 aim = at(0.5f, 0.3f);
    // The aim line is aim minus position, (0.3, 0.4), a length of 0.5 with direction (0.6, 0.8).
    const double aimAngle = std::atan2(0.8, 0.6) * 180.0 / M_PI;
    for (const VolleyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon level " << c.level);
        ship->projectiles.clear();
        ship->pos = from;
        ship->aim = aim;
        // Cooldown is zeroed so each level fires on its first update.
        ship->cooldown = 0.0f;
        ship->weaponLevel = c.level;
        mouse_b = 1;
        step();

        std::vector<Shot*> shots = shotsOf(ship);
        ASSERT_EQ(shots.size(), c.offsets.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            Shot* s = shots[i];
            EXPECT_NEAR(angleDiff(headingOf(s->vel), aimAngle + c.offsets[i]), 0.0, 1e-3) << "shot " << i;
            EXPECT_NEAR(s->vel.length(), 1.0 / 6.0, 1e-6);
            // Every shot leaves 1/15 along the aim line.
            EXPECT_NEAR(s->pos.x, 0.2 + 0.6 / 15.0, 1e-6);
            EXPECT_NEAR(s->pos.y, -0.1 + 0.8 / 15.0, 1e-6);
            EXPECT_EQ(s->kind, 0.0f);
            EXPECT_EQ(s->damage, 100.0f);
            EXPECT_EQ(s->w, 0.1f);
            EXPECT_EQ(s->h, 0.1f);
            EXPECT_EQ(s->life, 30.0f);
        }
        EXPECT_EQ(ship->cooldown, c.cooldown);
        EXPECT_EQ(ship->muzzleTimer, 0.8f); // 1.0 at the volley, less this update's step

        int volleys = 1;
        int updates = 0;
        // The cap of 100 ends the loop if the ship never fires again.
        while (volleys == 1 && updates < 100) {
            size_t before = ship->projectiles.count;
            step();
            ++updates;
            if (static_cast<size_t>(ship->projectiles.count) > before)
                ++volleys;
        }
        EXPECT_EQ(updates, c.interval);
    }
}

TEST_F(PlayerShipTest, CrosshairOnTheShipFiresAStillShotAndOffsetsAlongTheXAxis)
{
    ship->pos = at(0.3f, 0.3f);
    ship->aim = ship->pos;
    ship->weaponLevel = 3;
    mouse_b = 1;
    // With the crosshair on the ship the aim line has no length: the spread is measured from the x
    // axis, so the outer shots head at 1 and 359 degrees, and the middle shot has no speed and no
    // offset.
    step();
    std::vector<Shot*> shots = shotsOf(ship);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NEAR(headingOf(shots[0]->vel), 1.0, 1e-3);
    EXPECT_EQ(shots[1]->vel.x, 0.0f);
    EXPECT_EQ(shots[1]->vel.y, 0.0f);
    EXPECT_EQ(shots[1]->pos.x, 0.3f);
    EXPECT_EQ(shots[1]->pos.y, 0.3f);
    EXPECT_NEAR(headingOf(shots[2]->vel), 359.0, 1e-3);
}

TEST_F(PlayerShipTest, FiringPoseAndMuzzleFlashShowForFiveFramesAfterAVolley)
{
    ship->aim = at(0.0f, 0.5f);
    ship->state = SHIP_NORMAL;
    mouse_b = 1;
    std::vector<bool> pose;
    for (int frame = 0; frame < 8; ++frame) {
        step();
        // Released after the first update, so only one volley is fired.
        mouse_b = 0;
        ship->projectiles.clear(); // keep the shots out of the picture
        clearBackBuffer(0, 0, 0);

        // The flash takes its jitter from two values of rand, the body none.
        std::srand(77);
        squad->drawAll();
        int next = std::rand();
        std::srand(77);
        bool firing = ship->muzzleTimer > 0.0f;
        if (firing) {
            std::rand();
            std::rand();
        }
        EXPECT_EQ(next, std::rand()) << "frame " << frame;

        Rgb centre = readWorldPixel(0.0f, 0.0f);
        Rgb ahead = readWorldPixel(0.0f, 0.1f);
        // A blue, not red, centre marks the firing pose.
        bool showsPose = centre.b > 150 && centre.r < 100;
        pose.push_back(showsPose);
        if (showsPose) {
            expectRgb(centre, FIRING_POSE);
            EXPECT_GT(ahead.r + ahead.g, 100) << "no muzzle flash in frame " << frame;
        } else {
            expectRgb(centre, SHIP_BODY);
            expectRgb(ahead, 0x000000);
        }
    }
    // The muzzle timer starts at 0.8 after the volley update and loses 0.2 an update, so the pose
    // shows in the first five frames only.
    EXPECT_EQ(pose, (std::vector<bool>{true, true, true, true, true, false, false, false}));
}

// ---- Score, invulnerability and death ----

TEST_F(PlayerShipTest, DisplayedScoreRollsUpBy50AndNeverPassesTheScore)
{
    const struct {
        int score;
        int updatesToFull;
    } cases[] = {{50, 1}, {125, 3}, {200000, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score);
        ship->score = c.score;
        ship->displayedScore = 0;
        int updates = 0;
        while (ship->displayedScore < ship->score && updates < 10000) {
            step();
            ++updates;
            ASSERT_LE(ship->displayedScore, ship->score);
        }
        EXPECT_EQ(updates, c.updatesToFull);
        // One more update shows the value stays at the score.
        step();
        EXPECT_EQ(ship->displayedScore, c.score);
    }
}

TEST_F(PlayerShipTest, InvulnerabilityLasts250UpdatesAtTheStartAndAfterEveryHit)
{
    EXPECT_EQ(ship->state, SHIP_INVULNERABLE);
    // A timer of 50 at 0.2 an update lasts 250 updates.
    EXPECT_EQ(ship->stateTimer, 50.0f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new ship" : "after a hit");
        step(249);
        EXPECT_EQ(ship->state, SHIP_INVULNERABLE);
        step();
        EXPECT_EQ(ship->state, SHIP_NORMAL);
        // The timer is set back to 50 when the state returns to normal, and stays there while
        // normal, so the next invulnerability is again 250 updates.
        EXPECT_EQ(ship->stateTimer, 50.0f);
        step(300);
        EXPECT_EQ(ship->state, SHIP_NORMAL);
        EXPECT_EQ(ship->stateTimer, 50.0f);
        // What a hit does to the ship.
        ship->lives -= 1;
        ship->state = SHIP_INVULNERABLE;
    }
}

TEST_F(PlayerShipTest, InvulnerableShipBlinksWhiteWhileTheBlinkTimerIsAboveZero)
{
    ship->aim = at(0.0f, 0.5f);
    std::vector<int> whiteFrames;
    for (int frame = 1; frame <= 260; ++frame) {
        step();
        clearBackBuffer(0, 0, 0);
        squad->drawAll();
        Rgb centre = readWorldPixel(0.0f, 0.0f);
        bool white = centre.r > 240 && centre.g > 240 && centre.b > 240;
        // Only an invulnerable ship with a positive blink timer is drawn white; every other frame
        // must show the ship's body colour.
        bool expectWhite = ship->state != SHIP_NORMAL && ship->blinkTimer > 0.0f;
        ASSERT_EQ(white, expectWhite) << "frame " << frame;
        if (!white)
            expectRgb(centre, SHIP_BODY);
        else if (whiteFrames.size() < 12)
            whiteFrames.push_back(frame);
    }
    // Six white frames in every eleven, starting at the sixth.
    EXPECT_EQ(whiteFrames, (std::vector<int>{6, 7, 8, 9, 10, 11, 17, 18, 19, 20, 21, 22}));
    EXPECT_EQ(ship->state, SHIP_NORMAL);
}

TEST_F(PlayerShipTest, DyingShipOnlyCountsItsTimerAndDrawsNothing)
{
    ship->pos = at(0.2f, 0.2f);
    ship->aim = at(0.2f, 0.6f);
    ship->state = SHIP_DYING;
    // A timer of 40 is 200 updates of 0.2.
    ship->stateTimer = 40.0f;
    ship->score = 1000;
    // Keys, button and mouse motion are all held to show a dying ship ignores them, and the shown
    // score stays at 0 although the score is 1000.
    key[KEY_RIGHT] = 1;
    key[KEY_UP] = 1;
    mouse_b = 1;
    for (int i = 0; i < 199; ++i) {
        pendingMickeyX() = 10;
        step();
    }
    EXPECT_EQ(ship->pos.x, 0.2f);
    EXPECT_EQ(ship->pos.y, 0.2f);
    EXPECT_EQ(ship->aim.x, 0.2f);
    EXPECT_EQ(ship->projectiles.count, 0);
    EXPECT_EQ(ship->displayedScore, 0);
    EXPECT_EQ(ship->crosshairSpin, 0.0f);
    EXPECT_GT(ship->stateTimer, 0.0f);
    EXPECT_LE(ship->stateTimer, 40.0f);
    // The 200th update runs the timer out: it goes to 50 and the ship stays dying,
    // which the game loop takes as the end of the death.
    step();
    EXPECT_EQ(ship->stateTimer, 50.0f);
    EXPECT_EQ(ship->state, SHIP_DYING);

    clearBackBuffer(0, 0, 0);
    squad->drawAll();
    // Neither the ship nor the crosshair is drawn; 2 is the allowed per-channel difference.
    expectRgb(readWorldPixel(0.2f, 0.2f), 0x000000, 2);
    expectRgb(readWorldPixel(0.2f, 0.6f), 0x000000, 2);
}

TEST_F(PlayerShipTest, ShotsOfADyingShipAreDrawnOnceAndOfALiveShipTwice)
{
    ship->aim = at(0.0f, 0.9f);
    ship->state = SHIP_NORMAL;
    mouse_b = 1;
    step();
    mouse_b = 0;
    // Let the shot fly clear of the ship and the crosshair.
    for (int i = 0; i < 12; ++i)
        ship->projectiles.update(0.2f);
    Shot* shot = ship->projectiles.head;
    ASSERT_NE(shot, nullptr);
    const float sx = shot->pos.x;
    const float sy = shot->pos.y;

    clearBackBuffer(0, 0, 0);
    ship->projectiles.draw();
    Rgb once = readWorldPixel(sx, sy);
    ship->projectiles.draw();
    Rgb twice = readWorldPixel(sx, sy);
    // A second draw on the same buffer brightens the pixel, so the two counts of drawing can be
    // told apart.
    ASSERT_GT(twice.r, once.r + 20);

    clearBackBuffer(0, 0, 0);
    squad->drawAll();
    // The packed colour of the twice-drawn pixel; the squad's draw must match it while the ship is
    // alive and the once-drawn one while it is dying.
    expectRgb(readWorldPixel(sx, sy), (twice.r << 16) | (twice.g << 8) | twice.b, 2);

    ship->state = SHIP_DYING;
    clearBackBuffer(0, 0, 0);
    squad->drawAll();
    expectRgb(readWorldPixel(sx, sy), (once.r << 16) | (once.g << 8) | once.b, 2);
}

// ---- The squad ----

TEST_F(SquadTest, CraftsAreAppendedInOrderAndUnknownKindsAddNothing)
{
    squad->addCraft(at(0.1f, 0.2f), 0);
    squad->addCraft(at(0.0f, 0.0f), 2);
    squad->addCraft(at(0.0f, 0.0f), 3);
    squad->addCraft(at(-0.3f, 0.4f), 1);
    squad->addCraft(at(0.0f, 0.0f), 7);
    squad->addCraft(at(0.0f, 0.0f), -1);
    // Only kinds 0 to 3 are accepted, so 7 and -1 add nothing.
    ASSERT_EQ(squad->count, 4);

    const int kinds[] = {0, 2, 3, 1};
    PlayerShip* prev = nullptr;
    PlayerShip* c = squad->head;
    for (int kind : kinds) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind, kind);
        EXPECT_EQ(c->prev, prev);
        EXPECT_EQ(c->sheet, &squad->sheet);
        EXPECT_EQ(c->sounds, sounds.get());
        // Each craft starts aiming at its own position.
        EXPECT_EQ(c->aim, c->pos);
        prev = c;
        c = c->next;
    }
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(squad->tail, prev);
    EXPECT_EQ(squad->head->pos, at(0.1f, 0.2f));
    EXPECT_EQ(squad->tail->pos, at(-0.3f, 0.4f));

    // The ship starts invulnerable, the drones following.
    EXPECT_EQ(squad->head->state, SHIP_INVULNERABLE);
    for (PlayerShip* d = squad->head->next; d; d = d->next)
        EXPECT_EQ(d->state, 0);
    // Kind 2 makes a MissileDrone, kind 3 a ShotDrone and kind 1 an EscortDrone.
    EXPECT_NE(dynamic_cast<MissileDrone*>(squad->head->next), nullptr);
    EXPECT_NE(dynamic_cast<ShotDrone*>(squad->head->next->next), nullptr);
    EXPECT_NE(dynamic_cast<EscortDrone*>(squad->tail), nullptr);
}

TEST_F(SquadTest, LevellingUpRaisesDronesToFourAndLeavesTheShip)
{
    squad->addCraft(at(0, 0), 0);
    squad->head->weaponLevel = 6;
    // With only the ship in the squad, levelling up changes nothing.
    squad->levelUpDrones(); // no drones yet
    EXPECT_EQ(squad->head->weaponLevel, 6);

    squad->addCraft(at(0, 0), 2);
    squad->addCraft(at(0, 0), 3);
    squad->addCraft(at(0, 0), 1);
    squad->tail->weaponLevel = 3;
    // Each call raises every drone by one, capped at 4: drones starting at 0 reach 1 to 4 and then
    // stay, the one at 3 reaches 4 at once, and the ship's 6 is left alone.
    for (int i = 1; i <= 5; ++i) {
        squad->levelUpDrones();
        EXPECT_EQ(squad->head->next->weaponLevel, std::min(i, 4));
        EXPECT_EQ(squad->head->next->next->weaponLevel, std::min(i, 4));
        EXPECT_EQ(squad->tail->weaponLevel, 4);
    }
    EXPECT_EQ(squad->head->weaponLevel, 6);
}

TEST_F(SquadTest, ClearingProjectilesKeepsTheCrafts)
{
    squad->addCraft(at(0, 0), 0);
    squad->addCraft(at(0, 0), 3);
    squad->head->aim = at(0.5f, 0.5f);
    steerDrones(*squad);
    mouse_b = 1;
    squad->updateAll(0.2f);
    ASSERT_GT(squad->head->projectiles.count, 0);
    ASSERT_GT(squad->tail->projectiles.count, 0);
    // Removes every craft's shots while keeping all crafts in the squad.
    squad->clearProjectiles();
    EXPECT_EQ(squad->count, 2);
    for (PlayerShip* c = squad->head; c; c = c->next) {
        EXPECT_EQ(c->projectiles.count, 0);
        EXPECT_EQ(c->projectiles.head, nullptr);
    }
}

// Every new game empties the squad: over many games nothing may leak or be
// freed wrongly (the sanitizer build checks both).
TEST_F(SquadTest, ManyGamesOfClearingAndAddingCraftsLeaveNothingBehind)
{
    squad->clearAll(); // on an empty squad: nothing happens
    EXPECT_EQ(squad->count, 0);
    EXPECT_EQ(squad->head, nullptr);

    for (int game = 0; game < 25; ++game) {
        squad->clearAll();
        ASSERT_EQ(squad->count, 0);
        ASSERT_EQ(squad->head, nullptr);
        ASSERT_EQ(squad->tail, nullptr);
        squad->addCraft(at(0, 0), 0);
        for (int kind : {2, 3, 1, 2})
            squad->addCraft(at(0, 0), kind);
        squad->head->aim = at(0.6f, 0.4f);
        // Weapon levels run 0 to 4 over the games, so each level is cleared and rebuilt several
        // times.
        squad->head->weaponLevel = game % 5;
        for (PlayerShip* c = squad->head->next; c; c = c->next)
            c->weaponLevel = game % 5;
        mouse_b = 1;
        // Long enough for missiles to lay trail particles.
        for (int frame = 0; frame < 12; ++frame) {
            steerDrones(*squad);
            squad->updateAll(0.2f);
            squad->drawAll();
        }
        ASSERT_EQ(squad->count, 5);
        // The tail is a missile drone (kind 2), whose shots must exist for the clear to have
        // something to free.
        ASSERT_GT(squad->tail->projectiles.count, 0);
    }
    // The squad is destroyed with its last game's crafts still in it.
}

} // namespace
