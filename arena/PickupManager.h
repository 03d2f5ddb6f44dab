#pragma once

#include "arena/Pickup.h"
#include "frame/SpriteSheet.h"
#include "frame/Vec2.h"

#include <cstdint>

class FloatingTextList;
class ParticleSystem;
class SoundBank;

// Owns the survivors: creates them by PickupType, updates and draws them in
// list order and removes them with a burst once their life has run out.
// Holds the "./Art/Pickups.bmp" sheet they are drawn from.
class PickupManager {
public:
    Pickup* head = nullptr; // oldest
    Pickup* tail = nullptr; // newest
    int32_t count = 0;
    SoundBank* sounds = nullptr; // handed to every new pickup; not owned
    SpriteSheet sheet;
    ParticleSystem* particles = nullptr; // handed to every new pickup; not owned
    FloatingTextList* texts = nullptr;   // handed to every new pickup; not owned

    PickupManager(ParticleSystem* particles, FloatingTextList* texts, SoundBank* sounds);
    // Frees the pickups still in the list, then the sheet.
    ~PickupManager();
    PickupManager(const PickupManager&) = delete;
    PickupManager& operator=(const PickupManager&) = delete;

    // Appends a pickup of the given PickupType at pos walking along dir and
    // returns the new count; any other type adds nothing.
    int32_t spawn(int32_t type, Vec2 pos, Vec2 dir);
    // Updates every pickup and removes, with its burst, each whose life is
    // then 0 or below.
    void updateAll(float dt);
    void drawAll();
    // Deletes every pickup without burst, sound or score.
    void clearAll();
};
