/*
 * An enemy that rises in place and then chases its target. While state is 0 each update wobbles it
 * and pins health at 1000; once the timer drops below zero it switches to state 1 with 100 health
 * and accelerates toward target, with speed capped by difficulty. draw shows a faint halo and the
 * body facing target and sometimes sheds drips; onDeath awards the score and leaves one splat
 * particle.
 */
#include "arena/Zombie.h"

#include "arena/ParticleSystem.h"
#include "frame/SpriteSheet.h"

#include <cmath>
#include <cstdlib>

static float chaseAcceleration(int32_t difficulty) { return byDifficulty(difficulty, 0.001f, 0.002f, 0.004f); }

static float speedCap(int32_t difficulty) { return byDifficulty(difficulty, 0.02f, 0.05f, 0.08f); }

Zombie::Zombie()
{
    w = 0.1f;
    h = 0.1f;
    health = 200.0f;
    score = 100;
    state = 0;
    timer = 20.0f;
}

void Zombie::update(float dt, SpawnRequestList* queue)
{
    (void)queue;
    tickTimers(dt);
    pos += vel * dt;

    if (state == 0) {
        // Rising: a tight wobble about the birthplace, and no damage sticks.
        float t = timer;
        // As the timer counts down from 20, the velocity of length 0.01 keeps turning, so the
        // zombie circles near its birthplace.
        float turn = 36.0f * t;
        float sx = static_cast<float>(std::sin(static_cast<double>(turn)));
        float sy = static_cast<float>(std::cos(static_cast<double>(turn)));
        vel = Vec2().set(sx, sy) * 0.01f;
        // Resetting health on every step undoes any damage taken since the last one.
        health = 1000.0f;
        timer -= dt;
        if (timer < 0.0f) {
            state = 1;
            health = 100.0f;
        }
    }
    // A separate if, not else, so the chase starts on the same frame the rise ends.
    if (state == 1) {
        vel += pos.unitDirTo(target) * chaseAcceleration(difficulty);
        float speed = vel.length();
        float cap = speedCap(difficulty);
        // Speed is above a positive cap here, so the division is safe; a speed of 0.1 with cap
        // 0.05 halves the velocity and keeps its direction.
        if (speed > cap)
            vel = vel / speed * cap;
    }

    clampToArena();
}

// One particle flung away from the target with a jitter of its own.
static ParticleParams zombieParticle(Vec2 at, Vec2 away)
{
    // rand() % 100 - 50 runs from -50 to 49, so each jitter lies between -0.01 and 0.0098.
    float jy = (rand() % 100 - 50) * 0.0002f;
    float jx = (rand() % 100 - 50) * 0.0002f;
    Vec2 vel = away + Vec2().set(jx, jy);
    ParticleParams p{};
    p.posX = at.x;
    p.posY = at.y;
    p.velX = vel.x;
    p.velY = vel.y;
    p.life = 100.0f;
    p.decay = 1.0f;
    p.mass = 1.0f;
    return p;
}

void Zombie::draw()
{
    float a = pos.angleTo(target);
    sheet->drawSprite(pos.x, pos.y, 1, 0, w + 0.01f, h + 0.01f, a, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 0, 0, w, h, a, flashTimer != 0.0f ? 1 : 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);

    // About one drawn frame in five adds a pair of drips.
    if (rand() % 5 == 0) {
        Vec2 away = pos.unitDirTo(target) * -0.01f;
        for (int i = 0; i < 2; ++i) {
            ParticleParams drip = zombieParticle(pos, away);
            drip.r = drip.g = drip.b = 0.2f;
            drip.a = 0.5f;
            drip.rateR = drip.rateG = drip.rateB = -0.001f;
            drip.rateA = -0.01f;
            drip.w = drip.h = 0.4f;
            // The two drips stretch along different axes.
            drip.dw = i == 0 ? -0.001f : -0.01f;
            drip.dh = i == 0 ? -0.01f : -0.001f;
            particles->spawn(drip);
        }
    }
}

void Zombie::onDeath(SpawnRequestList* queue)
{
    (void)queue;
    awardScore();
    // A silent splat: one large spinning particle, no explosion.
    ParticleParams splat = zombieParticle(pos, pos.unitDirTo(target) * -0.01f);
    splat.r = splat.g = splat.b = splat.a = 1.0f;
    splat.rateR = splat.rateG = splat.rateB = -0.01f;
    splat.rateA = -0.02f;
    splat.w = splat.h = 1.0f;
    splat.dw = -0.005f;
    splat.dh = -0.05f;
    splat.spin = 50.0f;
    particles->spawn(splat);
}
