/*
 * Moves a Pinky through four states. It approaches a point on its own side of the target, brakes
 * for 10, fires a spread of shots into the spawn queue, and recovers for 10 before approaching
 * again. The difficulty adds more shots. The state blocks are ordered so that some transitions
 * take effect within the same update and others only on the next. Draw always faces the target and
 * trails exhaust away from it.
 */
#include "arena/Pinky.h"

#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"

#include <cstdlib>

Pinky::Pinky()
{
    w = 0.09f;
    h = 0.09f;
    health = 1200.0f;
    score = 500;
    state = PINKY_APPROACH;
    // The first approach lasts 20 to 39 time units, and later approaches last 20.
    timer = static_cast<float>(rand() % 20 + 20);
}

void Pinky::update(float dt, SpawnRequestList* queue)
{
    tickTimers(dt);

    // The Pinky moves before any state logic, using the previous velocity.
    pos += vel * dt;

    // Each block tests the state as it stands when the block is reached, so
    // a state entered above runs below in the same update.
    if (state == PINKY_APPROACH) {
        // A point 0.7 from the arena's centre, on the Pinky's side of its
        // target; the target's own position is not added.
        Vec2 goal = target.unitDirTo(pos) * 0.7f;
        // The steering of 0.001 is applied once per update and is not scaled by dt.
        vel += pos.unitDirTo(goal) * 0.001f;
        float speed = vel.length();
        if (speed > 0.05f)
            vel = vel / speed * 0.05f;
        timer -= dt;
        if (timer < 0.0f) {
            timer = 10.0f;
            // The BRAKE block sits below this one, so braking begins in this same update.
            state = PINKY_BRAKE;
        }
    }

    // This block sits above BRAKE, so the fire happens in the update after braking's timer runs
    // out.
    if (state == PINKY_FIRE) {
        float a = pos.angleTo(target);
        queue->add(ENEMY_HOMING_BULLET, pos, Vec2::dirFromAngle(a + 110.0f) * 0.025f);
        queue->add(ENEMY_HOMING_BULLET, pos, Vec2::dirFromAngle(a - 110.0f) * 0.025f);
        // byDifficulty picks one of its three flags. The first setting queues 2 homing bullets,
        // the second 4, and the third 4 homing bullets plus 3 straight bullets aimed at the
        // target.
        if (byDifficulty(difficulty, false, true, true)) {
            queue->add(ENEMY_HOMING_BULLET, pos, Vec2::dirFromAngle(a + 135.0f) * 0.025f);
            queue->add(ENEMY_HOMING_BULLET, pos, Vec2::dirFromAngle(a - 135.0f) * 0.025f);
        }
        if (byDifficulty(difficulty, false, false, true)) {
            queue->add(ENEMY_BULLET, pos, Vec2::dirFromAngle(a) * 0.08f);
            queue->add(ENEMY_BULLET, pos, Vec2::dirFromAngle(a + 8.0f) * 0.08f);
            queue->add(ENEMY_BULLET, pos, Vec2::dirFromAngle(a - 8.0f) * 0.08f);
        }
        sounds->play(SOUND_ESHOOT);
        timer = 10.0f;
        // The RECOVER block below runs in this same update, damping the velocity and counting down
        // once.
        state = PINKY_RECOVER;
    }

    if (state == PINKY_BRAKE) {
        // Damping is applied once per update and is not scaled by dt.
        vel *= 0.95f;
        timer -= dt;
        if (timer < 0.0f)
            state = PINKY_FIRE;
    }

    if (state == PINKY_RECOVER) {
        vel *= 0.95f;
        timer -= dt;
        if (timer < 0.0f) {
            timer = 20.0f;
            state = PINKY_APPROACH;
        }
    }

    clampToArena();
}

void Pinky::draw()
{
    // It always faces its target.
    float facingAngle = pos.angleTo(target);
    int flash = flashTimer != 0.0f ? 1 : 0;
    sheet->drawSprite(pos.x + 0.03f, pos.y + 0.03f, 1, 0, w, h, facingAngle, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 0, 0, w, h, facingAngle, flash, 1.0f, 1.0f, 1.0f, 1.0f, 0);

    if (rand() % 3 == 1) {
        // Unit direction to the target scaled negatively, so the puffs drift away from it.
        Vec2 exhaust = pos.unitDirTo(target) * -0.01f;
        particles->spawn(ParticleParams{pos.x, pos.y, exhaust.x, exhaust.y, 0.0f, 0.0f, 0.9f, 1.0f, 0.9f, 0.7f,
                                        -0.2f, -0.1f, -0.2f, -0.1f, 100.0f, 1.0f, 0.1f, 0.1f,
                                        -0.001f, -0.001f, 0, 1.0f, 0.0f, 0.0f, 0.0f});
    }
}

void Pinky::onDeath(SpawnRequestList* queue)
{
    // All of the Pinky's death work is awardAndExplode, which receives the spawn queue.
    awardAndExplode(queue);
}
