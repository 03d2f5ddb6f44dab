#pragma once

#include "arena/Enemy.h"
#include "frame/Vec2.h"

// A craft that drifts toward a random goal with inertia and, at an interval
// set by the difficulty, lays a Mine where it is and picks a new goal.
class MineDropper : public Enemy {
public:
    // The point it steers toward; each component in [-1.0, 0.99].
    Vec2 wanderGoal;

    MineDropper();

    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
    void onDeath(SpawnRequestList* queue) override;
};
