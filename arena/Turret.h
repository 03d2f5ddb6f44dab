#pragma once

#include "arena/Enemy.h"

// A static gun. It follows its target, locks its aim for a wind-up and then
// fires volleys of EnemyBullets by difficulty. Enemy::angle is the aim,
// Enemy::timer the countdown and Enemy::state 0 aiming, 1 to 4 the wind-up
// and the volleys.
class Turret : public Enemy {
public:
    Turret();

    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
    // Score, explode1 and one explosion.
    void onDeath(SpawnRequestList* queue) override;
};
