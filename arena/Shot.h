#pragma once

#include "arena/Particle.h"
#include "frame/Vec2.h"

#include <cstdint>

class ParticleSystem;

enum class ProjectileKind : int32_t {
    Shot = 0,
    Missile = 1,
};

// The 26 values that describe a new craft projectile, in this order. A
// damage of exactly -1 keeps the class default (100 shot, 120 missile).
struct ProjectileParams {
    ProjectileKind kind;
    float damage;
    float posX, posY;
    float velX, velY;
    float forceX, forceY;
    float r, g, b, a;
    float rateR, rateG, rateB, rateA;
    float life;
    float decay;
    float w, h;
    float dw, dh;
    int32_t frame;
    float mass;
    float angle;
    float spin;
};

// A glowing bolt that flies straight. Linked in its ProjectileManager's list
// through its own next and prev; the inherited particle links are unused.
class Shot : public Particle {
public:
    float kind = 0.0f; // 0.0 for a Shot, 1.0 for a Missile
    float damage = 100.0f;
    Shot* next = nullptr;
    Shot* prev = nullptr;
    ParticleSystem* trail = nullptr;
    Vec2 target; // homing point; (0, 0) means none

    Shot();
    void draw() override;

    // Joins the neighbours through the projectile links, then deletes this
    // projectile (a Missile too). The manager fixes head, tail and count.
    void unlinkAndDelete();
};

// A homing projectile that steers toward its target, keeps to a speed of
// 0.1 and leaves a smoke trail in its manager's trail system.
class Missile : public Shot {
public:
    static constexpr float STEER = 0.005f;
    static constexpr float MAX_SPEED = 0.1f;

    float trailTimer = 0.0f; // 0 every fifth update: the draws then emit a puff

    Missile();
    void draw() override;
    void update(float dt) override;
};
