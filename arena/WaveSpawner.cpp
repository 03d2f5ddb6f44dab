#include "arena/WaveSpawner.h"

#include "arena/Enemy.h"
#include "arena/EnemyManager.h"
#include "arena/Pickup.h"
#include "arena/PickupManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PlayerSquad.h"
#include "arena/World.h"

#include <cstdlib>

namespace {

// Group members keep at least this far from their avoid point.
const float ENEMY_MIN_DISTANCE = 0.4f;
const float SURVIVOR_MIN_DISTANCE = 0.5f;

// The arena rectangle (x0, y0, w, h): every group that names no rectangle
// of its own spreads over it.
constexpr float ARENA_X0 = -1.22f;
constexpr float ARENA_Y0 = -0.95f;
constexpr float ARENA_W = 2.44f;
constexpr float ARENA_H = 1.9f;

enum StepKind {
    STEP_ENEMY_GROUP,
    STEP_SINGLE_ENEMY,
    STEP_SURVIVOR_GROUP,
};

// One step of a level. A group's avoid point is the level's start point
// unless avoidsStart is false, in which case (px, py) is used; a single
// enemy stands exactly at (px, py).
struct ScriptStep {
    StepKind kind;
    int32_t type;
    int32_t count;
    bool avoidsStart;
    float px, py;
    float x0, y0, w, h;
};

struct LevelScript {
    float startX, startY;
    ScriptStep steps[8];
    int stepCount;
};

// Enemy group over the arena, clear of the start point.
constexpr ScriptStep enemies(int32_t type, int32_t count)
{
    return {STEP_ENEMY_GROUP, type, count, true, 0.0f, 0.0f, ARENA_X0, ARENA_Y0, ARENA_W, ARENA_H};
}

// Enemy group in its own rectangle, clear of the start point.
constexpr ScriptStep enemiesIn(int32_t type, int32_t count, float x0, float y0, float w, float h)
{
    return {STEP_ENEMY_GROUP, type, count, true, 0.0f, 0.0f, x0, y0, w, h};
}

// Enemy group over the arena, clear of another point than the start.
constexpr ScriptStep enemiesAvoiding(int32_t type, int32_t count, float ax, float ay)
{
    return {STEP_ENEMY_GROUP, type, count, false, ax, ay, ARENA_X0, ARENA_Y0, ARENA_W, ARENA_H};
}

constexpr ScriptStep enemyAt(int32_t type, float x, float y)
{
    return {STEP_SINGLE_ENEMY, type, 1, false, x, y, 0.0f, 0.0f, 0.0f, 0.0f};
}

constexpr ScriptStep survivors(int32_t count)
{
    return {STEP_SURVIVOR_GROUP, PICKUP_SURVIVOR, count, true, 0.0f, 0.0f, ARENA_X0, ARENA_Y0, ARENA_W, ARENA_H};
}

constexpr ScriptStep survivorsIn(int32_t count, float x0, float y0, float w, float h)
{
    return {STEP_SURVIVOR_GROUP, PICKUP_SURVIVOR, count, true, 0.0f, 0.0f, x0, y0, w, h};
}

constexpr ScriptStep survivorsAvoiding(int32_t count, float ax, float ay)
{
    return {STEP_SURVIVOR_GROUP, PICKUP_SURVIVOR, count, false, ax, ay, ARENA_X0, ARENA_Y0, ARENA_W, ARENA_H};
}

const int32_t GRUNT = ENEMY_GRUNT;
const int32_t TANK = ENEMY_TANK;
const int32_t MINE = ENEMY_MINE;
const int32_t PINKY = ENEMY_PINKY;
const int32_t BRAIN = ENEMY_BRAIN;
const int32_t TURRET = ENEMY_TURRET;
const int32_t DROPPER = ENEMY_MINE_DROPPER;

// The fifty levels: the ship's start point, then the steps in the order
// they run.
const LevelScript LEVELS[50] = {
    // 1
    {-1.0f, 0.0f, {enemiesIn(GRUNT, 20, 0.0f, -0.5f, 1.2f, 1.0f)}, 1},
    {0.0f, 0.0f, {enemies(GRUNT, 10)}, 1},
    {0.0f, 0.0f, {enemies(GRUNT, 20)}, 1},
    {0.0f, 0.0f, {enemiesIn(GRUNT, 15, 0.5f, -0.5f, 0.7f, 1.0f), enemiesIn(GRUNT, 15, -1.2f, -0.5f, 0.7f, 1.0f)}, 2},
    {0.0f, 0.0f, {enemies(GRUNT, 30)}, 1},
    {0.0f, 0.0f, {enemies(GRUNT, 20), survivors(5)}, 2},
    {-1.0f, 0.0f, {enemiesIn(GRUNT, 20, 0.0f, -0.5f, 1.2f, 1.0f), survivorsIn(5, 0.5f, -0.5f, 0.7f, 1.0f)}, 2},
    {-1.0f, 0.0f, {enemiesIn(GRUNT, 20, -0.5f, -0.9f, 1.0f, 1.8f), survivorsIn(5, 0.5f, -0.5f, 0.7f, 1.0f)}, 2},
    {0.0f, 0.0f, {enemies(GRUNT, 40), survivors(5)}, 2},
    {0.0f, 0.0f, {enemies(BRAIN, 2), survivors(20)}, 2},
    // 11
    {0.0f, 0.0f, {enemies(GRUNT, 20), enemies(MINE, 5), survivors(5)}, 3},
    {0.0f, 0.0f, {enemies(GRUNT, 30), enemies(MINE, 10), survivors(5)}, 3},
    {-1.0f, 0.0f,
     {enemiesIn(GRUNT, 30, 0.5f, -0.9f, 0.7f, 1.8f), enemiesIn(MINE, 15, -0.2f, -0.9f, 0.4f, 1.8f),
      survivorsIn(5, 0.5f, -0.9f, 0.7f, 1.8f)},
     3},
    {0.0f, 0.0f, {enemies(GRUNT, 30), enemies(MINE, 15), survivors(5)}, 3},
    {0.0f, 0.0f, {enemies(GRUNT, 10), enemies(MINE, 40), survivors(5)}, 3},
    {0.0f, 0.0f, {enemies(GRUNT, 20), enemies(TANK, 2), survivors(5)}, 3},
    {0.0f, -0.8f,
     {enemyAt(TANK, -1.0f, 0.8f), enemyAt(TANK, 1.0f, 0.8f), enemyAt(TANK, -0.5f, 0.8f), enemyAt(TANK, 0.5f, 0.8f),
      enemyAt(TANK, 0.0f, 0.8f), survivorsAvoiding(5, 0.0f, 0.0f)},
     6},
    {1.0f, 0.0f,
     {enemyAt(TANK, -1.1f, 0.8f), enemyAt(TANK, -1.1f, -0.8f), enemyAt(TANK, -1.1f, 0.4f), enemyAt(TANK, -1.1f, -0.4f),
      enemiesIn(GRUNT, 20, -0.5f, -0.9f, 0.5f, 1.8f), survivorsAvoiding(5, 0.0f, 0.0f)},
     6},
    {0.0f, 0.0f,
     {enemyAt(TANK, -1.1f, 0.9f), enemyAt(TANK, 1.1f, 0.9f), enemyAt(TANK, 1.1f, -0.9f), enemyAt(TANK, -1.1f, -0.9f),
      survivors(5)},
     5},
    {0.0f, 0.0f, {enemies(TANK, 4), enemies(MINE, 20), survivors(5)}, 3},
    // 21
    {0.0f, 0.0f,
     {enemyAt(TANK, 1.1f, 0.8f), enemyAt(TANK, 1.1f, -0.8f), enemyAt(TANK, 1.1f, 0.4f), enemyAt(TANK, 1.1f, -0.4f),
      enemiesIn(MINE, 20, -0.8f, -0.9f, 0.4f, 1.8f), enemiesIn(BRAIN, 2, -0.8f, -0.9f, 0.4f, 1.8f),
      survivorsIn(5, -1.2f, -0.9f, 0.4f, 1.8f)},
     7},
    {0.0f, 0.0f, {enemies(BRAIN, 10), survivors(8)}, 2},
    {0.0f, 0.0f, {enemies(MINE, 10), enemies(BRAIN, 10), survivors(8)}, 3},
    {0.0f, 0.0f, {enemies(BRAIN, 20), survivors(30)}, 2},
    {0.0f, 0.0f, {enemies(BRAIN, 3), survivors(20)}, 2},
    {0.0f, 0.0f, {enemies(TANK, 4), enemies(BRAIN, 10), enemies(GRUNT, 10), survivors(5)}, 4},
    {0.0f, 0.0f, {enemies(PINKY, 2), enemies(GRUNT, 10), survivors(5)}, 3},
    {0.0f, 0.0f, {enemies(PINKY, 3), enemies(BRAIN, 30)}, 2},
    {0.0f, 0.0f, {enemies(PINKY, 2), enemies(TANK, 4), survivors(5)}, 3},
    {0.0f, 0.0f, {enemies(TANK, 8), survivors(5)}, 2},
    // 31
    {-1.0f, 0.0f,
     {enemyAt(TURRET, 0.5f, -0.4f), enemyAt(TURRET, 0.5f, 0.4f), enemiesAvoiding(GRUNT, 30, 0.0f, 0.0f),
      survivorsAvoiding(5, 0.0f, 0.0f)},
     4},
    {-1.0f, 0.0f, {enemyAt(TURRET, 0.0f, 0.8f), enemyAt(TURRET, 0.9f, 0.5f), enemies(PINKY, 4), survivors(5)}, 4},
    {0.0f, 0.0f,
     {enemyAt(TURRET, -0.1f, 0.7f), enemyAt(TURRET, 0.8f, -0.6f), enemyAt(TURRET, -0.6f, -0.8f), enemies(TANK, 4),
      enemies(GRUNT, 20), survivors(5)},
     6},
    {0.0f, 0.0f, {enemies(TURRET, 6), enemies(GRUNT, 20), enemies(MINE, 10), survivors(5)}, 4},
    {0.0f, 0.0f, {enemies(TURRET, 6), enemies(TANK, 4), enemies(MINE, 20), survivors(5)}, 4},
    {0.0f, 0.0f, {enemies(TURRET, 6), enemies(PINKY, 4), enemies(MINE, 20), survivors(5)}, 4},
    {0.0f, 0.0f, {enemies(DROPPER, 3), enemies(MINE, 20), survivors(5)}, 3},
    {0.0f, 0.0f, {enemies(DROPPER, 2), enemies(GRUNT, 40), survivors(5)}, 3},
    {0.0f, 0.0f, {enemies(DROPPER, 2), enemies(GRUNT, 40), enemies(BRAIN, 5), survivors(10)}, 4},
    {0.0f, 0.0f, {enemies(DROPPER, 1), enemies(BRAIN, 5), survivors(30)}, 3},
    // 41
    {0.0f, 0.0f, {enemies(DROPPER, 2), enemies(PINKY, 4), survivors(10)}, 3},
    {-1.0f, 0.0f,
     {enemyAt(TURRET, 0.6f, 0.9f), enemyAt(TURRET, 1.1f, 0.6f), enemyAt(TURRET, 0.75f, -0.2f),
      enemyAt(TURRET, 0.6f, -0.7f), enemies(DROPPER, 2), survivorsAvoiding(5, 0.0f, 0.0f)},
     6},
    {0.0f, 0.0f, {enemies(PINKY, 10), survivors(5)}, 2},
    {-1.0f, 0.0f, {enemies(PINKY, 10), enemies(BRAIN, 5), survivorsAvoiding(30, 0.0f, 0.0f)}, 3},
    {0.0f, 0.0f, {enemiesAvoiding(BRAIN, 40, -1.0f, 0.0f), survivors(40)}, 2},
    {0.0f, 0.0f, {enemies(DROPPER, 2), enemies(TANK, 5), survivors(10)}, 3},
    {0.0f, 0.0f, {enemies(DROPPER, 3), enemies(BRAIN, 10), survivors(40)}, 3},
    {0.0f, 0.0f, {enemies(GRUNT, 100), survivors(15)}, 2},
    {0.0f, 0.0f, {enemies(GRUNT, 50), enemies(TURRET, 5), survivors(15)}, 3},
    {0.0f, 0.0f, {enemies(GRUNT, 20), enemies(TURRET, 3), enemies(TANK, 3), enemies(PINKY, 3), survivors(15)}, 5},
};

// The share of the extent one draw step covers: 0.001 as a float, like
// every other number of the script.
const float DRAW_STEP = 0.001f;

// One coordinate of a candidate: ((r * extent) * step) + corner, worked out
// wider than a float and rounded to a float once, when it is stored. A draw
// of 999 across the arena then lands at x 1.2175602 and y 0.9481001; float
// steps in between would land one float short of those.
float candidateCoordinate(int r, float corner, float extent)
{
    double wide = (static_cast<double>(r) * extent) * static_cast<double>(DRAW_STEP) + corner;
    return static_cast<float>(wide);
}

// The candidate of draws (rx, ry) in the rectangle; rx and ry run 0 to 999,
// so the far edges are never reached.
Vec2 candidatePoint(int rx, int ry, float x0, float y0, float w, float h)
{
    Vec2 p;
    p.x = candidateCoordinate(rx, x0, w);
    p.y = candidateCoordinate(ry, y0, h);
    return p;
}

// True if some candidate of the rectangle lies at least minDistance from
// avoid. Distance from a point is largest at a corner of a rectangle, so
// the four extreme candidates decide it. A group asked for where no
// candidate can ever be accepted would otherwise draw forever.
bool anyCandidateFarEnough(Vec2 avoid, float minDistance, float x0, float y0, float w, float h)
{
    const int extremes[2] = {0, 999};
    for (int ry : extremes) {
        for (int rx : extremes) {
            if (!(candidatePoint(rx, ry, x0, y0, w, h).distanceTo(avoid) < minDistance))
                return true;
        }
    }
    return false;
}

// Draws candidates (y first, then x) until one lies at least minDistance
// from avoid.
Vec2 placeMember(Vec2 avoid, float minDistance, float x0, float y0, float w, float h)
{
    for (;;) {
        int ry = rand() % 1000;
        int rx = rand() % 1000;
        Vec2 p = candidatePoint(rx, ry, x0, y0, w, h);
        if (!(p.distanceTo(avoid) < minDistance))
            return p;
    }
}

} // namespace

WaveSpawner::WaveSpawner(World* world)
    : world(world)
{
}

void WaveSpawner::spawnEnemyGroup(int32_t type, int32_t count, Vec2 avoid, float x0, float y0, float w, float h)
{
    if (count <= 0 || !anyCandidateFarEnough(avoid, ENEMY_MIN_DISTANCE, x0, y0, w, h))
        return;
    for (int32_t i = 0; i < count; ++i) {
        Vec2 p = placeMember(avoid, ENEMY_MIN_DISTANCE, x0, y0, w, h);
        world->enemies->spawn(type, p, Vec2());
    }
}

void WaveSpawner::spawnPickupGroup(int32_t type, int32_t count, Vec2 avoid, float x0, float y0, float w, float h)
{
    if (count <= 0 || !anyCandidateFarEnough(avoid, SURVIVOR_MIN_DISTANCE, x0, y0, w, h))
        return;
    for (int32_t i = 0; i < count; ++i) {
        Vec2 p = placeMember(avoid, SURVIVOR_MIN_DISTANCE, x0, y0, w, h);
        world->pickups->spawn(type, p, Vec2());
    }
}

void WaveSpawner::spawnLevel(int32_t level)
{
    // Leftovers of the previous level go without any death effect; the
    // crafts themselves, their trails and the floating texts stay.
    world->particles->clear();
    world->squad->clearProjectiles();
    world->pickups->clearAll();
    world->enemies->clearAll();

    if (level < 1 || level > 50)
        return;

    const LevelScript& script = LEVELS[level - 1];
    Vec2 start = Vec2().set(script.startX, script.startY);
    if (world->squad->head != nullptr)
        world->squad->head->pos = start;

    for (int i = 0; i < script.stepCount; ++i) {
        const ScriptStep& step = script.steps[i];
        Vec2 point = Vec2().set(step.px, step.py);
        Vec2 avoid = step.avoidsStart ? start : point;
        switch (step.kind) {
        case STEP_ENEMY_GROUP:
            spawnEnemyGroup(step.type, step.count, avoid, step.x0, step.y0, step.w, step.h);
            break;
        case STEP_SINGLE_ENEMY:
            world->enemies->spawn(step.type, point, Vec2());
            break;
        case STEP_SURVIVOR_GROUP:
            spawnPickupGroup(step.type, step.count, avoid, step.x0, step.y0, step.w, step.h);
            break;
        }
    }
}

void WaveSpawner::spawnCurrentLevel()
{
    spawnLevel(level);
}
