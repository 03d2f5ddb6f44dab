#include "arena/PlayerSquad.h"

#include "arena/Drone.h"
#include "frame/LinkedList.h"

PlayerSquad::PlayerSquad(SoundBank* sounds)
    : sounds(sounds)
{
    sheet.loadCells32("./Art/Player Mk3.bmp");
}

PlayerSquad::~PlayerSquad()
{
    // The crafts own their projectile managers, sheets and trail systems;
    // nothing else frees them.
    clearAll();
}

void PlayerSquad::addCraft(Vec2 pos, int32_t kind)
{
    PlayerShip* craft = nullptr;
    switch (kind)
    {
    case CRAFT_PLAYER_SHIP:
        craft = new PlayerShip();
        break;
    case CRAFT_ESCORT_DRONE:
        craft = new EscortDrone();
        break;
    case CRAFT_MISSILE_DRONE:
        craft = new MissileDrone();
        break;
    case CRAFT_SHOT_DRONE:
        craft = new ShotDrone();
        break;
    default:
        return;
    }

    craft->pos = pos;
    craft->aim = pos;
    craft->sounds = sounds;
    craft->prev = nullptr;
    craft->next = nullptr;
    craft->sheet = &sheet;

    appendToList(head, tail, count, craft);
}

void PlayerSquad::clearAll()
{
    PlayerShip* craft = head;
    while (craft)
    {
        craft->projectiles.clear();
        craft = removeFromList(head, tail, count, craft);
    }
}

void PlayerSquad::updateAll(float dt)
{
    for (PlayerShip* craft = head; craft; craft = craft->next)
        craft->update(dt);
    // Shots fired in this frame's craft updates move in this frame too.
    for (PlayerShip* craft = head; craft; craft = craft->next)
        craft->projectiles.update(dt);
}

void PlayerSquad::drawAll()
{
    for (PlayerShip* craft = head; craft; craft = craft->next)
        craft->draw();
    // Each craft's draw has drawn its projectiles already (not while the ship
    // is dying); drawing them again brightens the additive shots.
    for (PlayerShip* craft = head; craft; craft = craft->next)
        craft->projectiles.draw();
}

void PlayerSquad::levelUpDrones()
{
    for (PlayerShip* craft = head; craft; craft = craft->next)
    {
        if (craft->kind == CRAFT_PLAYER_SHIP)
            continue;
        craft->weaponLevel += 1;
        if (craft->weaponLevel > 4)
            craft->weaponLevel = 4;
    }
}

void PlayerSquad::clearProjectiles()
{
    for (PlayerShip* craft = head; craft; craft = craft->next)
        craft->projectiles.clear();
}
