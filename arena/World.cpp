#include "arena/World.h"

#include "arena/Enemy.h"
#include "arena/EnemyManager.h"
#include "arena/Pickup.h"
#include "arena/PickupManager.h"
#include "arena/PlayerShip.h"
#include "arena/PlayerSquad.h"
#include "arena/Shot.h"

World::World()
{
}

World::~World()
{
}

void World::updateTargets()
{
    aimEnemies();
    aimMissiles();
    updateDrones();
}

void World::aimEnemies()
{
    // Every enemy at the nearest player ship; drones are never chased. Of
    // equally near candidates the earliest in list order wins. With no craft
    // at all (never during a game) the targets stay as they are.
    if (squad->head == nullptr)
        return;
    for (Enemy* e = enemies->head; e; e = e->next) {
        e->target = squad->head->pos;
        for (PlayerShip* c = squad->head; c; c = c->next) {
            if (c->kind != CRAFT_PLAYER_SHIP)
                continue;
            float toCraft = e->pos.distanceTo(c->pos);
            float toTarget = e->pos.distanceTo(e->target);
            if (toCraft < toTarget)
                e->target = c->pos;
        }
    }

    if (pickups->head == nullptr)
        return;

    // Brains head for the nearest survivor instead, collected ones included.
    for (Enemy* e = enemies->head; e; e = e->next) {
        if (e->type != ENEMY_BRAIN)
            continue;
        Pickup* first = pickups->head;
        while (first && first->type != PICKUP_SURVIVOR)
            first = first->next;
        if (!first)
            continue;
        e->target = first->pos;
        for (Pickup* k = first; k; k = k->next) {
            if (k->type != PICKUP_SURVIVOR)
                continue;
            float toPickup = e->pos.distanceTo(k->pos);
            float toTarget = e->pos.distanceTo(e->target);
            if (toPickup < toTarget)
                e->target = k->pos;
        }
    }
}

void World::aimMissiles()
{
    // (0, 0) means no target. A creature standing exactly on the origin is
    // taken but counts as none, so the next creature replaces it.
    const Vec2 none;
    for (PlayerShip* c = squad->head; c; c = c->next) {
        for (Shot* b = c->projectiles.head; b; b = b->next) {
            b->target = none;
            for (Enemy* e = enemies->head; e; e = e->next) {
                if (e->type >= ENEMY_BULLET)
                    continue;
                if (b->target == none) {
                    b->target = e->pos;
                    continue;
                }
                float toEnemy = b->pos.distanceTo(e->pos);
                float toTarget = b->pos.distanceTo(b->target);
                if (toEnemy < toTarget)
                    b->target = e->pos;
            }
        }
    }
}

void World::updateDrones()
{
    // The drones form a chain: each follows the craft just before it.
    PlayerShip* ship = squad->head;
    for (PlayerShip* c = squad->head; c; c = c->next) {
        if (c->kind == CRAFT_PLAYER_SHIP)
            continue;
        c->aim = ship->aim;
        c->followTarget = c->prev ? c->prev->pos : ship->pos;
    }
}

int32_t World::countLiveEnemies()
{
    int32_t live = 0;
    for (Enemy* e = enemies->head; e; e = e->next) {
        if (e->type < ENEMY_BULLET && e->type != ENEMY_TANK_WRECK && e->type != ENEMY_MINE)
            ++live;
    }
    return live;
}
