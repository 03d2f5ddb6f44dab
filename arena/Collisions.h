#pragma once

class EnemyManager;
class PickupManager;
class PlayerSquad;

// The four pairwise tests of the arena, run once per frame after the
// updates, in the order shotsVsEnemies, shipsVsPickups, brainsVsPickups,
// shipsVsEnemies. They delete nothing: they set lives and health, deal
// damage and take lives, and create Zombies; the owning managers remove the
// dead in their next update.
class Collisions {
public:
    Collisions();
    ~Collisions();

    // Every craft's live projectiles against every enemy (missiles fly
    // through enemy projectiles): damage, last hitter, projectile spent.
    void shotsVsEnemies(EnemyManager* enemies, PlayerSquad* squad);
    // Every craft, whatever its state, with its full box against every
    // survivor: the survivor is collected by the craft.
    void shipsVsPickups(PlayerSquad* squad, PickupManager* pickups);
    // Brains against live survivors: the survivor dies and a Zombie rises
    // in its place.
    void brainsVsPickups(EnemyManager* enemies, PickupManager* pickups);
    // Crafts in state 0, with half their box, against every enemy: a life
    // lost and state 1; an enemy projectile that hits is destroyed.
    void shipsVsEnemies(PlayerSquad* squad, EnemyManager* enemies);
};
