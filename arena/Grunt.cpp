/*
 * Drives a Grunt through a three-phase cycle kept in Enemy::state: it idles until stepTimer runs
 * out, then picks an axis direction toward its target, then walks for just over one time unit
 * before idling again for 1.5. Its speed comes from the difficulty. Draw turns the sprite by the
 * direction code in angle. The spawn queue is unused.
 */
#include "arena/Grunt.h"

#include "frame/SpriteSheet.h"

#include <cstdlib>

static float walkingSpeed(int32_t difficulty) { return byDifficulty(difficulty, 0.02f, 0.04f, 0.07f); }

Grunt::Grunt()
{
    w = 0.07f;
    h = 0.07f;
    health = 100.0f;
    score = 100;
    state = 0;
    angle = 1.0f;
    // A start delay of 0 to 9 whole time units, so that Grunts spawned together do not all step at
    // once.
    stepTimer = static_cast<float>(rand() % 10);
}

void Grunt::update(float dt, SpawnRequestList* queue)
{
    (void)queue;
    tickTimers(dt);
    stepTimer -= dt;

    switch (state) {
    case 0: // idle
        if (stepTimer <= 0.0f)
            state = 1;
        break;
    case 1: { // choose: each axis direction that leads toward the target is equally likely
        angle = 0.0f;
        // With the target on the Grunt itself no direction leads toward it:
        // the Grunt then stands through its walk.
        bool reachable = target.x != pos.x || target.y != pos.y;
        // Rerolls until a roll names a direction that shortens the distance on its axis. For
        // example, with the target to the left and above, only rolls 0 and 3 are accepted, each
        // with even odds. The loop ends because reachable guarantees that at least one case can
        // match.
        while (reachable && angle == 0.0f) {
            int r = rand() % 4;
            if (r == 0 && target.x < pos.x)
                angle = 1.0f;
            else if (r == 1 && target.x > pos.x)
                angle = 2.0f;
            else if (r == 2 && target.y < pos.y)
                angle = 3.0f;
            else if (r == 3 && target.y > pos.y)
                angle = 4.0f;
        }
        // The walk ends once stepTimer drops below 0. With angle 0 none of the moves match, so the
        // Grunt stands still for the whole walk.
        stepTimer = 1.0f;
        state = 2;
        break;
    }
    case 2: { // walk
        float step = dt * walkingSpeed(difficulty);
        if (angle == 1.0f)
            pos.x -= step;
        else if (angle == 2.0f)
            pos.x += step;
        else if (angle == 3.0f)
            pos.y -= step;
        else if (angle == 4.0f)
            pos.y += step;

        animTimer += dt;
        // animFrame advances once per 0.5 time units, and only while walking.
        if (animTimer > 0.5f) {
            animTimer = 0.0f;
            animFrame += 1.0f;
        }
        if (animFrame > 3.0f)
            animFrame = 0.0f;

        if (stepTimer < 0.0f) {
            stepTimer = 1.5f;
            state = 0;
        }
        break;
    }
    default:
        break;
    }
}

void Grunt::draw()
{
    int cell = static_cast<int>(animFrame);
    // Frame 3 reuses cell 1, so the walk shows cells 0, 1, 2, 1.
    if (cell == 3)
        cell = 1;

    float spriteAngle = 0.0f;
    if (angle == 1.0f)
        spriteAngle = 90.0f;
    else if (angle == 2.0f)
        spriteAngle = 270.0f;
    else if (angle == 3.0f)
        spriteAngle = 180.0f;

    // The shadow uses the pose cell plus 3, offset by 0.01 and drawn at 0.2 opacity. Direction 4,
    // or none, keeps angle 0.
    sheet->drawSprite(pos.x + 0.01f, pos.y + 0.01f, cell + 3, 0, w, h, spriteAngle, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    // The flash flag is set while flashTimer is nonzero.
    sheet->drawSprite(pos.x, pos.y, cell, 0, w, h, spriteAngle, flashTimer != 0.0f ? 1 : 0, 1.0f, 1.0f, 1.0f,
                      1.0f, 0);
}
