#pragma once

#include "arena/Enemy.h"

// Walks toward its target in short steps along one axis at a time, with a
// pause between steps. Keeps its walking direction in Enemy::angle as a code:
// 1 toward -x, 2 toward +x, 3 toward -y, 4 toward +y (0 for none).
class Grunt : public Enemy {
public:
    float stepTimer = 0.0f; // countdown of the idle and walk phases

    Grunt();
    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
};
