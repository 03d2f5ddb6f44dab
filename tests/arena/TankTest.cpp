/*
 * Tests the Tank, TankWreck and Turret enemies through the EnemyKindTest fixture. They cover the
 * spawn factory's values, turnToward's sign, the tank's cycle of choosing a heading, turning,
 * driving a leg and firing a volley, the wreck's slower copy of that cycle, and the turret's aim,
 * wind-up and volleys by difficulty. They also cover what each kind leaves when shot down, and
 * their drawing. Tests that need to know the enemy's random choices reseed rand with srand so the
 * code replays a known draw. Shots are caught by handing update() a fresh SpawnRequestList on each
 * call, while frame() runs the whole manager.
 */
#include "arena/Tank.h"
#include "arena/TankWreck.h"
#include "arena/Turret.h"

#include "EnemyKindTestSupport.h"

#include <algorithm>
#include <cstdio>

using namespace enemykind;

namespace {

// An empty subclass, so these tests report under their own suite name.
class TankTest : public EnemyKindTest {
};

// ---- What the factory makes ----

TEST_F(TankTest, TheFactoryMakesEachKindWithItsSheetAndValues)
{
    // Each kind's sheet is held as a pointer to an EnemyManager member, so the same loop can check
    // it against the live manager.
    const struct {
        int32_t type;
        float health;
        int32_t score;
        SpriteSheet EnemyManager::*sheet;
    } kinds[] = {
        {ENEMY_TANK, 500.0f, 300, &EnemyManager::tankSheet},
        {ENEMY_TANK_WRECK, 500.0f, 100, &EnemyManager::tankSheet},
        {ENEMY_TURRET, 1200.0f, 200, &EnemyManager::turretSheet},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "type " << k.type);
        Enemy* e = spawn(k.type, at(-0.2f, 0.3f), Vec2(), DIFFICULTY_NORMAL);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, k.type);
        EXPECT_EQ(e->w, 0.1f);
        EXPECT_EQ(e->h, 0.1f);
        EXPECT_EQ(e->health, k.health);
        EXPECT_EQ(e->score, k.score);
        EXPECT_EQ(e->angle, 1.0f);
        EXPECT_EQ(e->state, 0);
        EXPECT_EQ(e->difficulty, DIFFICULTY_NORMAL);
        // ->* applies the member pointer to the manager owned by the fixture.
        EXPECT_EQ(e->sheet, &(enemies.get()->*k.sheet));
    }
    auto* tank = static_cast<Tank*>(ofType(ENEMY_TANK)[0]);
    EXPECT_EQ(tank->turretAngle, 0.0f);
    EXPECT_EQ(tank->phaseTimer, 0.0f);

    // Seeding, taking one draw and then seeding again makes the turret's constructor get that same
    // number. Its timer then falls in 15 to 24.
    srand(31);
    int draw = rand();
    srand(31);
    Enemy* turret = spawn(ENEMY_TURRET, at(0.0f, 0.0f));
    EXPECT_EQ(turret->timer, static_cast<float>(15 + draw % 10));
}

// ---- Turning ----

TEST_F(TankTest, TurnTowardTakesTheShorterWay)
{
    const struct {
        float current, goal, sign;
    } cases[] = {
        {90, 90, 1},    // equal angles
        {0, 180, -1},   // half a turn, from below
        {180, 0, 1},    // half a turn, from above
        {350, 10, 1},   // across 360
        {10, 350, -1},  // back across 0
        {10, 100, 1},   {100, 10, -1}, {0, 179, 1}, {0, 181, -1},
        {361, 1, 1},    // the angles are taken as they stand, not wrapped
    };
    // A sign of 1 means the angle should increase. At exactly 180 apart, the tie goes down from 0
    // and up from 180, as listed.
    for (const auto& c : cases)
        EXPECT_EQ(turnToward(c.current, c.goal), c.sign) << c.current << " -> " << c.goal;
}

TEST_F(TankTest, ATankTurningPast360WrapsAndSnapsToItsGoal)
{
    auto* tank = static_cast<Tank*>(spawn(ENEMY_TANK, at(0.0f, 0.0f)));
    tank->target = at(0.5f, 0.0f);
    tank->state = 1;
    tank->angle = 359.0f;
    tank->goalHeading = 0.0f;
    tank->update(0.2f, &enemies->spawnQueue);
    // 359 + 2 = 361, wrapped to 1, within 2 of 0: the goal exactly, and the
    // drive begins in the same update.
    EXPECT_EQ(tank->angle, 0.0f);
    EXPECT_EQ(tank->state, 2);
    // Showing 19.8 means the leg timer starts at 20 and already runs down by 0.2 in the update
    // that ends the turn. The x of 0.004 is one update of driving at 0.02 per time unit along
    // heading 0.
    EXPECT_EQ(tank->phaseTimer, 20.0f - 0.2f);
    EXPECT_NEAR(tank->pos.x, 0.004f, 1e-7);
    EXPECT_EQ(tank->pos.y, 0.0f);
}

TEST_F(TankTest, ATankPicksARandomHeadingAndTurnsTwoDegreesAFrame)
{
    auto* tank = static_cast<Tank*>(spawn(ENEMY_TANK, at(0.0f, 0.0f)));
    tank->target = at(0.5f, 0.5f);
    // The draw is replayed with srand so the expected goal is draw % 360, which lies in 0..359.
    srand(9);
    int draw = rand();
    srand(9);
    tank->update(0.2f, &enemies->spawnQueue);
    EXPECT_EQ(tank->goalHeading, static_cast<float>(draw % 360));
    EXPECT_EQ(tank->state, 1);
    // The first step already turns, from the constructor's 1 degree.
    // Below 0 it wraps to 359.
    EXPECT_NEAR(std::fabs(angleDiff(tank->angle, 1.0)), 2.0, 1e-4);
    EXPECT_GE(tank->angle, 0.0f);
    EXPECT_EQ(tank->pos, at(0.0f, 0.0f));
}

// ---- Driving and the volley ----

TEST_F(TankTest, ATankDrivesItsLegThenFiresAFanOfFourByDifficulty)
{
    // Bullet speed depends on difficulty, while the leg and the fan shape are the same in every
    // case.
    const struct {
        int32_t difficulty;
        float speed;
    } cases[] = {{DIFFICULTY_EASY, 0.03f}, {DIFFICULTY_NORMAL, 0.06f}, {DIFFICULTY_HARD, 0.08f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty);
        enemies->clearAll();
        auto* tank = static_cast<Tank*>(spawn(ENEMY_TANK, at(0.0f, -0.5f), Vec2(), c.difficulty));
        tank->target = at(0.6f, 0.5f);
        tank->state = 2;
        tank->angle = 90.0f;
        tank->phaseTimer = 20.0f;
        tank->turretAngle = 20.0f;

        // The leg: 0.02 per time unit straight along the heading.
        int leg = 0;
        float legEndTurret = 0.0f;
        // The turret angle is saved before each update, so after the loop it holds the value from
        // before the last drive update. That update turns the turret to T - 9, the first shot's
        // offset. The ASSERT_LT bound stops a stuck state from looping for ever.
        while (tank->state == 2) {
            legEndTurret = tank->turretAngle;
            tank->update(0.2f, &enemies->spawnQueue);
            ++leg;
            ASSERT_LT(leg, 1000);
        }
        EXPECT_EQ(leg, updatesToExpire(20.0f));
        EXPECT_NEAR(tank->pos.x, 0.0f, 1e-6);
        // Each update moves 0.02 × 0.2 = 0.004 along heading 90, that is up in y.
        EXPECT_NEAR(tank->pos.y, -0.5f + leg * 0.004f, 1e-5);
        EXPECT_EQ(tank->state, 3);
        EXPECT_EQ(tank->turretAngle, legEndTurret - 9.0f);

        // The volley: shots at T - 9, T - 3, T + 3 and T + 9, the first when
        // the countdown of 2 runs out, the others a countdown of 1 apart.
        Vec2 at = tank->pos;
        std::vector<int> shotUpdates;
        std::vector<Queued> shots;
        for (int n = 1; tank->state != 0; ++n) {
            // A queue per update ties each shot to the update number n that produced it.
            SpawnRequestList queue;
            tank->update(0.2f, &queue);
            for (const Queued& q : queued(queue)) {
                shots.push_back(q);
                shotUpdates.push_back(n);
            }
            ASSERT_LT(n, 100);
        }
        ASSERT_EQ(shots.size(), 4u);
        // The -1 appears because the countdown of 2 is already running in the update that ends the
        // leg.
        EXPECT_EQ(shotUpdates[0], updatesToExpire(2.0f) - 1);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(shotUpdates[i] - shotUpdates[i - 1], updatesToExpire(1.0f));
        const float offsets[] = {-9.0f, -3.0f, 3.0f, 9.0f};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shots[i].type, ENEMY_BULLET);
            EXPECT_EQ(shots[i].pos, at);
            EXPECT_NEAR(shots[i].vel.length(), c.speed, 1e-6);
            EXPECT_NEAR(angleDiff(headingOf(shots[i].vel), legEndTurret + offsets[i]), 0.0, 1e-3) << i;
        }
        // The tank stood still through its volley.
        EXPECT_EQ(tank->pos, at);
        std::vector<int> played = soundsPlaying();
        EXPECT_EQ(std::count(played.begin(), played.end(), SOUND_ESHOOT), 4);
        stopSounds();
        // Tracking resumes from T + 15 in the update that ends the volley.
        EXPECT_NEAR(std::fabs(tank->turretAngle - (legEndTurret + 15.0f)), 2.0f, 1e-4);
    }
}

TEST_F(TankTest, ATanksTurretSwingsAcrossAStillTarget)
{
    // The body turns 2 degrees an update and needs 90 updates to reach 180, so the tank stays in
    // state 1 for all 30 updates. Only the turret's tracking is being observed here.
    auto* tank = static_cast<Tank*>(spawn(ENEMY_TANK, at(0.2f, 0.1f)));
    tank->state = 1;
    tank->angle = 0.0f;
    tank->goalHeading = 180.0f; // a long turn on the spot
    tank->turretAngle = 41.0f;
    tank->target = tank->pos + Vec2::dirFromAngle(50.0f) * 0.5f;

    std::vector<float> angles;
    for (int i = 0; i < 30; ++i) {
        tank->update(0.2f, &enemies->spawnQueue);
        angles.push_back(tank->turretAngle);
    }
    EXPECT_EQ(tank->state, 1);
    // It closes in by 2 degrees a frame, then swings one step across the
    // target direction and back, every frame, without ever settling.
    EXPECT_NEAR(angles[0], 43.0f, 1e-4);
    for (size_t i = 6; i < angles.size(); ++i) {
        EXPECT_NEAR(std::fabs(angles[i] - angles[i - 1]), 2.0f, 1e-4);
        EXPECT_LT(std::fabs(angles[i] - 50.0f), 2.0f);
        if (i > 6) {
            EXPECT_NEAR(angles[i], angles[i - 2], 1e-4);
        }
    }
}

TEST_F(TankTest, ATankKeepsInsideTheArena)
{
    // Driving right at 0.004 per update, five frames would reach 1.23. The arena edge holds it at
    // 1.22.
    auto* tank = static_cast<Tank*>(spawn(ENEMY_TANK, at(1.21f, 0.0f)));
    tank->state = 2;
    tank->angle = 0.0f;
    tank->phaseTimer = 20.0f;
    frame(5);
    EXPECT_EQ(tank->pos.x, 1.22f);
}

// ---- The Tank's death and its wreck ----

TEST_F(TankTest, ATankShotDuringItsVolleyLeavesAWreckAndFiresNoMore)
{
    // A state of 3 with the countdown at 2 makes the first shot of the volley come out soon. The
    // mine is spawned after the tank, so the list order is tank, mine, then bullet.
    auto* tank = static_cast<Tank*>(spawn(ENEMY_TANK, at(0.3f, 0.3f), Vec2(), DIFFICULTY_HARD));
    tank->target = at(-0.5f, 0.0f);
    tank->state = 3;
    tank->phaseTimer = 2.0f;
    Enemy* mine = spawn(ENEMY_MINE, at(-0.8f, 0.8f), Vec2(), DIFFICULTY_HARD);
    while (ofType(ENEMY_BULLET).empty())
        frame();
    stopSounds();
    Vec2 diedAt = tank->pos;
    Enemy* bullet = ofType(ENEMY_BULLET)[0];

    // The difficulty is changed before the death, which shows that the wreck takes the manager's
    // current difficulty rather than the tank's hard setting.
    enemies->difficulty = DIFFICULTY_NORMAL;
    shootDown(tank);
    frame();

    EXPECT_TRUE(ofType(ENEMY_TANK).empty());
    std::vector<Enemy*> wrecks = ofType(ENEMY_TANK_WRECK);
    ASSERT_EQ(wrecks.size(), 1u);
    Enemy* wreck = wrecks[0];
    // Behind every enemy that was alive at the start of the frame.
    EXPECT_EQ(enemies->head, mine);
    EXPECT_EQ(mine->next, bullet);
    EXPECT_EQ(enemies->tail, wreck);
    EXPECT_EQ(wreck->pos, diedAt);
    EXPECT_EQ(wreck->vel, Vec2());
    EXPECT_EQ(wreck->angle, 1.0f);
    EXPECT_EQ(wreck->state, 0);
    EXPECT_EQ(wreck->difficulty, DIFFICULTY_NORMAL);

    EXPECT_EQ(hitter->score, 300);
    EXPECT_STREQ(texts->tail->text, "+300");
    EXPECT_EQ(soundsPlaying(), std::vector<int>{SOUND_EXPLODE3});
    EXPECT_EQ(particles->count, 8);

    // The rest of the volley never comes, and the wreck never fires.
    for (int i = 0; i < 1000; ++i) {
        frame();
        ASSERT_EQ(enemies->count, 3);
    }
    EXPECT_EQ(ofType(ENEMY_BULLET).size(), 1u);
}

TEST_F(TankTest, AWreckCrawlsAndPausesInTheTanksRhythm)
{
    // Turning 10 degrees at 0.4 per update takes about 20 updates to come within 2 of the goal,
    // where it snaps. Float steps give a margin of 19 to 21.
    auto* wreck = static_cast<TankWreck*>(spawn(ENEMY_TANK_WRECK, at(0.0f, 0.0f)));
    wreck->target = at(0.9f, 0.9f);
    wreck->state = 1;
    wreck->angle = 1.0f;
    wreck->goalHeading = 11.0f;

    // It turns at 2 degrees per time unit and snaps within the Tank's 2.
    int turning = 0;
    while (wreck->state == 1) {
        float before = wreck->angle;
        SpawnRequestList queue;
        wreck->update(0.2f, &queue);
        ++turning;
        EXPECT_EQ(queue.count, 0);
        if (wreck->state == 1) {
            EXPECT_NEAR(wreck->angle - before, 0.4f, 1e-5);
        }
        ASSERT_LT(turning, 100);
    }
    EXPECT_GE(turning, 19);
    EXPECT_LE(turning, 21);
    EXPECT_EQ(wreck->angle, 11.0f);

    // The crawl: 0.005 per time unit along the heading, for a leg of 20.
    int crawl = 1;
    Vec2 legStart = at(0.0f, 0.0f);
    while (wreck->state == 2) {
        wreck->update(0.2f, &enemies->spawnQueue);
        ++crawl;
    }
    EXPECT_EQ(crawl, updatesToExpire(20.0f));
    Vec2 moved = wreck->pos - legStart;
    EXPECT_NEAR(moved.length(), crawl * 0.001f, 1e-5);
    EXPECT_NEAR(headingOf(moved), 11.0, 1e-2);

    // It stands still for the span of a volley, then chooses again.
    Vec2 parked = wreck->pos;
    int pause = 0;
    while (wreck->state != 0) {
        SpawnRequestList queue;
        wreck->update(0.2f, &queue);
        ++pause;
        EXPECT_EQ(queue.count, 0);
        EXPECT_EQ(wreck->pos, parked);
        ASSERT_LT(pause, 100);
    }
    // The pause lasts as long as a tank's volley would: the countdown of 2 less one update, plus
    // three countdowns of 1. It spawns nothing and does not move.
    EXPECT_EQ(pause, updatesToExpire(2.0f) - 1 + 3 * updatesToExpire(1.0f));
}

TEST_F(TankTest, AWreckAtTheEdgeStaysInsideTheArena)
{
    // Starting in each corner for 3000 frames, the wreck goes through many random legs, and every
    // position has to stay within ±1.22 by ±0.95.
    const Vec2 corners[] = {at(1.22f, 0.95f), at(-1.22f, -0.95f), at(1.22f, -0.95f), at(-1.22f, 0.95f)};
    for (const Vec2& corner : corners) {
        enemies->clearAll();
        Enemy* wreck = spawn(ENEMY_TANK_WRECK, corner);
        for (int i = 0; i < 3000; ++i) {
            frame();
            ASSERT_LE(std::fabs(wreck->pos.x), 1.22f);
            ASSERT_LE(std::fabs(wreck->pos.y), 0.95f);
        }
    }
}

TEST_F(TankTest, HoldingSpaceWhileAWreckTurnsShowsItsNumbersEveryUpdate)
{
    // The log captures the printf-style lines that the wreck writes while space is held and it is
    // turning.
    MessageLog log;
    auto* wreck = static_cast<TankWreck*>(spawn(ENEMY_TANK_WRECK, at(0.0f, 0.0f)));
    wreck->state = 1;
    wreck->angle = 1.0f;
    wreck->goalHeading = 100.0f;

    key[KEY_SPACE] = 1;
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        frame();
        char line[128];
        std::snprintf(line, sizeof line, "%f, %f, %f", wreck->angle, wreck->goalHeading, 0.2f);
        expected.push_back(line);
    }
    key[KEY_SPACE] = 0;
    frame(2);
    EXPECT_EQ(log.lines(), expected);
    // The first line is 1 + 0.4 = 1.4 with the goal of 100, printed with %f, then the step of 0.2.
    EXPECT_EQ(expected[0], "1.400000, 100.000000, 0.200000");

    // Only while it turns.
    wreck->state = 2;
    wreck->phaseTimer = 20.0f;
    key[KEY_SPACE] = 1;
    // The wreck is in state 2 now, so holding space adds nothing and the log keeps its three
    // lines.
    frame(2);
    key[KEY_SPACE] = 0;
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(TankTest, AWreckSmokesAndBurnsFromFreshRandomNumbers)
{
    Enemy* wreck = spawn(ENEMY_TANK_WRECK, at(-0.3f, 0.2f));
    int smoke = 0;
    int fire = 0;
    for (unsigned seed = 0; seed < 2000; ++seed) {
        particles->clear();
        // The expected rand sequence is computed first, then srand(seed) is called again so that
        // draw() takes the same numbers.
        srand(seed);
        // What the draw will take: a test for smoke, with two more numbers
        // (y first) when it passes, then the same for fire.
        Vec2 smokeVel;
        Vec2 fireVel;
        bool smokes = rand() % 20 == 1;
        if (smokes) {
            int r1 = rand();
            int r2 = rand();
            // The first extra draw sets y and the second sets x. Each component is (r % 100 - 50)
            // × 0.0002, which gives -0.01 to 0.0098.
            smokeVel = at((r2 % 100 - 50) * 0.0002f, (r1 % 100 - 50) * 0.0002f);
        }
        bool burns = rand() % 5 == 1;
        if (burns) {
            int r1 = rand();
            int r2 = rand();
            fireVel = at((r2 % 100 - 50) * 0.001f, (r1 % 100 - 50) * 0.001f);
        }
        srand(seed);
        wreck->draw();

        // Smoke is made before fire, so when both happen the head particle is the smoke.
        ASSERT_EQ(particles->count, (smokes ? 1 : 0) + (burns ? 1 : 0));
        Particle* p = particles->head;
        if (smokes) {
            ++smoke;
            EXPECT_EQ(p->vel, smokeVel);
            EXPECT_EQ(p->w, 0.3f);
            EXPECT_EQ(p->colour.r, 0.5f);
            EXPECT_EQ(p->colour.a, 0.5f);
            EXPECT_EQ(p->pos, wreck->pos);
            p = p->next;
        }
        if (burns) {
            ++fire;
            EXPECT_EQ(p->vel, fireVel);
            EXPECT_EQ(p->w, 0.1f);
            EXPECT_EQ(p->colour.r, 0.9f);
            EXPECT_EQ(p->colour.b, 0.5f);
            EXPECT_EQ(p->dw, -0.005f);
            EXPECT_EQ(p->pos, wreck->pos);
        }
    }
    // One frame in 20 smokes, one in 5 burns.
    EXPECT_GT(smoke, 60);
    EXPECT_LT(smoke, 150);
    EXPECT_GT(fire, 320);
    EXPECT_LT(fire, 480);
}

TEST_F(TankTest, AShotDownWreckScoresAHundredWithExplode4)
{
    // A wreck scores 100 and plays EXPLODE4, where the tank played EXPLODE3 and the turret plays
    // EXPLODE1.
    Enemy* wreck = spawn(ENEMY_TANK_WRECK, at(0.1f, -0.1f));
    shootDown(wreck);
    frame();
    EXPECT_EQ(enemies->count, 0);
    EXPECT_EQ(hitter->score, 100);
    EXPECT_STREQ(texts->tail->text, "+100");
    EXPECT_EQ(soundsPlaying(), std::vector<int>{SOUND_EXPLODE4});
    EXPECT_EQ(particles->count, 8);
}

// ---- Turret ----

TEST_F(TankTest, ATurretAimsWindsUpAndFiresItsVolleysByDifficulty)
{
    // Each case gives the number of volleys, the muzzle distance, the gap between volleys, and
    // each bullet's angle offset and speed. Only hard difficulty adds a faster centre bullet.
    const struct {
        int32_t difficulty;
        int volleys;
        float muzzle;
        float gap;
        std::vector<std::pair<float, float>> bullets; // offset from the aim, speed
    } cases[] = {
        {DIFFICULTY_EASY, 2, 0.03f, 2.0f, {{1.0f, 0.03f}, {-1.0f, 0.03f}}},
        {DIFFICULTY_NORMAL, 4, 0.05f, 1.5f, {{1.0f, 0.05f}, {-1.0f, 0.05f}}},
        {DIFFICULTY_HARD, 4, 0.05f, 1.5f, {{0.0f, 0.09f}, {1.0f, 0.07f}, {-1.0f, 0.07f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty);
        enemies->clearAll();
        Vec2 base = at(-0.4f, -0.3f);
        Enemy* turret = spawn(ENEMY_TURRET, base, Vec2(), c.difficulty);
        turret->target = at(0.4f, 0.3f);
        // This is the constructor's random aiming time, 15 to 24, which sets the update in which
        // the wind-up begins.
        float aiming = turret->timer;

        std::vector<int> volleyUpdates;
        int windUpStart = 0;
        float aim = 0.0f;
        int lasers = 0;
        for (int n = 1; n < 2000; ++n) {
            particles->clear();
            int stateBefore = turret->state;
            SpawnRequestList queue;
            turret->update(0.2f, &queue);
            // While the turret is aiming in state 0, its angle matches the direction from the base
            // to the target on every update.
            if (stateBefore == 0) {
                EXPECT_EQ(turret->angle, base.angleTo(turret->target));
            }
            // The move from state 0 to state 1 marks the wind-up. The angle at that moment is the
            // aim that every later volley uses.
            if (stateBefore == 0 && turret->state == 1) {
                windUpStart = n;
                aim = turret->angle;
            }
            std::vector<int> played = soundsPlaying();
            lasers += static_cast<int>(std::count(played.begin(), played.end(), SOUND_LASER));
            stopSounds();
            std::vector<Queued> shots = queued(queue);
            if (!shots.empty()) {
                volleyUpdates.push_back(n);
                ASSERT_EQ(shots.size(), c.bullets.size());
                // The muzzle sits 1 degree to the side of the aim, at the case's distance from the
                // base.
                Vec2 muzzle = base + Vec2::dirFromAngle(aim + 1.0f) * c.muzzle;
                for (size_t i = 0; i < shots.size(); ++i) {
                    EXPECT_EQ(shots[i].type, ENEMY_BULLET);
                    EXPECT_EQ(shots[i].pos, muzzle);
                    EXPECT_NEAR(shots[i].vel.length(), c.bullets[i].second, 1e-6);
                    EXPECT_NEAR(angleDiff(headingOf(shots[i].vel), aim + c.bullets[i].first), 0.0, 1e-3);
                }
                // Five puffs from the base, spread about the aim.
                EXPECT_EQ(particles->count, 5);
                for (Particle* p = particles->head; p; p = p->next) {
                    EXPECT_EQ(p->pos, base);
                    EXPECT_NEAR(p->vel.length(), 0.02f, 1e-6);
                    double off = angleDiff(headingOf(p->vel), aim);
                    EXPECT_GE(off, -20.001);
                    EXPECT_LE(off, 19.001);
                }
            } else {
                EXPECT_EQ(particles->count, 0);
            }
            // The loop stops once the turret returns to state 0 after its volleys.
            if (stateBefore != 0 && turret->state == 0)
                break;
        }
        EXPECT_EQ(windUpStart, updatesToExpire(aiming));
        ASSERT_EQ(static_cast<int>(volleyUpdates.size()), c.volleys);
        // The wind-up's 10 already runs down in the update that begins it.
        EXPECT_EQ(volleyUpdates[0], windUpStart + updatesToExpire(10.0f) - 1);
        for (int i = 1; i < c.volleys; ++i)
            EXPECT_EQ(volleyUpdates[i] - volleyUpdates[i - 1], updatesToExpire(c.gap));
        // A single laser sound plays across the whole cycle. The timer then resets to 20 for the
        // next round of aiming.
        EXPECT_EQ(lasers, 1);
        EXPECT_EQ(turret->timer, 20.0f);
        EXPECT_EQ(turret->state, 0);
    }
}

TEST_F(TankTest, ATurretFiresAlongTheAimItLockedAtTheWindUp)
{
    Enemy* turret = spawn(ENEMY_TURRET, at(0.0f, 0.0f), Vec2(), DIFFICULTY_NORMAL);
    turret->target = at(0.5f, 0.0f);
    // A timer of 0.1 runs out in the first frame, so the wind-up starts with the angle pointing at
    // (0.5, 0), which is 0.
    turret->timer = 0.1f;
    frame();
    ASSERT_EQ(turret->state, 1);
    EXPECT_EQ(turret->angle, 0.0f);

    // The ship moves to the far side during the wind-up.
    turret->target = at(-0.5f, 0.3f);
    while (ofType(ENEMY_BULLET).empty())
        frame();
    for (Enemy* b : ofType(ENEMY_BULLET))
        EXPECT_LT(std::fabs(angleDiff(headingOf(b->vel), 0.0)), 1.001);
    EXPECT_EQ(turret->angle, 0.0f);
}

TEST_F(TankTest, AShotDownTurretScoresAndExplodes)
{
    Enemy* turret = spawn(ENEMY_TURRET, at(0.6f, 0.6f));
    turret->target = at(0.0f, 0.0f);
    // A turret scores 200 and plays EXPLODE1.
    shootDown(turret);
    frame();
    EXPECT_EQ(enemies->count, 0);
    EXPECT_EQ(hitter->score, 200);
    EXPECT_STREQ(texts->tail->text, "+200");
    EXPECT_EQ(soundsPlaying(), std::vector<int>{SOUND_EXPLODE1});
    EXPECT_EQ(particles->count, 8);
}

// ---- Drawing ----

TEST_F(TankTest, EachKindDrawsItsBodyAndFlashesWhiteWhenHit)
{
    for (int32_t type : {ENEMY_TANK, ENEMY_TANK_WRECK, ENEMY_TURRET}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        enemies->clearAll();
        Enemy* e = spawn(type, at(0.0f, 0.0f));
        e->target = at(0.5f, 0.0f);

        // On a pure blue background, any other colour at the centre means the body was drawn.
        clearBackBuffer(0, 0, 255);
        e->draw();
        Rgb body = readWorldPixel(0.0f, 0.0f);
        EXPECT_FALSE(body.r == 0 && body.g == 0 && body.b == 255) << "nothing drawn";

        // After takeDamage, the next draw shows pure white at the centre.
        e->takeDamage(10.0f);
        clearBackBuffer(0, 0, 255);
        e->draw();
        Rgb flash = readWorldPixel(0.0f, 0.0f);
        EXPECT_EQ(flash.r, 255);
        EXPECT_EQ(flash.g, 255);
        EXPECT_EQ(flash.b, 255);
    }
}

} // namespace
