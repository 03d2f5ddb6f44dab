#include "arena/PlayerShip.h"

#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/platform/Platform.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>

// The crosshair keeps inside the visible window.
static const float AIM_X = 1.25f;
static const float AIM_Y = 1.0f;

// Time units the ship is invulnerable after its start and after every hit,
// and the value its state timer rests at while the ship is normal.
static const float STATE_TIME = 50.0f;

PlayerShip::PlayerShip() = default;

PlayerShip::~PlayerShip() = default;

void PlayerShip::update(float dt)
{
    if (state != SHIP_DYING)
    {
        float dx = 0.0f;
        float dy = 0.0f;
        if (key[KEY_UP])
            dy = 1.0f;
        if (key[KEY_DOWN])
            dy = dy - 1.0f;
        if (key[KEY_LEFT])
            dx = -1.0f;
        if (key[KEY_RIGHT])
            dx = dx + 1.0f;

        // Each axis at full speed: a diagonal is faster than a straight line.
        pos.x += dx * dt * speed;
        pos.y += dy * dt * speed;

        clampToArena();

        // The mouse's y grows downward, the world's upward.
        int mx = 0;
        int my = 0;
        readMouseMickeys(&mx, &my);
        aim.x += mx * 0.001f;
        aim.y -= my * 0.001f;

        if (aim.x > AIM_X)
            aim.x = AIM_X;
        if (aim.x < -AIM_X)
            aim.x = -AIM_X;
        if (aim.y > AIM_Y)
            aim.y = AIM_Y;
        if (aim.y < -AIM_Y)
            aim.y = -AIM_Y;

        crosshairSpin += 1.0f;
        if (crosshairSpin > 360.0f)
            crosshairSpin -= 360.0f;

        cooldown -= dt;
        if (cooldown < 0.0f)
            cooldown = 0.0f;

        if (mouse_b & 1)
            fire(dt);

        if (dx != 0.0f || dy != 0.0f)
        {
            bobPhase += dt;
            if (bobPhase > 360.0f)
                bobPhase -= 360.0f;
        }

        muzzleTimer -= dt;

        if (displayedScore < score)
        {
            displayedScore += 50;
            if (displayedScore > score)
                displayedScore = score;
        }

        blinkTimer -= dt;
        if (blinkTimer < -1.0f)
            blinkTimer = 1.0f;
    }

    // Invulnerability ends when the timer runs out; a dying ship stays dying
    // and the game loop reads the reset timer as the end of the death.
    if (state == SHIP_INVULNERABLE || state == SHIP_DYING)
    {
        stateTimer -= dt;
        if (stateTimer < 0.0f)
        {
            stateTimer = STATE_TIME;
            if (state == SHIP_INVULNERABLE)
                state = SHIP_NORMAL;
        }
    }
}

ProjectileParams PlayerShip::projectileRecord(ProjectileKind kind, float damage, Vec2 at, Vec2 vel, float size)
{
    ProjectileParams p;
    p.kind = kind;
    p.damage = damage;
    p.posX = at.x;
    p.posY = at.y;
    p.velX = vel.x;
    p.velY = vel.y;
    p.forceX = 0.0f;
    p.forceY = 0.0f;
    p.r = 0.5f;
    p.g = 0.5f;
    p.b = 1.0f;
    p.a = 1.0f;
    p.rateR = 0.0f;
    p.rateG = 0.0f;
    p.rateB = 0.0f;
    p.rateA = 0.0f;
    p.life = 30.0f;
    p.decay = 1.0f;
    p.w = size;
    p.h = size;
    p.dw = 0.0f;
    p.dh = 0.0f;
    p.frame = 0;
    p.mass = 1.0f;
    p.angle = 0.0f;
    p.spin = 0.0f;
    return p;
}

// The record of one ship shot; only the position and velocity vary.
static ProjectileParams shipShot(Vec2 at, Vec2 vel)
{
    return PlayerShip::projectileRecord(ProjectileKind::Shot, 100.0f, at, vel, 0.1f);
}

void PlayerShip::fire(float /*dt*/)
{
    if (cooldown > 0.0f)
        return;

    if (sounds)
        sounds->play(SOUND_PLYSHOOT);

    // Every shot of a volley leaves from the same point on the aim line.
    Vec2 muzzle = pos + pos.unitDirTo(aim) / 15.0f;
    Vec2 straight = pos.unitDirTo(aim) / 6.0f;
    Vec2 left = Vec2::dirFromAngle(pos.angleTo(aim) + 1.0f) / 6.0f;
    Vec2 right = Vec2::dirFromAngle(pos.angleTo(aim) - 1.0f) / 6.0f;

    switch (weaponLevel)
    {
    case 0:
        projectiles.fire(shipShot(muzzle, straight));
        cooldown = 3.0f;
        break;
    case 1:
        projectiles.fire(shipShot(muzzle, straight));
        cooldown = 2.0f;
        break;
    case 2:
        projectiles.fire(shipShot(muzzle, left));
        projectiles.fire(shipShot(muzzle, right));
        cooldown = 2.0f;
        break;
    case 3:
        projectiles.fire(shipShot(muzzle, left));
        projectiles.fire(shipShot(muzzle, straight));
        projectiles.fire(shipShot(muzzle, right));
        cooldown = 2.0f;
        break;
    default:
        if (weaponLevel >= 4)
        {
            projectiles.fire(shipShot(muzzle, left));
            projectiles.fire(shipShot(muzzle, straight));
            projectiles.fire(shipShot(muzzle, right));
            cooldown = 1.0f;
        }
        break;
    }

    muzzleTimer = 1.0f;
}

void PlayerShip::draw()
{
    if (state == SHIP_DYING)
        return;

    // The wobble follows the whole part of the bob phase, taken as radians.
    int bob = static_cast<int>(bobPhase);
    float heading = pos.angleTo(aim) - 90.0f + 5.0f * std::sin(static_cast<float>(bob));

    sheet->drawSprite(pos.x + 0.01f, pos.y + 0.01f, 2, 1, w, h, heading, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);

    if (muzzleTimer > 0.0f)
    {
        int r1 = std::rand();
        int r2 = std::rand();
        Vec2 jitter;
        jitter.set(((r2 % 10) - 5) * 0.002f, ((r1 % 10) - 5) * 0.002f);
        Vec2 flash = pos + pos.unitDirTo(aim) / 12.0f + jitter;
        sheet->drawSprite(flash.x, flash.y, 3, 1, 0.08f, 0.1f, heading, 0, 1.0f, 1.0f, 1.0f,
                          muzzleTimer + 0.5f, 0);
        sheet->drawSprite(pos.x, pos.y, 4, 1, w, h, heading, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    }
    else
    {
        sheet->drawSprite(pos.x, pos.y, 0, 1, w, h, heading, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    }

    // The white silhouette that blinks while the ship is invulnerable.
    if (state != SHIP_NORMAL && blinkTimer > 0.0f)
        sheet->drawSprite(pos.x, pos.y, 0, 1, w, h, heading, 1, 1.0f, 1.0f, 1.0f, 1.0f, 0);

    sheet->drawSprite(aim.x, aim.y, 1, 1, 0.1f, 0.1f, crosshairSpin, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);

    projectiles.draw();
}

void PlayerShip::unlinkAndDelete()
{
    if (!prev && next)
        next->prev = nullptr;
    if (!next && prev)
        prev->next = nullptr;
    if (prev && next)
    {
        next->prev = prev;
        prev->next = next;
    }
    delete this;
}
