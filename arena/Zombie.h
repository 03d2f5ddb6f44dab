#pragma once

#include "arena/Enemy.h"

// What a survivor becomes when a Brain reaches it: rises on the spot for 20
// time units, wobbling and impossible to kill, then chases its target with
// inertia.
class Zombie : public Enemy {
public:
    Zombie();
    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
    void onDeath(SpawnRequestList* queue) override;
};
