#include "arena/Collisions.h"

#include "arena/Enemy.h"
#include "arena/EnemyManager.h"
#include "arena/Pickup.h"
#include "arena/PickupManager.h"
#include "arena/PlayerShip.h"
#include "arena/PlayerSquad.h"
#include "arena/Shot.h"

namespace {

// Box test kinds of Enemy::overlaps.
const int32_t HIT_BY_BODY = 0;
const int32_t HIT_BY_PROJECTILE = 1;

// Ids from here up are enemy projectiles.
bool isEnemyProjectile(const Enemy* e)
{
    return e->type >= ENEMY_BULLET;
}

} // namespace

Collisions::Collisions() = default;

Collisions::~Collisions() = default;

void Collisions::shotsVsEnemies(EnemyManager* enemies, PlayerSquad* squad)
{
    for (PlayerShip* craft = squad->head; craft; craft = craft->next) {
        for (Shot* shot = craft->projectiles.head; shot; shot = shot->next) {
            for (Enemy* e = enemies->head; e; e = e->next) {
                // Missiles fly through enemy projectiles.
                if (shot->kind == 1.0f && isEnemyProjectile(e))
                    continue;
                // A spent projectile hits nothing more, so it hits at most
                // one enemy per frame.
                if (!(shot->life > 0.0f))
                    continue;
                if (e->overlaps(shot->pos.x, shot->pos.y, shot->w, shot->h, HIT_BY_PROJECTILE)) {
                    e->takeDamage(shot->damage);
                    e->lastHitter = craft;
                    shot->life = 0.0f;
                }
            }
        }
    }
}

void Collisions::shipsVsPickups(PlayerSquad* squad, PickupManager* pickups)
{
    // Every craft collects, drones and a dying ship included.
    for (PlayerShip* craft = squad->head; craft; craft = craft->next) {
        for (Pickup* k = pickups->head; k; k = k->next) {
            if (k->overlaps(craft->pos.x, craft->pos.y, craft->w, craft->h)) {
                // collect gives a rescued survivor its fade back.
                k->life = 0.0f;
                k->collect(craft);
            }
        }
    }
}

void Collisions::brainsVsPickups(EnemyManager* enemies, PickupManager* pickups)
{
    // A Zombie spawned here joins the tail of the list being walked; it is
    // visited later in this walk and, not being a Brain, does nothing.
    for (Enemy* e = enemies->head; e; e = e->next) {
        for (Pickup* k = pickups->head; k; k = k->next) {
            if (k->overlaps(e->pos.x, e->pos.y, e->w, e->h) && k->life > 0.0f && e->type == ENEMY_BRAIN) {
                k->life = 0.0f;
                enemies->spawn(ENEMY_ZOMBIE, k->pos, Vec2());
            }
        }
    }
}

void Collisions::shipsVsEnemies(PlayerSquad* squad, EnemyManager* enemies)
{
    // State 1 makes a craft immune, so it loses at most one life per frame.
    for (PlayerShip* craft = squad->head; craft; craft = craft->next) {
        for (Enemy* e = enemies->head; e; e = e->next) {
            if (e->overlaps(craft->pos.x, craft->pos.y, craft->w / 2.0f, craft->h / 2.0f, HIT_BY_BODY) &&
                craft->state == SHIP_NORMAL) {
                if (isEnemyProjectile(e))
                    e->health = 0.0f;
                craft->lives -= 1;
                craft->state = SHIP_INVULNERABLE;
            }
        }
    }
}
