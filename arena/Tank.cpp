#include "arena/Tank.h"

#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"

#include <cmath>
#include <cstdlib>

float turnToward(float current, float goal)
{
    if (current <= goal) {
        float d = goal - current;
        return d < 360.0f - d ? 1.0f : -1.0f;
    }
    float d = current - goal;
    return d < 360.0f - d ? -1.0f : 1.0f;
}

void wrapTurnedAngle(float& angle)
{
    while (angle > 360.0f)
        angle -= 360.0f;
    while (angle < 0.0f)
        angle += 360.0f;
}

// Speed of the volley's shots by difficulty, per time unit.
static float bulletSpeed(int32_t difficulty) { return byDifficulty(difficulty, 0.03f, 0.06f, 0.08f); }

Tank::Tank()
{
    w = 0.1f;
    h = 0.1f;
    health = 500.0f;
    score = 300;
    angle = 1.0f;
    state = 0;
    timer = 0.0f;
    phaseTimer = 0.0f;
}

void Tank::update(float dt, SpawnRequestList* queue)
{
    tickTimers(dt);

    // Each step sees the state the step before it left.
    if (state == 0) {
        goalHeading = static_cast<float>(rand() % 360);
        state = 1;
    }

    if (state == 1) {
        angle += turnToward(angle, goalHeading) * dt * 10.0f;
        wrapTurnedAngle(angle);
        // The plain difference of the two numbers, not the angular distance.
        if (dt * 10.0f >= std::fabs(angle - goalHeading)) {
            angle = goalHeading;
            phaseTimer = 20.0f;
            state = 2;
        }
    }

    if (state == 2) {
        pos += Vec2::dirFromAngle(angle) * dt * 0.02f;
        phaseTimer -= dt;
        if (phaseTimer < 0.0f) {
            state = 3;
            phaseTimer = 2.0f;
            turretAngle -= 9.0f;
        }
    }

    // The volley: four shots fanning from 9 degrees right of where the
    // turret pointed to 9 degrees left. The turret angle is not wrapped here.
    if (state >= 3 && state <= 6) {
        phaseTimer -= dt;
        if (phaseTimer < 0.0f) {
            sounds->play(SOUND_ESHOOT);
            queue->add(ENEMY_BULLET, pos, Vec2::dirFromAngle(turretAngle) * bulletSpeed(difficulty));
            phaseTimer = 1.0f;
            turretAngle += 6.0f;
            state += 1;
        }
    }

    if (state == 7)
        state = 0;

    // The turret tracks the target outside the volley. It has no snap, so
    // once on target it swings one step across and back every update.
    if (state < 3 || state > 6) {
        turretAngle += turnToward(turretAngle, pos.angleTo(target)) * dt * 10.0f;
        wrapTurnedAngle(turretAngle);
    }

    clampToArena();
}

void Tank::draw()
{
    int flash = flashTimer != 0.0f ? 1 : 0;
    float turret = turretAngle + 180.0f;
    sheet->drawSprite(pos.x + 0.01f, pos.y + 0.01f, 2, 0, w, h, angle, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 0, 0, w, h, angle, flash, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    sheet->drawSprite(pos.x + 0.01f, pos.y + 0.01f, 3, 0, w, h, turret, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 1, 0, w, h, turret, flash, 1.0f, 1.0f, 1.0f, 1.0f, 0);
}

void Tank::onDeath(SpawnRequestList* queue)
{
    awardScore();
    sounds->play(SOUND_EXPLODE3);
    particles->explode(100, pos.x, pos.y);
    // The wreck starts from its own heading, not the tank's.
    queue->add(ENEMY_TANK_WRECK, pos, Vec2());
}
