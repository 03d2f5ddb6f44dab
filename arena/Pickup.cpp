#include "arena/Pickup.h"

#include "arena/Particle.h"
#include "arena/ParticleSystem.h"
#include "arena/PlayerShip.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>

namespace {

// Cells of "./Art/Pickups.bmp".
const int CELL_SHADOW_OFFSET = 3; // a pose's shadow is the pose cell + 3
const int CELL_GLOW = 6;
const int CELL_MOOD1 = 7;
const int CELL_MOOD2 = 8;
const int CELL_RESCUED = 9;

// The best rescue bonus is 5 x 1000.
const int32_t MAX_BONUS_MULTIPLIER = 5;

Vec2 offset(const Vec2& p, float dx, float dy)
{
    return Vec2().set(p.x + dx, p.y + dy);
}

// The walk cycle shows poses 0, 1, 2, 1.
int poseCell(float walkFrame)
{
    if (walkFrame == 1.0f || walkFrame == 3.0f)
        return 1;
    if (walkFrame == 2.0f)
        return 2;
    return 0;
}

} // namespace

Pickup::Pickup()
{
    dir.set(0.0f, 0.0f);
}

void Pickup::draw()
{
    if (walkTimer > 0.5f) {
        walkTimer = 0.0f;
        walkFrame += 1.0f;
    }
    if (walkFrame > 3.0f)
        walkFrame = 0.0f;

    Vec2 shadow = offset(pos, 0.01f, 0.01f);
    sheet->drawSprite(shadow.x, shadow.y, 0, 0, w, h, 90.0f, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, 0, 1, 0.1f, 0.1f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
}

int32_t Pickup::overlaps(float x, float y, float boxW, float boxH)
{
    if (std::fabs(pos.x - x) <= (w + boxW) / 2.0f && std::fabs(pos.y - y) <= (h + boxH) / 2.0f)
        return 1;
    return 0;
}

void Pickup::update(float dt)
{
    pos += dir * dt;
    life -= 0.1f * dt;
}

void Pickup::burst()
{
    for (int i = 0; i < 10; ++i) {
        int r1 = rand();
        int r2 = rand();
        ParticleParams p{};
        p.posX = pos.x;
        p.posY = pos.y;
        p.velX = (r2 % 100 - 50) * 0.001f;
        p.velY = (r1 % 100 - 50) * 0.001f;
        p.forceX = 0.0f;
        p.forceY = 0.0f;
        p.r = 1.0f;
        p.g = 1.0f;
        p.b = 1.0f;
        p.a = 1.0f;
        p.rateR = -0.1f;
        p.rateG = -0.15f;
        p.rateB = -0.3f;
        p.rateA = -0.1f;
        p.life = 100.0f;
        p.decay = 1.0f;
        p.w = 0.05f;
        p.h = 0.05f;
        p.dw = -0.0009f;
        p.dh = -0.0009f;
        p.frame = 0;
        p.mass = 1.0f;
        p.angle = 0.0f;
        p.spin = 0.0f;
        p.delay = 0.0f;
        particles->spawn(p);
    }
}

void Pickup::collect(PlayerShip* craft)
{
    sounds->play(SOUND_MISSILE);
    texts->add(pos, Vec2().set(0.0f, 0.01f), makecol(255, 255, 255), "+%i", craft->bonusMultiplier * 1000);
}

void Pickup::unlinkAndDelete()
{
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    delete this;
}

Survivor::Survivor()
{
    w = 0.1f;
    h = 0.1f;
    state = SURVIVOR_WALK;
    timer = 10.0f;
    walkFrame = 0.0f;
    walkTimer = 0.0f;
    glowPhase = 0.0f;
    mood = 0;
}

void Survivor::draw()
{
    // The cycle only steps while walkTimer grows, that is, while walking.
    if (walkTimer > 2.0f) {
        walkTimer = 0.0f;
        walkFrame += 1.0f;
    }
    if (walkFrame > 3.0f)
        walkFrame = 0.0f;
    int pose = poseCell(walkFrame);

    // The art faces down its walking direction, so it is turned to point
    // against dir; a survivor that has never turned faces angle 0.
    facing = dir.angleTo(Vec2());

    Vec2 shadow = offset(pos, 0.01f, 0.01f);
    Vec2 bubble = offset(pos, 0.07f, 0.05f);

    if (state != SURVIVOR_COLLECTED) {
        float p = glowPhase;
        float s = 0.08f + 0.01f * std::sin(0.628f * p);
        sheet->drawSprite(pos.x, pos.y, CELL_GLOW, 1, s, s, 36.0f * p, 0, 1.0f - 0.02f * p,
                          1.0f - 0.033333335f * p, 0.5f - 0.1f * p, 0.8f + 0.5f * std::cos(0.628f * p), 1);
        sheet->drawSprite(shadow.x, shadow.y, pose + CELL_SHADOW_OFFSET, 1, w, h, facing, 0, 1.0f, 1.0f, 1.0f,
                          0.2f, 0);
        sheet->drawSprite(pos.x, pos.y, pose, 1, w, h, facing, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
        // The bubble fades out over the pause.
        if (mood == 1 || mood == 2) {
            int cell = mood == 1 ? CELL_MOOD1 : CELL_MOOD2;
            sheet->drawSprite(bubble.x, bubble.y, cell, 1, w, h, 0.0f, 0, 1.0f, 1.0f, 1.0f, timer * 0.1f, 0);
        }
        return;
    }

    // Rescued: no glow; body, shadow and rescue bubble fade with the life.
    float f = life * 0.1f;
    sheet->drawSprite(shadow.x, shadow.y, pose + CELL_SHADOW_OFFSET, 1, w, h, facing, 0, 1.0f, 1.0f, 1.0f,
                      f * 0.2f, 0);
    sheet->drawSprite(pos.x, pos.y, pose, 1, w, h, facing, 0, 1.0f, 1.0f, 1.0f, f, 0);
    sheet->drawSprite(bubble.x, bubble.y, CELL_RESCUED, 1, w, h, 0.0f, 0, 1.0f, 1.0f, 1.0f, f, 0);
}

void Survivor::update(float dt)
{
    // Each step sees the state the previous one set, so a pause starts and a
    // turn happens within the update whose countdown ran out.
    glowPhase += 0.8f * dt;
    if (glowPhase > 10.0f)
        glowPhase = 0.0f;

    if (state == SURVIVOR_WALK) {
        pos += dir * dt * 0.02f;
        walkTimer += dt;
        timer -= dt;
        if (timer < 0.0f) {
            timer = 10.0f;
            state = SURVIVOR_PAUSE;
            mood = rand() % 5;
        }
    }

    if (state == SURVIVOR_PAUSE) {
        walkFrame = 1.0f; // the standing pose
        timer -= dt;
        if (timer < 0.0f)
            state = SURVIVOR_TURN;
    }

    if (state == SURVIVOR_TURN) {
        mood = 0;
        dir = Vec2::dirFromAngle(static_cast<float>(rand() % 360));
        state = SURVIVOR_WALK;
        timer = static_cast<float>(10 + rand() % 10);
    }

    if (state == SURVIVOR_COLLECTED)
        life -= dt;

    clampToArena();
}

void Survivor::burst()
{
    Pickup::burst();
}

void Survivor::collect(PlayerShip* craft)
{
    // A craft resting on a rescued survivor only keeps it from fading.
    if (state == SURVIVOR_COLLECTED) {
        life = 10.0f;
        return;
    }

    sounds->play(SOUND_PICKUP);
    int32_t bonus = craft->bonusMultiplier * 1000;
    texts->add(pos, Vec2().set(0.0f, 0.01f), makecol(255, 255, 255), "+%i", bonus);
    craft->score += bonus;
    craft->bonusMultiplier += 1;
    if (craft->bonusMultiplier > MAX_BONUS_MULTIPLIER)
        craft->bonusMultiplier = MAX_BONUS_MULTIPLIER;
    state = SURVIVOR_COLLECTED;
    life = 10.0f;
}
