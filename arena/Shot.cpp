#include "arena/Shot.h"

#include "arena/ParticleSystem.h"
#include "frame/SpriteSheet.h"

Shot::Shot()
{
    target.set(0.0f, 0.0f);
    damage = 100.0f;
    next = nullptr;
    prev = nullptr;
}

// Direction of travel in degrees; 180 when the projectile stands still.
static float travelAngle(const Vec2& vel)
{
    return vel.angleTo(Vec2()) + 180.0f;
}

void Shot::draw()
{
    float heading = travelAngle(vel);
    // A faint streak and a wide glow behind the bolt, then its bright core;
    // the first two keep their own alpha whatever the shot's is.
    Vec2 streak = pos - vel * 0.25f;
    sheet->drawSprite(streak.x, streak.y, frame, 1, w, h, heading, 0, colour.r, colour.g, colour.b, 0.5f, 1);
    Vec2 glow = pos - vel * 0.5f;
    sheet->drawSprite(glow.x, glow.y, frame, 1, w * 2.0f, h * 2.0f, heading, 0, colour.r, colour.g, colour.b, 0.1f,
                      1);
    float coreW = static_cast<float>(w * 0.7);
    float coreH = static_cast<float>(h * 0.7);
    sheet->drawSprite(pos.x, pos.y, frame, 1, coreW, coreH, heading, 0, colour.r, colour.g, colour.b, colour.a, 1);
}

void Shot::unlinkAndDelete()
{
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    delete this;
}

Missile::Missile()
{
    damage = 120.0f;
    target.set(0.0f, 0.0f);
    trailTimer = 0.0f;
    next = nullptr;
    prev = nullptr;
}

void Missile::draw()
{
    // The missile picture is always slot 1, white and small; its own frame,
    // colour and size only matter to the collision pass.
    sheet->drawSprite(pos.x, pos.y, 1, 1, 0.07f, 0.07f, travelAngle(vel), 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);

    if (trailTimer == 0.0f) {
        Vec2 at = pos - vel * 0.1f;
        Vec2 drift = vel * 0.6f;
        trail->spawn(ParticleParams{at.x, at.y, drift.x, drift.y, 0.0f, 0.0f, 0.8f, 0.8f, 0.8f, 0.7f, -0.1f,
                                    -0.2f, -0.3f, -0.2f, 100.0f, 1.0f, 0.2f, 0.2f, -0.005f, -0.005f, 0, 1.0f,
                                    0.0f, 0.0f, 0.0f});
    }
}

void Missile::update(float dt)
{
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    // Move first, with the velocity of the last frame; no force step.
    pos += vel * dt;

    // Steering is a fixed nudge per update, not scaled by the step.
    if (target != Vec2())
        vel += pos.unitDirTo(target) * STEER;

    if (vel.length() > MAX_SPEED)
        vel = -vel.unitDirTo(Vec2()) * MAX_SPEED;

    ageAndClamp(dt);

    // The sum is compared in double: the floats 0.8 and 0.2 add up to just
    // above 1.0 there, so the timer returns to 0 after every fifth step.
    double sum = static_cast<double>(trailTimer) + dt;
    trailTimer = sum > 1.0 ? 0.0f : static_cast<float>(sum);
}
