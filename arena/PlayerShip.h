#pragma once

#include "arena/Entity.h"
#include "arena/ProjectileManager.h"
#include "frame/Vec2.h"

#include <cstdint>

class SoundBank;
class SpriteSheet;

// Which craft a squad member is; kept in PlayerShip::kind.
enum CraftKind : int32_t {
    CRAFT_PLAYER_SHIP = 0,
    CRAFT_ESCORT_DRONE = 1,
    CRAFT_MISSILE_DRONE = 2,
    CRAFT_SHOT_DRONE = 3,
};

// The player ship's PlayerShip::state. Drones use the same field for their
// hold toggle, with meanings of their own.
enum ShipState : int32_t {
    SHIP_NORMAL = 0,
    SHIP_INVULNERABLE = 1,
    SHIP_DYING = 2,
    SHIP_GAME_OVER = 3,
};

// The craft the player flies, and the record every drone shares. The arrow
// keys move it, the mouse moves its crosshair, the left button fires.
// Crafts live in a PlayerSquad and are deleted only by it, through
// unlinkAndDelete; the destructor is virtual (from Entity), so a drone
// deleted there runs its own destructor.
class PlayerShip : public Entity {
public:
    Vec2 aim;              // crosshair point; drones copy the ship's
    Vec2 followTarget;     // the point a drone follows
    float muzzleTimer = 0.0f;
    SpriteSheet* sheet = nullptr; // the squad's sheet, not owned
    ProjectileManager projectiles;
    SoundBank* sounds = nullptr;  // not owned
    float crosshairSpin = 0.0f;   // degrees
    PlayerShip* prev = nullptr;
    PlayerShip* next = nullptr;
    float w = 0.07f;
    float h = 0.07f;
    float bobPhase = 0.0f;
    int32_t score = 0;
    int32_t displayedScore = 0;
    int32_t lives = 3;
    int32_t bonusMultiplier = 1;
    int32_t kind = CRAFT_PLAYER_SHIP;
    int32_t state = SHIP_INVULNERABLE;
    int32_t weaponLevel = 0; // no upper limit; 4 and above fire as 4
    float blinkTimer = 0.0f;
    float stateTimer = 50.0f;
    float speed = 0.04f;
    float cooldown = 0.0f;

    PlayerShip();
    virtual ~PlayerShip();
    PlayerShip(const PlayerShip&) = delete;
    PlayerShip& operator=(const PlayerShip&) = delete;

    void draw() override;
    virtual void update(float dt);
    // One volley if the cooldown allows; dt is not read.
    virtual void fire(float dt);

    // Joins the neighbours to each other, then deletes this craft whatever
    // its class. The squad fixes its own head, tail and count.
    void unlinkAndDelete();

    // The record of one craft projectile: a blue-white bolt or a missile
    // living 30 time units; the crafts differ in kind, damage and size.
    static ProjectileParams projectileRecord(ProjectileKind kind, float damage, Vec2 at, Vec2 vel, float size);
};
