#pragma once

#include "arena/Entity.h"
#include "frame/Vec2.h"

#include <cstdint>

class FloatingTextList;
class ParticleSystem;
class PlayerShip;
class SoundBank;
class SpriteSheet;

// Kinds of pickup the manager can create; a survivor is the only one.
enum PickupType : int32_t {
    PICKUP_SURVIVOR = 0,
};

// Base of the pickup family: something lying or walking in the arena that a
// craft collects by touching it. Owned by the PickupManager, which alone
// creates and deletes pickups. Only Survivor is ever created.
class Pickup : public Entity {
public:
    Vec2 dir;                            // walking direction: unit vector, or (0, 0)
    SpriteSheet* sheet = nullptr;        // "./Art/Pickups.bmp", the manager's; not owned
    Pickup* prev = nullptr;
    Pickup* next = nullptr;
    ParticleSystem* particles = nullptr; // world particles, for the burst; not owned
    FloatingTextList* texts = nullptr;   // not owned
    SoundBank* sounds = nullptr;         // not owned
    float life = 0.0f;                   // the manager removes the pickup at 0 or below
    int32_t state = 0;
    float timer = 0.0f;
    int32_t type = PICKUP_SURVIVOR;
    float w = 0.0f;
    float h = 0.0f;
    float facing = 0.0f;   // drawing angle in degrees
    float walkFrame = 0.0f; // step of the walk cycle, 0 to 3
    float walkTimer = 0.0f; // time walked since the last step of the cycle
    float glowPhase = 0.0f; // 0 to 10
    int32_t mood = 0;       // 0 to 4

    Pickup();

    void draw() override;
    // 1 when this pickup's box and the box of centre (x, y), size w by h,
    // overlap or touch; otherwise 0.
    virtual int32_t overlaps(float x, float y, float w, float h);
    virtual void update(float dt);
    // Ten white particles scattering from the pickup's position, left
    // behind when the manager removes it.
    virtual void burst();
    // A craft has touched the pickup.
    virtual void collect(PlayerShip* craft);

    // Joins the neighbours to each other, then deletes this pickup. The
    // manager fixes its own head, tail and count first.
    void unlinkAndDelete();
};

// Survivor states, kept in Pickup::state.
enum SurvivorState : int32_t {
    SURVIVOR_WALK = 0,
    SURVIVOR_PAUSE = 1,
    SURVIVOR_TURN = 2,
    SURVIVOR_COLLECTED = 3,
};

// A person wandering the arena: walks in straight stretches, pauses with a
// mood bubble, turns to a random direction. The first craft to touch one
// earns a bonus that grows with each of its rescues; the survivor then fades
// out and bursts.
class Survivor : public Pickup {
public:
    Survivor();

    void draw() override;
    void update(float dt) override;
    void burst() override;
    void collect(PlayerShip* craft) override;
};
