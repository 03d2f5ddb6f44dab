#pragma once

#include "arena/Enemy.h"

// Glides straight toward its target: the nearest survivor while any is left,
// else the player ship. A survivor it touches becomes a Zombie.
class Brain : public Enemy {
public:
    Brain();
    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
    void onDeath(SpawnRequestList* queue) override;
};
