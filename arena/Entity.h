#pragma once

#include "frame/Vec2.h"

// Base of everything placed in the arena: particles, projectiles, enemies,
// survivors and crafts. Derived families keep draw as their first virtual
// operation and add their own after it.
class Entity {
public:
    // The object's centre in world units.
    Vec2 pos;

    Entity();
    virtual void draw();
    // Virtual so that a family that deletes a derived object through its
    // base (a missile through Shot, a drone through PlayerShip, a survivor
    // through Pickup, any enemy through Enemy) runs the right destructor.
    virtual ~Entity();

    // Keeps pos inside the arena, x in [-1.22, 1.22] and y in [-0.95, 0.95];
    // a value exactly on a bound stays as it is.
    void clampToArena();
};
