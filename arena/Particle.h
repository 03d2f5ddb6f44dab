#pragma once

#include "arena/Entity.h"
#include "frame/Vec2.h"

#include <cstdint>

class SpriteSheet;

// A colour with opacity, or the per-time-unit change of one.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// The 25 values that describe a new particle, in this order.
struct ParticleParams {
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
    float delay;
};

// A short-lived sprite that moves, fades, shrinks and dies by itself.
// Owned by a ParticleSystem, which alone creates and deletes it.
class Particle : public Entity {
public:
    Particle* prev = nullptr;
    Particle* next = nullptr;
    SpriteSheet* sheet = nullptr;
    Rgba colour;     // kept in [0, 1]
    Rgba colourRate; // added to the colour per time unit
    float life = 0.0f;
    float decay = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float dw = 0.0f; // added to w once per update, not scaled by the step
    float dh = 0.0f;
    float angle = 0.0f; // degrees
    float spin = 0.0f;  // degrees per time unit
    int32_t frame = 0;
    float delay = 0.0f; // while above 0 the particle is frozen and invisible
    float mass = 1.0f;
    Vec2 vel;
    Vec2 force;

    Particle();
    void draw() override;
    virtual void update(float dt);

    // Takes the values shared by particle and projectile records (all but
    // the start delay) into this particle's fields of the same meaning.
    template <class Params>
    void takeParams(const Params& params)
    {
        pos.set(params.posX, params.posY);
        vel.set(params.velX, params.velY);
        force.set(params.forceX, params.forceY);
        colour = Rgba{params.r, params.g, params.b, params.a};
        colourRate = Rgba{params.rateR, params.rateG, params.rateB, params.rateA};
        life = params.life;
        decay = params.decay;
        w = params.w;
        h = params.h;
        dw = params.dw;
        dh = params.dh;
        frame = params.frame;
        mass = params.mass;
        angle = params.angle;
        spin = params.spin;
    }

    // Joins the neighbours to each other, then deletes this particle. The
    // owner fixes its own head, tail and count.
    void unlinkAndDelete();

protected:
    // The shared tail of every particle step: life, colour, spin, size,
    // clamps, angle wrap and the death tests.
    void ageAndClamp(float dt);
};
