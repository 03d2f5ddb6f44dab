#pragma once

#include <cstdint>

class EnemyManager;
class ParticleSystem;
class PickupManager;
class PlayerSquad;

// The arena's four managers, handed together to the level script, the scene
// drawing, the targeting pass and the level-complete count. Owns nothing.
class World {
public:
    ParticleSystem* particles = nullptr;
    PlayerSquad* squad = nullptr; // its first craft is the player ship
    EnemyManager* enemies = nullptr;
    PickupManager* pickups = nullptr;

    World();
    ~World();

    // Once per frame before the updates: aimEnemies, aimMissiles, updateDrones.
    void updateTargets();
    // Every enemy at the nearest player ship; Brains at the nearest survivor.
    void aimEnemies();
    // Every craft projectile at the creature nearest to it, or (0, 0) for none.
    void aimMissiles();
    // Every drone faces the ship's crosshair and follows the craft before it.
    void updateDrones();
    // Creatures that keep the level open: not Mines, TankWrecks or enemy
    // projectiles. 0 means the level is complete.
    int32_t countLiveEnemies();
};
