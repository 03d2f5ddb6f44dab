#pragma once

#include "arena/ParticleSystem.h"
#include "arena/Shot.h"
#include "frame/SpriteSheet.h"

#include <cstdint>

// One craft's projectiles: an owning list in firing order, the sheet they
// are drawn from ("./Art/pBullets.bmp") and the particle system of the
// missile trails. The list has no cap.
class ProjectileManager {
public:
    SpriteSheet sheet;
    int32_t count = 0;
    ParticleSystem trail;
    Shot* head = nullptr; // oldest
    Shot* tail = nullptr; // newest

    ProjectileManager();
    // Frees the projectiles still in flight, then the trail system and the sheet.
    ~ProjectileManager();
    ProjectileManager(const ProjectileManager&) = delete;
    ProjectileManager& operator=(const ProjectileManager&) = delete;

    // Creates and appends one Shot or Missile; any other kind creates nothing.
    void fire(ProjectileParams params);
    // Updates every projectile, removes those whose life is below 0 (a life
    // of exactly 0 stays for this frame), then updates the trail system.
    void update(float dt);
    // Draws the trail system, then every projectile, oldest first.
    void draw();
    // Deletes every projectile; the trail particles stay and fade out.
    void clear();
};
