#pragma once

#include "arena/Enemy.h"
#include "frame/SpriteSheet.h"
#include "frame/Vec2.h"

#include <cstdint>

class FloatingTextList;
class ParticleSystem;
class SoundBank;

// One queued enemy creation.
class SpawnRequest {
public:
    int32_t type = 0; // EnemyType
    Vec2 pos;
    Vec2 vel;
    SpawnRequest* next = nullptr;
    SpawnRequest* prev = nullptr;

    SpawnRequest();
    // Joins the neighbours to each other, then deletes this request. The
    // list fixes its own head, tail and count.
    void unlinkAndDelete();
};

// The creations that enemies ask for during the manager's update walk. The
// manager makes them, in queue order, right after the walk. Owns its requests.
class SpawnRequestList {
public:
    SpawnRequest* head = nullptr;
    SpawnRequest* tail = nullptr;
    int32_t count = 0;

    SpawnRequestList();
    // Frees any requests still queued.
    ~SpawnRequestList();
    SpawnRequestList(const SpawnRequestList&) = delete;
    SpawnRequestList& operator=(const SpawnRequestList&) = delete;

    void add(int32_t type, Vec2 pos, Vec2 vel);
    // Deletes every request.
    void clear();
};

// Owns every enemy of the arena (enemy bullets included) in one list, the
// ten enemy sheets and the spawn queue; the enemy factory.
class EnemyManager {
public:
    Enemy* head = nullptr; // oldest
    Enemy* tail = nullptr; // newest
    SoundBank* sounds = nullptr; // not owned
    int32_t count = 0;
    int32_t difficulty = DIFFICULTY_EASY; // copied into every new enemy
    SpriteSheet miniCopterSheet;
    SpriteSheet bulletSheet;
    SpriteSheet gruntSheet;
    SpriteSheet tankSheet;
    SpriteSheet mineSheet;
    SpriteSheet pinkySheet;
    SpriteSheet zombieSheet;
    SpriteSheet brainSheet;
    SpriteSheet turretSheet;
    SpriteSheet mineDropperSheet;
    SpawnRequestList spawnQueue; // empty between update walks
    ParticleSystem* particles = nullptr; // the world particles; not owned
    FloatingTextList* texts = nullptr;   // not owned

    // Loads the ten sheets from ./Art/; a sheet that fails shows its message
    // box and stays empty.
    EnemyManager(ParticleSystem* particles, FloatingTextList* texts, SoundBank* sounds);
    // Frees the enemies still in the list and any queued requests.
    ~EnemyManager();
    EnemyManager(const EnemyManager&) = delete;
    EnemyManager& operator=(const EnemyManager&) = delete;

    // Makes one enemy of the type at once and appends it; returns the new
    // count. An unknown type makes nothing.
    int32_t spawn(int32_t type, Vec2 pos, Vec2 vel);
    // Updates every enemy, runs the death of each whose health is then at
    // or below 0 and removes it, then makes the queued spawns.
    void updateAll(float dt);
    // Draws every enemy, oldest first.
    void drawAll();
    // Deletes every enemy without its death (level start).
    void clearAll();
};
