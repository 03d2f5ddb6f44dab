#include "arena/Drone.h"

#include "frame/SpriteSheet.h"

#include <allegro.h>

#include <cmath>

// A drone flies at this speed toward the craft before it and stops this
// close to it.
static const float FOLLOW_SPEED = 0.04f;
static const float FOLLOW_GAP = 0.3f;

// Moves a following drone toward its target and keeps it in the field.
static void followAndClamp(PlayerShip& d, float dt)
{
    if (d.state == 0 && d.pos.distanceTo(d.followTarget) > FOLLOW_GAP)
        d.pos += d.pos.unitDirTo(d.followTarget) * dt * FOLLOW_SPEED;

    d.clampToArena();
}

static void countDownCooldown(PlayerShip& d, float dt)
{
    d.cooldown -= dt;
    if (d.cooldown < 0.0f)
        d.cooldown = 0.0f;
}

// One right click parks a following drone (0 -> 1 -> 2), the next lets it
// follow again (2 -> 3 -> 0). A hit puts a drone into 1 as a press would.
static void holdToggle(PlayerShip& d)
{
    if ((mouse_b & 2) && d.state == 0)
        d.state = 1;
    if (!(mouse_b & 2) && d.state == 1)
        d.state = 2;
    if ((mouse_b & 2) && d.state == 2)
        d.state = 3;
    if (!(mouse_b & 2) && d.state == 3)
        d.state = 0;
}

// Shadow, pulsing glow and body, all facing the crosshair; then the drone's
// own projectiles. The glow colour is given for s = sin(glowPhase).
template <typename GlowColour>
static void drawDrone(PlayerShip& d, float& glowPhase, GlowColour glow)
{
    float heading = d.pos.angleTo(d.aim) - 90.0f;
    float s = std::sin(glowPhase);
    float r, g, b;
    glow(s, &r, &g, &b);
    float size = 0.1f + 0.1f * s;

    d.sheet->drawSprite(d.pos.x + 0.03f, d.pos.y + 0.03f, 6, 1, d.w, d.h, heading, 0, 1.0f, 1.0f, 1.0f,
                        0.2f, 0);
    d.sheet->drawSprite(d.pos.x, d.pos.y, 7, 1, size, size, heading, 0, r, g, b, 1.0f + s, 1);
    d.sheet->drawSprite(d.pos.x, d.pos.y, 5, 1, d.w, d.h, heading, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);

    glowPhase += 0.1f;
    if (glowPhase > 6.28f)
        glowPhase -= 6.28f;

    d.projectiles.draw();
}

// Velocity along the aim line.
static Vec2 straightAt(const PlayerShip& d)
{
    return d.pos.unitDirTo(d.aim) / 6.0f;
}

// Velocity turned by offset degrees (anticlockwise) from the aim line.
static Vec2 offsetFrom(const PlayerShip& d, float offset)
{
    return Vec2::dirFromAngle(d.pos.angleTo(d.aim) + offset) / 6.0f;
}

EscortDrone::EscortDrone()
{
    kind = CRAFT_ESCORT_DRONE;
    state = 0;
    weaponLevel = 0;
}

void EscortDrone::draw()
{
    drawDrone(*this, glowPhase, [](float s, float* r, float* g, float* b) {
        *r = s;
        *g = 1.0f;
        *b = s;
    });
}

void EscortDrone::update(float dt)
{
    followAndClamp(*this, dt);
    holdToggle(*this);
}

void EscortDrone::fire(float /*dt*/)
{
}

MissileDrone::MissileDrone()
{
    kind = CRAFT_MISSILE_DRONE;
    state = 0;
    weaponLevel = 0;
}

void MissileDrone::draw()
{
    drawDrone(*this, glowPhase, [](float s, float* r, float* g, float* b) {
        *r = 1.0f;
        *g = s;
        *b = s;
    });
}

void MissileDrone::update(float dt)
{
    followAndClamp(*this, dt);
    countDownCooldown(*this, dt);
    // Parked drones fire too.
    if (mouse_b & 1)
        fire(dt);
    holdToggle(*this);
}

void MissileDrone::fire(float /*dt*/)
{
    if (cooldown > 0.0f)
        return;

    auto missile = [this](Vec2 vel) {
        projectiles.fire(PlayerShip::projectileRecord(ProjectileKind::Missile, 20.0f, pos, vel, 0.1f));
    };

    switch (weaponLevel)
    {
    case 0:
        missile(straightAt(*this));
        cooldown = 10.0f;
        break;
    case 1:
        missile(straightAt(*this));
        cooldown = 6.0f;
        break;
    case 2:
        // Single missiles alternate to either side of the aim line.
        missile(offsetFrom(*this, altOffset));
        cooldown = 4.0f;
        altOffset = -altOffset;
        break;
    case 3:
        missile(offsetFrom(*this, 30.0f));
        missile(offsetFrom(*this, -30.0f));
        cooldown = 6.0f;
        break;
    case 4:
        // A narrow pair alternates with a wide one.
        if (altOffset == 10.0f)
        {
            missile(offsetFrom(*this, 30.0f));
            missile(offsetFrom(*this, -30.0f));
        }
        else
        {
            missile(offsetFrom(*this, 120.0f));
            missile(offsetFrom(*this, -120.0f));
        }
        cooldown = 4.0f;
        altOffset = -altOffset;
        break;
    default:
        break;
    }
}

ShotDrone::ShotDrone()
{
    kind = CRAFT_SHOT_DRONE;
    state = 0;
    weaponLevel = 0;
}

void ShotDrone::draw()
{
    drawDrone(*this, glowPhase, [](float s, float* r, float* g, float* b) {
        *r = s;
        *g = s;
        *b = 1.0f;
    });
}

void ShotDrone::update(float dt)
{
    followAndClamp(*this, dt);
    countDownCooldown(*this, dt);
    // Parked drones fire too.
    if (mouse_b & 1)
        fire(dt);
    holdToggle(*this);
}

void ShotDrone::fire(float /*dt*/)
{
    if (cooldown > 0.0f)
        return;

    Vec2 at = pos + pos.unitDirTo(aim) / 15.0f;
    auto shot = [this, at](Vec2 vel, float size) {
        projectiles.fire(PlayerShip::projectileRecord(ProjectileKind::Shot, 2.0f, at, vel, size));
    };

    switch (weaponLevel)
    {
    case 0:
        shot(straightAt(*this), 0.05f);
        cooldown = 5.0f;
        break;
    case 1:
        shot(straightAt(*this), 0.07f);
        cooldown = 4.0f;
        break;
    case 2:
        shot(offsetFrom(*this, 5.0f), 0.08f);
        shot(offsetFrom(*this, -5.0f), 0.08f);
        cooldown = 4.0f;
        break;
    case 3:
        shot(offsetFrom(*this, 5.0f), 0.08f);
        shot(offsetFrom(*this, -5.0f), 0.08f);
        cooldown = 2.0f;
        break;
    case 4:
        // The third shot goes by the aim angle, which differs from the aim
        // line only when the aim point lies on the drone.
        shot(offsetFrom(*this, 5.0f), 0.08f);
        shot(offsetFrom(*this, -5.0f), 0.08f);
        shot(offsetFrom(*this, 0.0f), 0.08f);
        cooldown = 2.0f;
        break;
    default:
        break;
    }
}
