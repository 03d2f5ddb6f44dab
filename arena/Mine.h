#pragma once

#include "arena/Enemy.h"

// A mine that lies where it was placed. Destroyed, it bursts into a ring of
// Shrapnel whose first fragment flies straight at its target.
class Mine : public Enemy {
public:
    Mine();

    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
    void onDeath(SpawnRequestList* queue) override;
};
