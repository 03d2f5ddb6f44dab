#pragma once

#include "arena/PlayerShip.h"
#include "frame/SpriteSheet.h"
#include "frame/Vec2.h"

#include <cstdint>

class SoundBank;

// Every craft of the player: the ship first, then the drones in the order
// they were added. Owns the crafts and the sheet they are drawn from
// ("./Art/Player Mk3.bmp").
class PlayerSquad {
public:
    PlayerShip* head = nullptr;
    PlayerShip* tail = nullptr;
    SpriteSheet sheet;
    SoundBank* sounds = nullptr; // handed to every new craft; not owned
    int32_t count = 0;

    explicit PlayerSquad(SoundBank* sounds);
    // Deletes the crafts still in the list, then the sheet.
    ~PlayerSquad();
    PlayerSquad(const PlayerSquad&) = delete;
    PlayerSquad& operator=(const PlayerSquad&) = delete;

    // Appends a craft of the given CraftKind at pos, aiming at pos; a kind
    // outside 0 to 3 adds nothing.
    void addCraft(Vec2 pos, int32_t kind);
    // Deletes every craft with its projectiles.
    void clearAll();
    // Every craft, then every craft's projectiles.
    void updateAll(float dt);
    // Every craft, then every craft's projectiles once more.
    void drawAll();
    // Raises every drone's level by 1, up to 4.
    void levelUpDrones();
    // Deletes every craft's projectiles; their trails fade out.
    void clearProjectiles();
};
