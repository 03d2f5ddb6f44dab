#pragma once

#include "frame/Vec2.h"

#include <cstdint>

class World;

// The fifty-level script. Holds the level being played; each level start
// empties the arena, puts the player ship on the level's start point and
// creates the level's enemies and survivors in the script's order.
class WaveSpawner {
public:
    World* world = nullptr; // not owned
    int32_t level = 1;

    explicit WaveSpawner(World* world);

    // count enemies of an EnemyType at random points of the rectangle
    // (x0, y0, w, h), none closer than 0.4 to avoid.
    void spawnEnemyGroup(int32_t type, int32_t count, Vec2 avoid, float x0, float y0, float w, float h);
    // The same for survivors of a PickupType, none closer than 0.5 to avoid.
    void spawnPickupGroup(int32_t type, int32_t count, Vec2 avoid, float x0, float y0, float w, float h);
    // Clears the arena, then runs the script of that level (1 to 50; any
    // other number leaves the arena empty and the ship where it is).
    void spawnLevel(int32_t level);
    // spawnLevel with the current level.
    void spawnCurrentLevel();
};
