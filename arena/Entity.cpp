#include "arena/Entity.h"

Entity::Entity() = default;

void Entity::draw()
{
}

Entity::~Entity() = default;
