#include "arena/Mine.h"

#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"

Mine::Mine()
{
    w = 0.05f;
    h = 0.05f;
    health = 300.0f;
    score = 200;
    state = 0;
}

void Mine::update(float dt, SpawnRequestList* queue)
{
    (void)queue;
    // A mine never moves, whatever velocity it was given.
    tickTimers(dt);
}

void Mine::draw()
{
    int flash = flashTimer != 0.0f ? 1 : 0;
    sheet->drawSprite(pos.x + 0.002f, pos.y + 0.002f, 1, 0, w, h, 0.0f, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 0, 0, w, h, 90.0f, flash, 1.0f, 1.0f, 1.0f, 1.0f, 0);
}

void Mine::onDeath(SpawnRequestList* queue)
{
    awardScore();
    sounds->play(SOUND_EXPLODE2);
    particles->explode(100, pos.x, pos.y);

    // The ring: the first fragment flies straight at the target, the others
    // follow counter-clockwise. Harder games throw more and faster ones.
    int step = byDifficulty(difficulty, 45, 30, 30);
    float speed = byDifficulty(difficulty, 0.05f, 0.05f, 0.08f);
    float a0 = pos.angleTo(target);
    for (int i = 0; i < 360; i += step)
        queue->add(ENEMY_SHRAPNEL, pos, Vec2::dirFromAngle(a0 + i) * speed);
}
