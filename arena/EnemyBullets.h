#pragma once

#include "arena/Enemy.h"

// The enemies' shots. They live in the enemy manager's list like creatures;
// their health is their lifetime, lost at a fixed rate per time unit. Each
// bursts into ten sparks when it dies, with no sound and no score.

// A straight glowing orange bolt; one craft shot destroys it.
class EnemyBullet : public Enemy {
public:
    EnemyBullet();
    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
    void onDeath(SpawnRequestList* queue) override;
};

// A spinning fragment of a Mine with a short trail; craft projectiles pass
// through it.
class Shrapnel : public Enemy {
public:
    Shrapnel();
    void draw() override;
    int32_t overlaps(float x, float y, float boxW, float boxH, int32_t kind) override;
    void update(float dt, SpawnRequestList* queue) override;
    void onDeath(SpawnRequestList* queue) override;
};

// The Pinky's shot: coasts, homes on its target for a while, then flies
// straight on. Craft projectiles pass through it.
class HomingBullet : public Enemy {
public:
    float phaseTimer = 10.0f; // countdown of the coast, then of the homing

    HomingBullet();
    void draw() override;
    int32_t overlaps(float x, float y, float boxW, float boxH, int32_t kind) override;
    void update(float dt, SpawnRequestList* queue) override;
    void onDeath(SpawnRequestList* queue) override;
};
