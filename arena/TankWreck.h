#pragma once

#include "arena/Enemy.h"

// What a Tank leaves: a burning hull that crawls on random headings in the
// Tank's rhythm but never fires. It dies as the base Enemy does (explode4).
class TankWreck : public Enemy {
public:
    float phaseTimer = 0.0f;
    float goalHeading = 0.0f; // degrees

    TankWreck();

    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
};
