/*
 * Moves a Brain each update by its spawn velocity plus a glide toward its target at a speed picked
 * by difficulty, and steps a four-frame animation. It draws the Brain facing the target over a
 * faint shadow, and on death it scores and explodes.
 */
#include "arena/Brain.h"

#include "frame/SpriteSheet.h"

// Easy 0.005, normal 0.01 and hard 0.03 world units per time unit; any other value reads easy.
static float brainSpeed(int32_t difficulty) { return byDifficulty(difficulty, 0.005f, 0.01f, 0.03f); }

Brain::Brain()
{
    w = 0.09f;
    h = 0.09f;
    health = 100.0f;
    score = 200;
}

void Brain::update(float dt, SpawnRequestList* queue)
{
    (void)queue;
    tickTimers(dt);
    // The spawn velocity drifts it on; the glide toward the target comes on top.
    pos += vel * dt;
    pos += pos.unitDirTo(target) * brainSpeed(difficulty) * dt;

    animTimer += dt;
    if (animTimer > 2.0f) {
        animTimer = 0.0f;
        animFrame += 1.0f;
    }
    if (animFrame > 3.0f)
        animFrame = 0.0f;

    clampToArena();
}

void Brain::draw()
{
    // Frames 0, 1, 2, 3 show cells 0, 1, 2, 1, so the picture swings back and forth.
    int cell = 0;
    if (animFrame == 1.0f)
        cell = 1;
    else if (animFrame == 2.0f)
        cell = 2;
    else if (animFrame == 3.0f)
        cell = 1;

    float a = pos.angleTo(target);
    // The shadow sits 0.01 right and below, at alpha 0.2, using the cell three further along the
    // row.
    sheet->drawSprite(pos.x + 0.01f, pos.y + 0.01f, cell + 3, 0, w, h, a, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, cell, 0, w, h, a, flashTimer != 0.0f ? 1 : 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
}

void Brain::onDeath(SpawnRequestList* queue)
{
    awardAndExplode(queue);
}
