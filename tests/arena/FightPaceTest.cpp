// The numbers that set the pace of a fight, seen over a few updates: how fast
// a Pinky may fly and how hard it brakes, how hard a Zombie speeds up at each
// difficulty, and how a homing bullet steers and spins.
#include <gtest/gtest.h>

#include "EnemyTestSupport.h"

#include "arena/EnemyBullets.h"
#include "arena/Pinky.h"

#include <algorithm>

using namespace enemytest;

namespace {

TEST_F(RealDataTest, APinkyGainsAThousandthPerUpdateUpToASpeedOfFiveHundredths)
{
    // Its target at the centre sends it for the point 0.7 out on its own
    // side: straight along -x, far enough for the whole run.
    Enemy* pinky = spawn(ENEMY_PINKY, at(-0.3f, 0.0f));
    pinky->timer = 100.0f;
    for (int k = 1; k <= 56; ++k) {
        pinky->target = at(0.0f, 0.0f);
        enemies->updateAll(0.2f);
        ASSERT_EQ(pinky->state, PINKY_APPROACH);
        SCOPED_TRACE(k);
        EXPECT_NEAR(pinky->vel.x, -0.001f * std::min(k, 50), 2e-6);
        EXPECT_EQ(pinky->vel.y, 0.0f);
    }
    EXPECT_GT(pinky->pos.x, -0.7f);
}

TEST_F(RealDataTest, APinkyLosesATwentiethOfItsSpeedEveryUpdateWhileBrakingAndRecovering)
{
    for (int32_t state : {PINKY_BRAKE, PINKY_RECOVER}) {
        SCOPED_TRACE(state == PINKY_BRAKE ? "brake" : "recover");
        enemies->clearAll();
        Enemy* pinky = spawn(ENEMY_PINKY, at(0.0f, 0.0f), at(0.05f, 0.0f));
        pinky->state = state;
        pinky->timer = 100.0f;
        float expected = 0.05f;
        for (int k = 1; k <= 10; ++k) {
            pinky->target = at(-0.5f, 0.0f);
            enemies->updateAll(0.2f);
            expected *= 0.95f;
            EXPECT_NEAR(pinky->vel.x, expected, 1e-6) << "update " << k;
        }
        // A twentieth off per update: about 60 % of the speed is left after ten.
        EXPECT_NEAR(pinky->vel.x, 0.05f * 0.5987f, 1e-5);
        EXPECT_EQ(pinky->state, state);
    }
}

TEST_F(RealDataTest, AChasingZombieSpeedsUpFasterAtEachDifficulty)
{
    const struct {
        int32_t difficulty;
        float perUpdate;
    } cases[] = {{DIFFICULTY_EASY, 0.001f}, {DIFFICULTY_NORMAL, 0.002f}, {DIFFICULTY_HARD, 0.004f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty);
        enemies->clearAll();
        enemies->difficulty = c.difficulty;
        Enemy* zombie = spawn(ENEMY_ZOMBIE, at(-0.5f, 0.0f));
        // Risen and standing still, its target straight ahead along +x.
        zombie->state = 1;
        zombie->health = 100.0f;
        for (int k = 1; k <= 5; ++k) {
            zombie->target = at(1.0f, 0.0f);
            enemies->updateAll(0.2f);
            EXPECT_NEAR(zombie->vel.x, c.perUpdate * k, 1e-7) << "update " << k;
            EXPECT_EQ(zombie->vel.y, 0.0f);
        }
    }
}

TEST_F(RealDataTest, AHomingBulletSteersFiveThousandthsPerUpdateAndSpinsTwentyDegreesAFrame)
{
    auto* bullet = static_cast<HomingBullet*>(spawn(ENEMY_HOMING_BULLET, at(0.0f, 0.0f), Vec2()));
    // Homing from a standstill towards a target straight up.
    bullet->state = 1;
    bullet->phaseTimer = 6.0f;
    const float startAngle = bullet->angle;
    for (int k = 1; k <= 9; ++k) {
        bullet->target = at(0.0f, 0.9f);
        enemies->updateAll(0.2f);
        SCOPED_TRACE(k);
        EXPECT_EQ(bullet->vel.x, 0.0f);
        EXPECT_NEAR(bullet->vel.y, 0.005f * k, 1e-7);
        EXPECT_NEAR(bullet->angle - startAngle, 20.0f * k, 1e-3);
    }
    // It spins while it coasts too.
    Enemy* coasting = spawn(ENEMY_HOMING_BULLET, at(0.5f, 0.0f), at(0.025f, 0.0f));
    const float coastStart = coasting->angle;
    for (int k = 0; k < 4; ++k)
        enemies->updateAll(0.2f);
    EXPECT_EQ(coasting->state, 0);
    EXPECT_NEAR(coasting->angle - coastStart, 80.0f, 1e-3);
}

} // namespace
