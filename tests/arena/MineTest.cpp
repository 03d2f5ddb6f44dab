/*
 * Checks three enemy kinds, the Mine, the MineDropper and the Pinky, through the EnemyKindTest
 * helpers: spawn builds an enemy, frame runs the manager, shootDown kills one with a credited
 * hitter, and ofType and queued collect what was spawned or requested. Random choices are
 * predicted by seeding rand with srand, drawing the expected values, then reseeding so the code
 * under test draws the same sequence. The Pinky's state machine is driven by calling update
 * directly with a private SpawnRequestList, so its volleys can be counted without being spawned.
 * Drawing tests clear the back buffer to a known colour and read single world pixels.
 */
#include "arena/EnemyBullets.h"
#include "arena/Mine.h"
#include "arena/MineDropper.h"
#include "arena/Pinky.h"

#include "EnemyKindTestSupport.h"

#include <algorithm>

using namespace enemykind;

namespace {

// Adds nothing to EnemyKindTest; the subclass only gives these tests a suite name of their own.
class MineTest : public EnemyKindTest {
};

// ---- What the factory makes ----

TEST_F(MineTest, TheFactoryMakesEachKindWithItsSheetAndValues)
{
    // The sheet field is a pointer to a member of EnemyManager, so each row names which of the
    // manager's sprite sheets the new enemy must point at.
    const struct {
        int32_t type;
        float size;
        float health;
        int32_t score;
        SpriteSheet EnemyManager::*sheet;
    } kinds[] = {
        {ENEMY_MINE, 0.05f, 300.0f, 200, &EnemyManager::mineSheet},
        {ENEMY_MINE_DROPPER, 0.1f, 2000.0f, 500, &EnemyManager::mineDropperSheet},
        {ENEMY_PINKY, 0.09f, 1200.0f, 500, &EnemyManager::pinkySheet},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "type " << k.type);
        Enemy* e = spawn(k.type, at(0.2f, -0.3f), at(0.01f, 0.0f), DIFFICULTY_HARD);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, k.type);
        EXPECT_EQ(e->w, k.size);
        EXPECT_EQ(e->h, k.size);
        EXPECT_EQ(e->health, k.health);
        EXPECT_EQ(e->score, k.score);
        EXPECT_EQ(e->state, 0);
        EXPECT_EQ(e->difficulty, DIFFICULTY_HARD);
        // Applying the member pointer to the live manager gives that manager's own sheet, so the
        // check is an address match, not a comparison of contents.
        EXPECT_EQ(e->sheet, &(enemies.get()->*k.sheet));
        EXPECT_EQ(e->pos, at(0.2f, -0.3f));
    }
}

TEST_F(MineTest, NewDroppersAndPinkiesTakeTheirRandomNumbersInOrder)
{
    // The three values are drawn and then the seed is reset, so the spawn below sees the same
    // three numbers; this only holds if the spawn draws nothing before them.
    srand(77);
    int first = rand();
    int second = rand();
    int third = rand();
    srand(77);
    auto* dropper = static_cast<MineDropper*>(spawn(ENEMY_MINE_DROPPER, at(0.0f, 0.0f)));
    // The timer first, then the goal's y, then its x.
    EXPECT_EQ(dropper->timer, static_cast<float>(first % 20 + 20));
    // r % 200 - 100 spans -100 to 99, so each goal coordinate spans -1.00 to 0.99; a remainder of
    // 150 gives 0.5.
    EXPECT_EQ(dropper->wanderGoal.y, (second % 200 - 100) * 0.01f);
    EXPECT_EQ(dropper->wanderGoal.x, (third % 200 - 100) * 0.01f);

    srand(5);
    int pinkyDraw = rand();
    srand(5);
    Enemy* pinky = spawn(ENEMY_PINKY, at(0.0f, 0.0f));
    EXPECT_EQ(pinky->timer, static_cast<float>(pinkyDraw % 20 + 20));

    // Over many seeds the first countdowns stay within 20 to 39.
    for (unsigned seed = 0; seed < 200; ++seed) {
        srand(seed);
        // Odd seeds make Pinkies and even seeds make droppers, so only the even ones have a wander
        // goal to check.
        Enemy* e = spawn(seed % 2 ? ENEMY_PINKY : ENEMY_MINE_DROPPER, at(0.0f, 0.0f));
        EXPECT_GE(e->timer, 20.0f);
        EXPECT_LE(e->timer, 39.0f);
        if (seed % 2 == 0) {
            Vec2 goal = static_cast<MineDropper*>(e)->wanderGoal;
            EXPECT_GE(std::min(goal.x, goal.y), -1.0f);
            EXPECT_LE(std::max(goal.x, goal.y), 0.99f);
        }
    }
}

// ---- Mine ----

TEST_F(MineTest, AMineNeverMovesAndIsNotClamped)
{
    // The start lies outside the area other kinds are held to and carries a velocity, yet neither
    // moves nor clamps the mine.
    Enemy* mine = spawn(ENEMY_MINE, at(1.4f, -1.1f), at(0.05f, 0.05f));
    mine->target = at(0.0f, 0.0f);
    // 50 damage leaves 250 of the 300 health and starts the flash that the 20 frames must run down
    // to zero.
    mine->takeDamage(50.0f);
    frame(20);
    EXPECT_EQ(mine->pos, at(1.4f, -1.1f));
    // Its only behaviour is the running down of the hit flash.
    EXPECT_EQ(mine->flashTimer, 0.0f);
    EXPECT_EQ(mine->health, 250.0f);
}

TEST_F(MineTest, AShotDownMineLeavesARingOfShrapnelByDifficulty)
{
    // step is 360 divided by the fragment count: 8 fragments give 45 degrees and 12 give 30.
    const struct {
        int32_t difficulty;
        int fragments;
        double step;
        float speed;
    } cases[] = {
        {DIFFICULTY_EASY, 8, 45.0, 0.05f},
        {DIFFICULTY_NORMAL, 12, 30.0, 0.05f},
        {DIFFICULTY_HARD, 12, 30.0, 0.08f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty);
        enemies->clearAll();
        particles->clear();
        // The score is reset and the text count noted so each case sees only its own mine's 200
        // points and one new text.
        hitter->score = 0;
        int textsBefore = texts->count;

        // From the mine at (0.3, -0.2) the target lies at (-0.5, +0.5), which is the 135 degree
        // heading the first fragment must take.
        Vec2 minePos = at(0.3f, -0.2f);
        Enemy* mine = spawn(ENEMY_MINE, minePos, Vec2(), c.difficulty);
        // The player ship lies up and to the left: 135 degrees.
        mine->target = at(-0.2f, 0.3f);
        shootDown(mine);
        frame();

        EXPECT_TRUE(ofType(ENEMY_MINE).empty());
        std::vector<Enemy*> ring = ofType(ENEMY_SHRAPNEL);
        ASSERT_EQ(static_cast<int>(ring.size()), c.fragments);
        EXPECT_EQ(enemies->count, c.fragments);
        // ofType returns fragments in creation order, so fragment i must head 135 plus i steps
        // round, e.g. the third of twelve at 135 + 2 * 30 = 195 degrees.
        for (int i = 0; i < c.fragments; ++i) {
            Enemy* f = ring[i];
            // Created at the end of the walk: not yet moved.
            EXPECT_EQ(f->pos, minePos);
            EXPECT_EQ(f->difficulty, c.difficulty);
            EXPECT_NEAR(f->vel.length(), c.speed, 1e-6);
            // The first flies straight at the ship, the rest counter-clockwise.
            EXPECT_NEAR(angleDiff(headingOf(f->vel), 135.0 + i * c.step), 0.0, 1e-3) << "fragment " << i;
        }

        // Score, text, sound and explosion of the mine's death.
        EXPECT_EQ(hitter->score, 200);
        EXPECT_EQ(texts->count, textsBefore + 1);
        EXPECT_STREQ(texts->tail->text, "+200");
        EXPECT_EQ(texts->tail->pos, minePos);
        EXPECT_EQ(soundsPlaying(), std::vector<int>{SOUND_EXPLODE2});
        // One explosion gives eight particles, three smokes and five sparks.
        EXPECT_EQ(particles->count, 8);
        // Stopping the sound lets the next case's soundsPlaying list start empty.
        stopSounds();

        // First moved in the next frame.
        frame();
        EXPECT_NE(ring[0]->pos, minePos);
    }
}

TEST_F(MineTest, AMineOnItsTargetStartsItsRingAtZeroDegrees)
{
    Enemy* mine = spawn(ENEMY_MINE, at(-0.4f, 0.1f), Vec2(), DIFFICULTY_NORMAL);
    // With the target on the mine the direction is zero, which gives a heading of 0, so fragment 3
    // of 12 lies at 3 * 30 = 90 degrees.
    mine->target = mine->pos;
    shootDown(mine);
    frame();
    std::vector<Enemy*> ring = ofType(ENEMY_SHRAPNEL);
    ASSERT_EQ(ring.size(), 12u);
    EXPECT_EQ(ring[0]->vel.y, 0.0f);
    EXPECT_NEAR(ring[0]->vel.x, 0.05f, 1e-7);
    EXPECT_NEAR(headingOf(ring[3]->vel), 90.0, 1e-3);
}

TEST_F(MineTest, AMineRammedWithoutAHitterStillShowsItsScoreAndBursts)
{
    Enemy* mine = spawn(ENEMY_MINE, at(0.0f, 0.0f));
    mine->target = at(1.0f, 0.0f);
    // Dying from zero health without shootDown credits no hitter, so the score stays 0 while the
    // text still appears; eight fragments match the easy row above.
    mine->health = 0.0f;
    frame();
    EXPECT_EQ(hitter->score, 0);
    EXPECT_EQ(texts->count, 1);
    EXPECT_EQ(ofType(ENEMY_SHRAPNEL).size(), 8u);
}

// ---- MineDropper ----

TEST_F(MineTest, ADropperLaysMinesAtItsIntervalByDifficulty)
{
    const struct {
        int32_t difficulty;
        float interval;
    } cases[] = {{DIFFICULTY_EASY, 40.0f}, {DIFFICULTY_NORMAL, 20.0f}, {DIFFICULTY_HARD, 15.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty);
        enemies->clearAll();
        auto* dropper = static_cast<MineDropper*>(spawn(ENEMY_MINE_DROPPER, at(0.1f, 0.1f), Vec2(), c.difficulty));
        float firstTimer = dropper->timer;

        std::vector<int> dropFrames;
        std::vector<Vec2> dropPositions;
        size_t mines = 0;
        for (int n = 1; dropFrames.size() < 3; ++n) {
            // Seeding before each frame lets the drop frame's random draws be replayed by
            // reseeding with the same number below.
            srand(1000 + n);
            frame();
            // A drop is detected as the mine count growing during the frame.
            if (ofType(ENEMY_MINE).size() > mines) {
                mines = ofType(ENEMY_MINE).size();
                dropFrames.push_back(n);
                dropPositions.push_back(dropper->pos);
                // A new goal from two fresh random numbers, y first.
                srand(1000 + n);
                int ry = rand();
                int rx = rand();
                EXPECT_EQ(dropper->wanderGoal, at((rx % 200 - 100) * 0.01f, (ry % 200 - 100) * 0.01f));
                EXPECT_EQ(dropper->timer, c.interval);
            }
            // Stops the loop if the dropper never lays three mines.
            ASSERT_LT(n, 2000);
        }
        // The first drop waits for the random first timer; later gaps wait for the difficulty's
        // interval, counted in updates.
        EXPECT_EQ(dropFrames[0], updatesToExpire(firstTimer));
        EXPECT_EQ(dropFrames[1] - dropFrames[0], updatesToExpire(c.interval));
        EXPECT_EQ(dropFrames[2] - dropFrames[1], updatesToExpire(c.interval));
        // Each mine lies where the dropper was when it laid it (before the
        // edge clamp of that update), and stays there.
        std::vector<Enemy*> laid = ofType(ENEMY_MINE);
        ASSERT_EQ(laid.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The positions were read after the whole frame, so the tolerance leaves room for the
            // dropper's move in the update that laid the mine.
            EXPECT_NEAR(laid[i]->pos.x, dropPositions[i].x, 0.011f);
            EXPECT_NEAR(laid[i]->pos.y, dropPositions[i].y, 0.011f);
            EXPECT_EQ(laid[i]->vel, Vec2());
        }
        // Different spots show the dropper moved between drops and did not lay every mine in one
        // place.
        EXPECT_NE(laid[0]->pos, laid[1]->pos);
    }
}

TEST_F(MineTest, ADropperSteersWithInertiaAndKeepsToTheSpeedLimit)
{
    auto* dropper = static_cast<MineDropper*>(spawn(ENEMY_MINE_DROPPER, at(-1.0f, 0.0f)));
    dropper->wanderGoal = at(1.0f, 0.0f);
    dropper->timer = 1000.0f;
    frame();
    // The first update moves by the old velocity, then steers by 0.001.
    EXPECT_EQ(dropper->pos, at(-1.0f, 0.0f));
    EXPECT_NEAR(dropper->vel.x, 0.001f, 1e-9);

    float fastest = 0.0f;
    float farthest = -1.0f;
    for (int i = 0; i < 300; ++i) {
        frame();
        fastest = std::max(fastest, dropper->vel.length());
        farthest = std::max(farthest, dropper->pos.x);
    }
    // The top speed is approached but never passed beyond a rounding margin.
    EXPECT_GT(fastest, 0.0499f);
    EXPECT_LE(fastest, 0.05f + 1e-6f);
    // It overshoots the goal and has to come back: inertia, not a seek.
    EXPECT_GT(farthest, 1.05f);
    EXPECT_LT(dropper->vel.x, 0.05f);
}

TEST_F(MineTest, ADropperPressingPastTheEdgeIsHeldInside)
{
    // Starting at y 0.9 already moving up at 0.05 with a goal at 0.99, it keeps pressing past 0.95
    // and must be clamped back in every update.
    auto* dropper = static_cast<MineDropper*>(spawn(ENEMY_MINE_DROPPER, at(0.0f, 0.9f), at(0.0f, 0.05f)));
    dropper->wanderGoal = at(0.0f, 0.99f);
    dropper->timer = 1000.0f;
    for (int i = 0; i < 100; ++i) {
        frame();
        EXPECT_LE(dropper->pos.y, 0.95f);
    }
    EXPECT_EQ(dropper->pos.y, 0.95f);
}

TEST_F(MineTest, AShotDownDropperScoresOnceAndBurstsThreeTimes)
{
    Enemy* dropper = spawn(ENEMY_MINE_DROPPER, at(0.5f, 0.5f));
    dropper->timer = 1000.0f;
    shootDown(dropper);
    // Three explosions spawn 24 particles and draw 48 random numbers.
    frame();
    EXPECT_EQ(enemies->count, 0);
    EXPECT_EQ(hitter->score, 500);
    EXPECT_EQ(texts->count, 1);
    EXPECT_STREQ(texts->head->text, "+500");
    EXPECT_EQ(soundsPlaying(), std::vector<int>{SOUND_EXPLODE1});
    EXPECT_EQ(particles->count, 24);
    // The three bursts grow: the last throws its sparks farthest.
    float reach[3] = {0.0f, 0.0f, 0.0f};
    int i = 0;
    // Particles come in spawn order, eight per burst, so i / 8 picks which of the three bursts a
    // particle belongs to.
    for (Particle* p = particles->head; p; p = p->next, ++i)
        reach[i / 8] = std::max(reach[i / 8], p->vel.length());
    EXPECT_LT(reach[0], reach[2]);
}

// ---- Pinky ----

TEST_F(MineTest, APinkyApproachesBrakesFiresAndRecovers)
{
    // Updates are run by hand into a local queue so a volley shows up as queued requests in the
    // update that fired it.
    auto* pinky = static_cast<Pinky*>(spawn(ENEMY_PINKY, at(0.5f, 0.0f)));
    pinky->target = at(-0.5f, 0.0f);
    float approach = pinky->timer;

    // The state after every update, until the second approach begins.
    std::vector<int> states;
    std::vector<int> volleys;
    float fastestApproach = 0.0f;
    for (int n = 1; n < 2000; ++n) {
        float speedBefore = pinky->vel.length();
        int stateBefore = pinky->state;
        SpawnRequestList queue;
        pinky->update(0.2f, &queue);
        if (queue.count > 0)
            volleys.push_back(n);
        // states[n - 1] holds the state after update n.
        states.push_back(pinky->state);
        if (pinky->state == PINKY_APPROACH && stateBefore == PINKY_APPROACH)
            fastestApproach = std::max(fastestApproach, pinky->vel.length());
        // While braking or recovering the speed must never grow, whatever the state switches to.
        if (stateBefore == PINKY_BRAKE || stateBefore == PINKY_RECOVER) {
            EXPECT_LE(pinky->vel.length(), speedBefore);
        }
        if (stateBefore == PINKY_RECOVER && pinky->state == PINKY_APPROACH)
            break;
    }
    EXPECT_LE(fastestApproach, 0.05f + 1e-6f);

    // The approach ends in the update where its random timer runs out, and that update already
    // records PINKY_BRAKE.
    int toBrake = updatesToExpire(approach);
    // The brake's countdown of 10 starts in the update that ends the approach.
    int toFire = toBrake + updatesToExpire(10.0f) - 1;
    ASSERT_EQ(volleys.size(), 1u);
    // The volley is queued in the update after the one that entered PINKY_FIRE, and that same
    // update switches to PINKY_RECOVER.
    EXPECT_EQ(volleys[0], toFire + 1);
    EXPECT_EQ(states[toBrake - 2], PINKY_APPROACH);
    EXPECT_EQ(states[toBrake - 1], PINKY_BRAKE);
    EXPECT_EQ(states[toFire - 2], PINKY_BRAKE);
    EXPECT_EQ(states[toFire - 1], PINKY_FIRE);
    // The volley and the start of the recovery share an update.
    EXPECT_EQ(states[toFire], PINKY_RECOVER);
    // Recovery lasts one more countdown of 10, after which the loop stops on the first update that
    // returns to the approach with a new timer of 20.
    int toApproach = toFire + updatesToExpire(10.0f);
    EXPECT_EQ(static_cast<int>(states.size()), toApproach);
    EXPECT_EQ(pinky->timer, 20.0f);
    // First volley 30 to 49 time units after creation.
    EXPECT_GE(volleys[0] * 0.2f, 30.0f);
    EXPECT_LE(volleys[0] * 0.2f, 50.0f);
}

TEST_F(MineTest, APinkysVolleyGrowsWithDifficulty)
{
    const struct {
        int32_t difficulty;
        std::vector<double> homing; // offsets from the target direction
        std::vector<double> straight;
    } cases[] = {
        {DIFFICULTY_EASY, {110, -110}, {}},
        {DIFFICULTY_NORMAL, {110, -110, 135, -135}, {}},
        {DIFFICULTY_HARD, {110, -110, 135, -135}, {0, 8, -8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty);
        enemies->clearAll();
        Vec2 from = at(0.4f, 0.2f);
        Enemy* pinky = spawn(ENEMY_PINKY, from, Vec2(), c.difficulty);
        pinky->target = at(-0.3f, -0.5f);
        double toTarget = headingOf(pinky->target - from);
        // Forcing PINKY_FIRE makes the very next update fire, whatever the timer holds.
        pinky->state = PINKY_FIRE;

        SpawnRequestList queue;
        pinky->update(0.2f, &queue);
        std::vector<Queued> shots = queued(queue);
        // The queue holds homing shots first, then straight ones, so index i picks its offset from
        // the homing list and then from the straight list.
        ASSERT_EQ(shots.size(), c.homing.size() + c.straight.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            bool homing = i < c.homing.size();
            double offset = homing ? c.homing[i] : c.straight[i - c.homing.size()];
            EXPECT_EQ(shots[i].type, homing ? ENEMY_HOMING_BULLET : ENEMY_BULLET) << i;
            EXPECT_EQ(shots[i].pos, from);
            EXPECT_NEAR(shots[i].vel.length(), homing ? 0.025f : 0.08f, 1e-6) << i;
            EXPECT_NEAR(angleDiff(headingOf(shots[i].vel), toTarget + offset), 0.0, 1e-3) << i;
        }
        EXPECT_EQ(soundsPlaying(), std::vector<int>{SOUND_ESHOOT});
        stopSounds();
        EXPECT_EQ(pinky->state, PINKY_RECOVER);
    }
}

TEST_F(MineTest, APinkySteersForThePointOnItsOwnSideOfTheArena)
{
    const struct {
        const char* what;
        Vec2 pinky;
        Vec2 target;
        Vec2 goal;
    } cases[] = {
        // Target at the centre: the point 0.7 out on the Pinky's side.
        {"target at the centre", at(0.3f, 0.4f), at(0.0f, 0.0f), at(0.42f, 0.56f)},
        // The goal is not offset by the target's position.
        {"target to the left", at(0.5f, -0.5f), at(-0.5f, -0.5f), at(0.7f, 0.0f)},
        // Target on the Pinky itself: the zero direction, so the centre.
        {"target on the pinky", at(-0.6f, 0.2f), at(-0.6f, 0.2f), at(0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Enemy* pinky = spawn(ENEMY_PINKY, c.pinky);
        pinky->target = c.target;
        pinky->update(0.2f, &enemies->spawnQueue);
        // After one update the velocity is the unit vector towards the goal times 0.001, while the
        // position still moved by the old zero velocity.
        Vec2 want = (c.goal - c.pinky) / (c.goal - c.pinky).length() * 0.001f;
        EXPECT_NEAR(pinky->vel.x, want.x, 1e-7);
        EXPECT_NEAR(pinky->vel.y, want.y, 1e-7);
        EXPECT_EQ(pinky->pos, c.pinky);
    }
}

TEST_F(MineTest, APinkyStaysInsideTheArena)
{
    // With the target on itself the Pinky steers for the centre, but its speed carries it out; x
    // is held at 1.22 and y at 0.95, so the limits differ by axis.
    Enemy* pinky = spawn(ENEMY_PINKY, at(1.3f, -1.2f), at(0.05f, -0.05f));
    pinky->target = at(1.3f, -1.2f);
    frame();
    EXPECT_EQ(pinky->pos, at(1.22f, -0.95f));
}

TEST_F(MineTest, AShotDownPinkyScoresAndExplodes)
{
    Enemy* pinky = spawn(ENEMY_PINKY, at(-0.2f, 0.6f));
    pinky->target = at(0.0f, 0.0f);
    shootDown(pinky);
    frame();
    EXPECT_EQ(enemies->count, 0);
    EXPECT_EQ(hitter->score, 500);
    EXPECT_STREQ(texts->tail->text, "+500");
    EXPECT_EQ(soundsPlaying(), std::vector<int>{SOUND_EXPLODE1});
    EXPECT_EQ(particles->count, 8);
}

// ---- Drawing ----

TEST_F(MineTest, EachKindDrawsItsBodyAndFlashesWhiteWhenHit)
{
    for (int32_t type : {ENEMY_MINE, ENEMY_MINE_DROPPER, ENEMY_PINKY}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        enemies->clearAll();
        Enemy* e = spawn(type, at(0.0f, 0.0f));
        e->target = at(0.5f, 0.0f);

        // A pure blue background shows whether the body covered the centre pixel; after a hit the
        // same pixel must be pure white.
        clearBackBuffer(0, 0, 255);
        enemies->drawAll();
        Rgb body = readWorldPixel(0.0f, 0.0f);
        EXPECT_FALSE(body.r == 0 && body.g == 0 && body.b == 255) << "nothing drawn";

        e->takeDamage(10.0f);
        clearBackBuffer(0, 0, 255);
        enemies->drawAll();
        Rgb flash = readWorldPixel(0.0f, 0.0f);
        EXPECT_EQ(flash.r, 255);
        EXPECT_EQ(flash.g, 255);
        EXPECT_EQ(flash.b, 255);
    }
}

TEST_F(MineTest, DroppersAndPinkiesTrailExhaustOneDrawInThree)
{
    const struct {
        int32_t type;
        float size;
        float r, g, b;
    } kinds[] = {{ENEMY_MINE_DROPPER, 0.2f, 0.9f, 0.9f, 1.0f}, {ENEMY_PINKY, 0.1f, 0.9f, 1.0f, 0.9f}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "type " << k.type);
        enemies->clearAll();
        Enemy* e = spawn(k.type, at(0.3f, 0.3f));
        e->target = at(0.3f, -0.7f);
        int puffs = 0;
        // 600 draws with a puff in one of three would give 200; the 150 to 250 window allows for
        // how the one in three is chosen.
        for (int i = 0; i < 600; ++i) {
            particles->clear();
            e->draw();
            if (particles->count == 0)
                continue;
            ++puffs;
            Particle* p = particles->head;
            EXPECT_EQ(p->pos, e->pos);
            EXPECT_EQ(p->w, k.size);
            EXPECT_EQ(p->colour.r, k.r);
            EXPECT_EQ(p->colour.g, k.g);
            EXPECT_EQ(p->colour.b, k.b);
            // The target lies straight below, so the Pinky's puff is blown straight up at 0.01;
            // the dropper's puffs go in any direction within 0.005 on each axis.
            if (k.type == ENEMY_PINKY) {
                // Blown away from the target.
                EXPECT_EQ(p->vel, at(0.0f, 0.01f));
            } else {
                EXPECT_LE(std::fabs(p->vel.x), 0.005f);
                EXPECT_LE(std::fabs(p->vel.y), 0.005f);
            }
        }
        EXPECT_GT(puffs, 150);
        EXPECT_LT(puffs, 250);
    }
}

} // namespace
