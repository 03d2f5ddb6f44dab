#include "arena/Turret.h"

#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"

#include <cstdlib>

Turret::Turret()
{
    w = 0.1f;
    h = 0.1f;
    health = 1200.0f;
    score = 200;
    angle = 1.0f;
    state = 0;
    timer = static_cast<float>(15 + rand() % 10);
}

void Turret::update(float dt, SpawnRequestList* queue)
{
    tickTimers(dt);

    if (state == 0) {
        angle = pos.angleTo(target);
        timer -= dt;
        if (timer < 0.0f) {
            timer = 10.0f;
            state = 1;
        }
    }

    // The wind-up and the volleys, with the aim held from the wind-up on.
    // The wind-up's countdown already runs in the update that began it.
    if (state >= 1 && state <= 4) {
        timer -= dt;
        if (timer < 0.0f) {
            if (state == 1)
                sounds->play(SOUND_LASER);

            // Every bullet leaves from the one muzzle point at aim + 1; hard
            // volleys add a faster one straight along the aim, first.
            Vec2 muzzle = pos + Vec2::dirFromAngle(angle + 1.0f) * byDifficulty(difficulty, 0.03f, 0.05f, 0.05f);
            if (byDifficulty(difficulty, false, false, true))
                queue->add(ENEMY_BULLET, muzzle, Vec2::dirFromAngle(angle) * 0.09f);
            float speed = byDifficulty(difficulty, 0.03f, 0.05f, 0.07f);
            queue->add(ENEMY_BULLET, muzzle, Vec2::dirFromAngle(angle + 1.0f) * speed);
            queue->add(ENEMY_BULLET, muzzle, Vec2::dirFromAngle(angle - 1.0f) * speed);
            // Easy games fire two volleys a cycle, the others four.
            state += byDifficulty(difficulty, 2, 1, 1);
            timer = byDifficulty(difficulty, 2.0f, 1.5f, 1.5f);

            // A puff of smoke from the gun, spread 20 degrees about the aim.
            for (int i = 0; i < 5; ++i) {
                int r = rand() % 40;
                Vec2 v = Vec2::dirFromAngle(angle + r - 20.0f) * 0.02f;
                particles->spawn(ParticleParams{pos.x, pos.y, v.x, v.y, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f,
                                                -0.02f, -0.02f, -0.1f, -0.05f, 100.0f, 1.0f, 0.1f, 0.1f,
                                                -0.001f, -0.001f, 0, 1.0f, 0.0f, 0.0f, 0.0f});
            }

            if (state > 4) {
                timer = 20.0f;
                state = 0;
            }
        }
    }

    clampToArena();
}

void Turret::draw()
{
    int flash = flashTimer != 0.0f ? 1 : 0;
    // The base never turns, nor does the gun's round shadow.
    sheet->drawSprite(pos.x + 0.01f, pos.y + 0.01f, 2, 0, w, h, 0.0f, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 0, 0, w, h, 0.0f, flash, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    sheet->drawSprite(pos.x + 0.01f, pos.y + 0.01f, 3, 0, w, h, 0.0f, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 1, 0, w, h, angle, flash, 1.0f, 1.0f, 1.0f, 1.0f, 0);
}

void Turret::onDeath(SpawnRequestList* queue)
{
    awardAndExplode(queue);
}
