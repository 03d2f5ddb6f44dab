/*
 * Gives the three enemy projectiles their motion, look and death. Each update moves by velocity
 * and drains health as a lifetime, each draw adds sprite layers or trail particles, and each death
 * calls the shared spark burst. Shrapnel and HomingBullet pass their box test through
 * bulletOverlaps, so craft projectiles (kind 1) miss them, while EnemyBullet keeps the base test.
 * HomingBullet runs a small state machine on state: 0 coasts, 1 homes with a capped speed, 2 flies
 * straight.
 */
#include "arena/EnemyBullets.h"

#include "arena/ParticleSystem.h"
#include "frame/SpriteSheet.h"

#include <allegro.h>

#include <cstdlib>

// Ten sparks flying out on an ellipse twice as wide as it is high; each
// takes its size first, then its angle.
static void sparkBurst(ParticleSystem* particles, Vec2 at)
{
    for (int i = 0; i < 10; ++i) {
        // Size from 0 up to just under 0.33, in steps of 1/300.
        float s = (rand() % 100) * 0.0033333334f;
        // Degrees are scaled by 256/360 into Allegro's fixed angle units, which run 256 to a
        // circle; 90 degrees becomes 64, whose sine is 1.
        double b = (rand() % 360) * 0.711111;
        fixed f = ftofix(b);
        float sx = fixtof(fixsin(f)) / 7.0f;
        // Dividing by 7 and 14 makes the x reach twice the y reach; halved below, the fastest
        // spark moves 1/14 across or 1/28 up or down.
        float sy = fixtof(fixcos(f)) / 14.0f;
        Vec2 vel = Vec2().set(sx, sy) / 2.0f;
        particles->spawn(ParticleParams{at.x, at.y, vel.x, vel.y, 0.0f, 0.0f,
                                        0.9f, 0.9f, 0.6f, 0.55f, -0.06f, -0.15f, -0.15f, -0.2f,
                                        50.0f, 1.0f, s, s, -0.0006f, -0.0005f,
                                        0, 1.0f, 0.0f, 0.0f, 0.0f});
    }
}

EnemyBullet::EnemyBullet()
{
    w = 0.02f;
    h = 0.08f;
    health = 1.0f;
}

void EnemyBullet::update(float dt, SpawnRequestList* queue)
{
    (void)queue;
    pos += vel * dt;
    // From health 1 at 0.002 per time unit, an unhit bolt lasts 500 time units.
    health -= dt * 0.002f;
}

void EnemyBullet::draw()
{
    // All three layers point back along the flight.
    float a = vel.angleTo(Vec2());
    sheet->drawSprite(pos.x, pos.y, 1, 1, w, h, a, 0, 1.0f, 0.5f, 0.1f, 1.0f, 1);
    // Two glow layers trail behind, a quarter and a half of the velocity back, each larger and
    // fainter (alpha 0.2, then 0.1).
    sheet->drawSprite(pos.x - vel.x * 0.25f, pos.y - vel.y * 0.25f, 1, 1, w + 0.05f, h + 0.05f, a, 0,
                      1.0f, 0.5f, 0.1f, 0.2f, 1);
    sheet->drawSprite(pos.x - vel.x * 0.5f, pos.y - vel.y * 0.5f, 1, 1, w + 0.09f, h + 0.09f, a, 0,
                      1.0f, 0.5f, 0.1f, 0.1f, 1);
}

void EnemyBullet::onDeath(SpawnRequestList* queue)
{
    (void)queue;
    sparkBurst(particles, pos);
}

Shrapnel::Shrapnel()
{
    w = 0.03f;
    h = 0.04f;
    health = 100.0f;
}

int32_t Shrapnel::overlaps(float x, float y, float boxW, float boxH, int32_t kind)
{
    return bulletOverlaps(x, y, boxW, boxH, kind);
}

void Shrapnel::update(float dt, SpawnRequestList* queue)
{
    (void)queue;
    pos += vel * dt;
    angle += dt * 30.0f;
    // From 100 health at 0.1 per time unit, shrapnel lasts 1000 time units while spinning 30
    // degrees per unit.
    health -= dt * 0.1f;
}

void Shrapnel::draw()
{
    sheet->drawSprite(pos.x, pos.y, 0, 1, w, h, angle, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    // A short trail: the particle is gone at its third update.
    particles->spawn(ParticleParams{pos.x, pos.y, vel.x, vel.y, 0.0f, 0.0f,
                                    1.0f, 0.5f, 0.1f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f,
                                    100.0f, 200.0f, 0.1f, 0.1f, 0.0f, 0.0f,
                                    0, 1.0f, 0.0f, 0.0f, 0.0f});
}

void Shrapnel::onDeath(SpawnRequestList* queue)
{
    (void)queue;
    sparkBurst(particles, pos);
}

HomingBullet::HomingBullet()
{
    w = 0.04f;
    h = 0.04f;
    health = 10.0f;
    phaseTimer = 10.0f;
}

int32_t HomingBullet::overlaps(float x, float y, float boxW, float boxH, int32_t kind)
{
    return bulletOverlaps(x, y, boxW, boxH, kind);
}

void HomingBullet::update(float dt, SpawnRequestList* queue)
{
    (void)queue;
    // Homing comes before the coast, so the update that ends the coast does
    // not steer yet.
    if (state == 1) {
        // The pull toward the target is 0.005 per update, not scaled by dt.
        vel += pos.unitDirTo(target) * 0.005f;
        float speed = vel.length();
        // A speed of 0.1 is scaled to 0.08 in the same direction; slower speeds are kept.
        if (speed > 0.08f)
            vel = vel / speed * 0.08f;
        phaseTimer -= dt;
        if (phaseTimer < 0.0f)
            state = 2;
    }
    if (state == 0) {
        phaseTimer -= dt;
        if (phaseTimer < 0.0f) {
            state = 1;
            // The homing lasts 6 time units after the 10-unit coast.
            phaseTimer = 6.0f;
        }
    }
    pos += vel * dt;
    angle += dt * 100.0f;
    // From health 10 at 0.1 per time unit, a homing bullet lives 100 time units.
    health -= dt * 0.1f;
}

void HomingBullet::draw()
{
    sheet->drawSprite(pos.x, pos.y, 2, 1, w, h, angle, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    // A trail puff comes only when rand() % 5 gives 1.
    if (rand() % 5 == 1) {
        Vec2 trailVel = vel * 0.5f;
        particles->spawn(ParticleParams{pos.x, pos.y, trailVel.x, trailVel.y, 0.0f, 0.0f,
                                        1.0f, 0.8f, 0.5f, 0.6f, -0.1f, -0.1f, -0.1f, -0.1f,
                                        100.0f, 1.0f, 0.1f, 0.1f, -0.001f, -0.001f,
                                        0, 1.0f, 0.0f, 0.0f, 0.0f});
    }
}

void HomingBullet::onDeath(SpawnRequestList* queue)
{
    (void)queue;
    sparkBurst(particles, pos);
}
