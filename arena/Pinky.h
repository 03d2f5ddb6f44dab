#pragma once

#include "arena/Enemy.h"

// Pinky::state, the four phases of its cycle.
enum PinkyState : int32_t {
    PINKY_APPROACH = 0,
    PINKY_BRAKE = 1,
    PINKY_FIRE = 2,
    PINKY_RECOVER = 3,
};

// A hovering gunship: it approaches a point on its own side of the arena,
// brakes, fires a fan of homing bullets (and straight ones on hard), and
// recovers before the next approach.
class Pinky : public Enemy {
public:
    Pinky();

    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
    // Score, explode1 and one explosion.
    void onDeath(SpawnRequestList* queue) override;
};
