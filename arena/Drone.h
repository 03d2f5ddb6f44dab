#pragma once

#include "arena/PlayerShip.h"

// The player's extra crafts. Each follows the craft before it in the squad,
// faces the crosshair and is parked and released by right clicks. They keep
// the whole PlayerShip record: weaponLevel is the drone level (0 to 4) and
// state the hold toggle (0 follow; 1 hold until the right button is up;
// 2 hold until it is pressed; 3 hold until it is released, then follow).

// Follows and holds but never fires. Green glow.
class EscortDrone : public PlayerShip {
public:
    float glowPhase = 0.0f; // radians

    EscortDrone();
    void draw() override;
    void update(float dt) override;
    void fire(float dt) override;
};

// Fires homing missiles while the left button is held. Red glow.
class MissileDrone : public PlayerShip {
public:
    float glowPhase = 0.0f; // radians
    float altOffset = 10.0f; // degrees; changes sign after every volley at levels 2 and 4

    MissileDrone();
    void draw() override;
    void update(float dt) override;
    void fire(float dt) override;
};

// Fires small shots while the left button is held. Blue glow.
class ShotDrone : public PlayerShip {
public:
    float glowPhase = 0.0f; // radians

    ShotDrone();
    void draw() override;
    void update(float dt) override;
    void fire(float dt) override;
};
