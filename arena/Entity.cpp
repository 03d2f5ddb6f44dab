/*
 * Gives every arena object an empty default draw and a clamp that keeps its centre inside the
 * arena.
 */
#include "arena/Entity.h"

Entity::Entity() = default;

void Entity::draw()
{
}

Entity::~Entity() = default;

void Entity::clampToArena()
{
    if (pos.x < -1.22f)
        pos.x = -1.22f;
    if (pos.x > 1.22f)
        pos.x = 1.22f;
    if (pos.y < -0.95f)
        pos.y = -0.95f;
    if (pos.y > 0.95f)
        pos.y = 0.95f;
}
