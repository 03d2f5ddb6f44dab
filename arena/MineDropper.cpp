/*
 * Moves a MineDropper by its velocity and nudges that velocity toward wanderGoal, with the speed
 * capped at 0.05. Each time its timer runs out, it queues a Mine at rest where it stands and picks
 * a new goal. The manager creates the queued mine after its update walk. Draw leaves a trailing
 * puff on roughly one call in three. Death sets off three explosions of rising strength.
 */
#include "arena/MineDropper.h"

#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"

#include <cstdlib>

// A fresh wander goal, y drawn first: each component in [-1.0, 0.99].
static Vec2 randomGoal()
{
    float y = (rand() % 200 - 100) * 0.01f;
    float x = (rand() % 200 - 100) * 0.01f;
    return Vec2().set(x, y);
}

// Time units between two mines by difficulty.
static float dropInterval(int32_t difficulty) { return byDifficulty(difficulty, 40.0f, 20.0f, 15.0f); }

MineDropper::MineDropper()
{
    w = 0.1f;
    h = 0.1f;
    health = 2000.0f;
    score = 500;
    state = 0;
    // The first mine is dropped after 20 to 39 time units.
    timer = static_cast<float>(rand() % 20 + 20);
    wanderGoal = randomGoal();
}

void MineDropper::update(float dt, SpawnRequestList* queue)
{
    tickTimers(dt);

    // The position moves with the velocity from before this update's steering.
    pos += vel * dt;
    // Steering is per update, not scaled by the step.
    vel += pos.unitDirTo(wanderGoal) / 1000.0f;
    float speed = vel.length();
    // For example, a velocity of (0.06, 0.08) has length 0.1 and is scaled to (0.03, 0.04).
    if (speed > 0.05f)
        vel = vel / speed * 0.05f;

    timer -= dt;
    if (timer < 0.0f) {
        timer = dropInterval(difficulty);
        // The mine gets zero velocity, and Mine::update never moves it anyway.
        queue->add(ENEMY_MINE, pos, Vec2());
        wanderGoal = randomGoal();
    }

    clampToArena();
}

void MineDropper::draw()
{
    // The heading of the velocity; 180 at rest.
    float heading = vel.angleTo(Vec2()) + 180.0f;
    int flash = flashTimer != 0.0f ? 1 : 0;
    sheet->drawSprite(pos.x + 0.03f, pos.y + 0.03f, 1, 0, w, h, heading, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 0, 0, w, h, heading, flash, 1.0f, 1.0f, 1.0f, 1.0f, 0);

    // Each jitter component lies in [-0.005, 0.0049].
    if (rand() % 3 == 1) {
        float jy = (rand() % 100 - 50) * 0.0001f;
        float jx = (rand() % 100 - 50) * 0.0001f;
        particles->spawn(ParticleParams{pos.x, pos.y, jx, jy, 0.0f, 0.0f, 0.9f, 0.9f, 1.0f, 0.7f,
                                        -0.2f, -0.2f, -0.1f, -0.1f, 100.0f, 1.0f, 0.2f, 0.2f,
                                        -0.001f, -0.001f, 0, 1.0f, 0.0f, 0.0f, 0.0f});
    }
}

void MineDropper::onDeath(SpawnRequestList* queue)
{
    (void)queue;
    awardScore();
    sounds->play(SOUND_EXPLODE1);
    particles->explode(100, pos.x, pos.y);
    particles->explode(200, pos.x, pos.y);
    particles->explode(300, pos.x, pos.y);
}
