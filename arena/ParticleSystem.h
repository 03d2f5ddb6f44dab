#pragma once

#include "arena/Particle.h"
#include "frame/SpriteSheet.h"

#include <cstdint>

// An owning list of particles drawn from "./Art/Particles.bmp", with a hard
// cap: a system holds at most 201 particles.
class ParticleSystem {
public:
    // Spawns are refused once the count is above this.
    static const int32_t SPAWN_LIMIT = 200;

    Particle* head = nullptr; // oldest
    Particle* tail = nullptr; // newest
    int32_t count = 0;
    SpriteSheet sheet;

    ParticleSystem();
    // Frees the particles still in the list, then the sheet.
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Appends one particle, or silently nothing when the system is full.
    void spawn(ParticleParams params);
    // Updates every particle and removes those whose life is 0 or less.
    void update(float dt);
    // Draws every particle, oldest first.
    void draw();
    // Deletes every particle; the system stays usable.
    void clear();
    // The standard explosion: three smoke puffs and five delayed sparks
    // around (x, y). Always takes 16 values of rand(), full system or not.
    void explode(int32_t strength, float x, float y);
};
