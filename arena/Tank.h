#pragma once

#include "arena/Enemy.h"

// +1 when the shorter turn from the angle current to the angle goal (both in
// degrees, taken as they are) increases the angle, -1 when it decreases it.
// Equal angles give +1.
float turnToward(float current, float goal);

// Brings an angle that a turn step took out of range back into [0, 360];
// exactly 360 stays.
void wrapTurnedAngle(float& angle);

// A tank that drives straight legs on random headings, tracks its target
// with its turret and fires a fan of four shots at the end of every leg.
// Enemy::angle is the hull's heading; Enemy::state its phase: 0 choose a
// heading, 1 turn, 2 drive, 3 to 6 the volley, 7 done.
class Tank : public Enemy {
public:
    float phaseTimer = 0.0f;  // the drive leg and the pauses of the volley
    float goalHeading = 0.0f; // degrees, a whole number 0 to 359
    float turretAngle = 0.0f; // degrees

    Tank();

    void draw() override;
    void update(float dt, SpawnRequestList* queue) override;
    // Score, explode3, one explosion, and a wreck queued where it died.
    void onDeath(SpawnRequestList* queue) override;
};
