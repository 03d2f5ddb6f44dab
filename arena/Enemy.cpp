#include "arena/Enemy.h"

#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PlayerShip.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"

#include <allegro.h>

#include <cstdlib>

Enemy::Enemy() = default;

Enemy::~Enemy() = default;

int32_t Enemy::overlaps(float x, float y, float boxW, float boxH, int32_t kind)
{
    (void)kind;
    // Boxes whose edges just touch count as overlapping.
    if (pos.x > x && pos.x - x > (w + boxW) * 0.5f)
        return 0;
    if (x > pos.x && x - pos.x > (w + boxW) * 0.5f)
        return 0;
    if (pos.y > y && pos.y - y > (h + boxH) * 0.5f)
        return 0;
    if (y > pos.y && y - pos.y > (h + boxH) * 0.5f)
        return 0;
    return 1;
}

int32_t Enemy::bulletOverlaps(float x, float y, float boxW, float boxH, int32_t kind)
{
    if (kind == 1)
        return 0;
    return Enemy::overlaps(x, y, boxW, boxH, kind);
}

void Enemy::takeDamage(float amount)
{
    health -= amount;
    // A new hit replaces any flash still running.
    flashTimer = amount * 0.01f;
}

void Enemy::tickTimers(float dt)
{
    flashTimer -= dt;
    if (flashTimer < 0.0f)
        flashTimer = 0.0f;
}

void Enemy::awardScore()
{
    texts->add(pos, Vec2().set(0.0f, 0.01f), makecol(255, 255, 255), "+%i", score);
    if (lastHitter)
        lastHitter->score += score;
}

void Enemy::onDeath(SpawnRequestList* queue)
{
    (void)queue;
    particles->explode(100, pos.x, pos.y);
    sounds->play(SOUND_EXPLODE4);
    awardScore();
}

void Enemy::awardAndExplode(SpawnRequestList* queue)
{
    (void)queue;
    awardScore();
    sounds->play(SOUND_EXPLODE1);
    particles->explode(100, pos.x, pos.y);
}

void Enemy::unlinkAndDelete()
{
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    delete this;
}

// The MiniCopter: flies straight at its target and fires a shearing ring of
// eight bullets every time unit.
void Enemy::update(float dt, SpawnRequestList* queue)
{
    tickTimers(dt);

    pos += pos.unitDirTo(target) * 0.01f * dt;

    // Eight 45-degree sectors, each including its upper bound.
    float a = pos.angleTo(target);
    facing = 1;
    if (a > 22.5f)
        facing = 3;
    if (a > 67.5f)
        facing = 2;
    if (a > 112.5f)
        facing = 6;
    if (a > 157.5f)
        facing = 4;
    if (a > 202.5f)
        facing = 12;
    if (a > 247.5f)
        facing = 8;
    if (a > 292.5f)
        facing = 9;
    if (a > 337.5f)
        facing = 1;

    animTimer += dt;

    timer -= dt;
    if (timer < 0.0f) {
        // The first four turn one way from volley to volley, the last four
        // the other, so the ring shears as it turns.
        float v = volleyAngle;
        const float angles[8] = {v, v + 90.0f, v + 180.0f, v + 270.0f,
                                 45.0f - v, 135.0f - v, 225.0f - v, 315.0f - v};
        for (float bulletAngle : angles)
            queue->add(ENEMY_BULLET, pos, Vec2::dirFromAngle(bulletAngle) * 0.03f);
        timer = 1.0f;
        volleyAngle += 2.0f;
        if (volleyAngle > 360.0f)
            volleyAngle -= 360.0f;
    }
}

// First cell of the four-frame cycle for each facing code.
static int miniCopterBaseCell(int32_t facing)
{
    switch (facing) {
    case 1: return 8;
    case 3: return 16;
    case 2: return 0;
    case 6: return 16;
    case 4: return 8;
    case 12: return 12;
    case 8: return 4;
    case 9: return 12;
    default: return 0;
    }
}

void Enemy::draw()
{
    if (animTimer > 0.5f) {
        animTimer = 0.0f;
        animFrame += 1.0f;
    }
    if (animFrame > 3.0f)
        animFrame = 0.0f;

    int cell = miniCopterBaseCell(facing);
    if (animFrame == 1.0f)
        cell += 1;
    else if (animFrame == 2.0f)
        cell += 2;
    else if (animFrame == 3.0f)
        cell += 3;

    sheet->drawSprite(pos.x, pos.y - 0.005f, 20, 1, 0.1f, 0.1f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    // The codes with the +x bit draw the picture as loaded, the others mirrored.
    sheet->drawSprite(pos.x, pos.y, cell, facing & 1, 0.1f, 0.1f, 0.0f, flashTimer != 0.0f ? 1 : 0,
                      1.0f, 1.0f, 1.0f, 1.0f, 0);

    // Exhaust puff just behind, blown back with a random spread.
    float ry = (rand() % 10) * 0.04f;
    float rx = (rand() % 10) * 0.04f;
    Vec2 u = pos.unitDirTo(target);
    Vec2 at = pos - u / 40.0f;
    Vec2 puffVel = -(u + Vec2().set(rx, ry)) / 20.0f;
    particles->spawn(ParticleParams{at.x, at.y, puffVel.x, puffVel.y, 0.0f, 0.0f,
                                    0.5f, 0.6f, 0.5f, 0.55f, -0.2f, -0.1f, -0.2f, -0.2f,
                                    300.0f, 1.0f, 0.2f, 0.2f, -0.01f, -0.01f,
                                    0, 1.0f, 0.0f, 0.0f, 0.0f});
}
