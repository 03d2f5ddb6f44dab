#include "arena/TankWreck.h"

#include "arena/ParticleSystem.h"
#include "arena/Tank.h"
#include "frame/SpriteSheet.h"
#include "frame/platform/Platform.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>

TankWreck::TankWreck()
{
    w = 0.1f;
    h = 0.1f;
    health = 500.0f;
    score = 100;
    angle = 1.0f;
    state = 0;
    timer = 0.0f;
    phaseTimer = 0.0f;
}

void TankWreck::update(float dt, SpawnRequestList* queue)
{
    (void)queue;
    tickTimers(dt);

    if (state == 0) {
        goalHeading = static_cast<float>(rand() % 360);
        state = 1;
    }

    if (state == 1) {
        angle += turnToward(angle, goalHeading) * dt * 2.0f;
        wrapTurnedAngle(angle);
        // Holding SPACE shows the turn's numbers on every such update.
        if (key[KEY_SPACE])
            showMessagef("%f, %f, %f", angle, goalHeading, dt);
        // Snaps within the Tank's 2 degrees, not its own smaller step.
        if (dt * 10.0f >= std::fabs(angle - goalHeading)) {
            angle = goalHeading;
            phaseTimer = 20.0f;
            state = 2;
        }
    }

    // It only moves here, so it clamps itself here.
    if (state == 2) {
        pos += Vec2::dirFromAngle(angle) * dt * 0.005f;
        clampToArena();
        phaseTimer -= dt;
        if (phaseTimer < 0.0f) {
            phaseTimer = 2.0f;
            state = 3;
        }
    }

    // Stands still for as long as a Tank's volley would take.
    if (state >= 3 && state <= 6) {
        phaseTimer -= dt;
        if (phaseTimer < 0.0f) {
            phaseTimer = 1.0f;
            state += 1;
        }
    }

    if (state == 7)
        state = 0;
}

// One smoke or fire puff at the wreck, scattered by two fresh random numbers,
// the first for y.
static void puff(ParticleSystem* particles, Vec2 at, float k, float r, float g, float b, float rateR,
                 float rateG, float rateB, float size, float shrink)
{
    int r1 = rand();
    int r2 = rand();
    float vx = (r2 % 100 - 50) * k;
    float vy = (r1 % 100 - 50) * k;
    particles->spawn(ParticleParams{at.x, at.y, vx, vy, 0.0f, 0.0f, r, g, b, 0.5f, rateR, rateG, rateB, -0.01f,
                                    100.0f, 1.0f, size, size, shrink, shrink, 0, 1.0f, 0.0f, 0.0f, 0.0f});
}

void TankWreck::draw()
{
    int flash = flashTimer != 0.0f ? 1 : 0;
    sheet->drawSprite(pos.x + 0.01f, pos.y + 0.01f, 2, 0, w, h, angle, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 0, 0, w, h, angle, flash, 1.0f, 1.0f, 1.0f, 1.0f, 0);

    if (rand() % 20 == 1)
        puff(particles, pos, 0.0002f, 0.5f, 0.5f, 0.5f, -0.01f, -0.01f, -0.01f, 0.3f, -0.0001f);
    if (rand() % 5 == 1)
        puff(particles, pos, 0.001f, 0.9f, 0.9f, 0.5f, -0.1f, -0.2f, -0.2f, 0.1f, -0.005f);
}
