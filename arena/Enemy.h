#pragma once

#include "arena/Entity.h"
#include "frame/Vec2.h"

#include <cstdint>

class FloatingTextList;
class ParticleSystem;
class PlayerShip;
class SoundBank;
class SpawnRequestList;
class SpriteSheet;

// The ids of the enemy factory (EnemyManager::spawn). Ids of 100 and above
// are enemy bullets; 6 and 7 are not used.
enum EnemyType : int32_t {
    ENEMY_MINICOPTER = 1,
    ENEMY_GRUNT = 2,
    ENEMY_TANK = 3,
    ENEMY_TANK_WRECK = 4,
    ENEMY_MINE = 5,
    ENEMY_PINKY = 8,
    ENEMY_ZOMBIE = 9,
    ENEMY_BRAIN = 10,
    ENEMY_TURRET = 11,
    ENEMY_MINE_DROPPER = 12,
    ENEMY_BULLET = 100,
    ENEMY_SHRAPNEL = 101,
    ENEMY_HOMING_BULLET = 102,
};

// The game's difficulty, kept in EnemyManager::difficulty and copied into
// every enemy; the behaviours pick their constants by it.
enum Difficulty : int32_t {
    DIFFICULTY_EASY = 0,
    DIFFICULTY_NORMAL = 1,
    DIFFICULTY_HARD = 2,
};

// The one rule by which a behaviour picks its constant for a difficulty: a
// value that is neither normal nor hard (easy, or out of range) reads the
// easy one.
template <typename T>
T byDifficulty(int32_t difficulty, T easy, T normal, T hard)
{
    if (difficulty == DIFFICULTY_NORMAL)
        return normal;
    if (difficulty == DIFFICULTY_HARD)
        return hard;
    return easy;
}

// The base of every hostile object in the arena, enemy bullets included.
// A plain Enemy is the MiniCopter: its own draw, update and onDeath are the
// MiniCopter's behaviour. Enemies live in the EnemyManager's list, are made
// only by EnemyManager::spawn and deleted only through unlinkAndDelete.
class Enemy : public Entity {
public:
    Vec2 vel;                           // world units per time unit
    Vec2 target;                        // written every frame by the targeting pass
    PlayerShip* lastHitter = nullptr;   // the craft credited at death; not owned
    SpriteSheet* sheet = nullptr;       // one of the manager's sheets; not owned
    Enemy* prev = nullptr;
    Enemy* next = nullptr;
    SoundBank* sounds = nullptr;        // not owned
    ParticleSystem* particles = nullptr; // the world particles; not owned
    FloatingTextList* texts = nullptr;  // not owned
    int32_t difficulty = DIFFICULTY_EASY;
    float health = 100.0f;
    int32_t state = 0;
    int32_t type = 0;
    float w = 0.1f;
    float h = 0.1f;
    float angle = 0.0f;  // degrees
    int32_t facing = 0;  // the MiniCopter's eight-way code: 1 +x, 2 +y, 4 -x, 8 -y
    int32_t score = 0;
    float animFrame = 0.0f;
    float animTimer = 0.0f;
    float flashTimer = 0.0f; // drawn flashed white while not 0
    float timer = 0.0f;
    float volleyAngle = 0.0f; // degrees

    Enemy();
    ~Enemy() override;
    Enemy(const Enemy&) = delete;
    Enemy& operator=(const Enemy&) = delete;

    // The five operations of the family, in this order.
    void draw() override;
    // 1 if this enemy's box touches or overlaps the box of centre (x, y) and
    // size boxW x boxH, else 0. kind is 0 for a craft's body, 1 for a craft's
    // projectile; the base test ignores it.
    virtual int32_t overlaps(float x, float y, float boxW, float boxH, int32_t kind);
    // One step of behaviour; new enemies are only ever queued, never made here.
    virtual void update(float dt, SpawnRequestList* queue);
    // Run once by the manager when the health is at or below 0 after update.
    virtual void onDeath(SpawnRequestList* queue);
    virtual void takeDamage(float amount);

    // The hit flash runs down by dt and stops at 0.
    void tickTimers(float dt);
    // The box test for bullets that craft projectiles pass through: 0 for
    // kind 1, else the plain box test.
    int32_t bulletOverlaps(float x, float y, float boxW, float boxH, int32_t kind);
    // Shows "+score" rising from the enemy and credits the last hitter.
    void awardScore();
    // The death of the Brain, the Pinky and the Turret.
    void awardAndExplode(SpawnRequestList* queue);

    // Joins the neighbours to each other, then deletes this enemy whatever
    // its class. The manager fixes its own head, tail and count.
    void unlinkAndDelete();
};
