/*
 * Owns every enemy in the arena. spawn builds one from a type id, wires it to the manager's sheet,
 * sounds, particles, texts and difficulty, and appends it. updateAll runs each enemy's update,
 * removes and kills those at or below zero health, and then turns queued SpawnRequests into
 * enemies. The update and onDeath calls queue new enemies into spawnQueue rather than adding them
 * to the list while it is walked. drawAll draws in list order, and clearAll frees everything.
 */
#include "arena/EnemyManager.h"

#include "arena/Brain.h"
#include "arena/EnemyBullets.h"
#include "arena/Grunt.h"
#include "arena/Mine.h"
#include "arena/MineDropper.h"
#include "arena/Pinky.h"
#include "arena/Tank.h"
#include "arena/TankWreck.h"
#include "arena/Turret.h"
#include "arena/Zombie.h"
#include "frame/LinkedList.h"

SpawnRequest::SpawnRequest() = default;

// Only joins the neighbours; the owning list fixes its own head, tail and count.
void SpawnRequest::unlinkAndDelete()
{
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    delete this;
}

SpawnRequestList::SpawnRequestList() = default;

SpawnRequestList::~SpawnRequestList()
{
    // Requests still pending when the list dies are freed here.
    clear();
}

void SpawnRequestList::add(int32_t type, Vec2 pos, Vec2 vel)
{
    SpawnRequest* request = new SpawnRequest();
    request->type = type;
    request->pos = pos;
    request->vel = vel;
    appendToList(head, tail, count, request);
}

void SpawnRequestList::clear()
{
    SpawnRequest* request = head;
    // The loop goes on with whatever removeFromList hands back and stops at null.
    while (request)
        request = removeFromList(head, tail, count, request);
}

EnemyManager::EnemyManager(ParticleSystem* particles, FloatingTextList* texts, SoundBank* sounds)
    : sounds(sounds), particles(particles), texts(texts)
{
    head = nullptr;
    tail = nullptr;
    count = 0;
    // The "./" paths resolve against the process's current working directory.
    miniCopterSheet.loadCells32("./Art/MiniCopter.bmp");
    bulletSheet.loadCells32("./Art/eBullets.bmp");
    gruntSheet.loadCells32("./Art/Grunt.bmp");
    tankSheet.loadCells32("./Art/Tank.bmp");
    mineSheet.loadCells32("./Art/Mine.bmp");
    pinkySheet.loadCells32("./Art/Pinky.bmp");
    zombieSheet.loadCells32("./Art/Zombie.bmp");
    brainSheet.loadCells32("./Art/Brain.bmp");
    turretSheet.loadCells32("./Art/Turret.bmp");
    mineDropperSheet.loadCells32("./Art/MineDropper.bmp");
}

EnemyManager::~EnemyManager()
{
    // The enemies would otherwise outlive the sheets they point to and leak.
    clearAll();
}

// Returns the enemy count after the append; an unknown id returns the count unchanged.
int32_t EnemyManager::spawn(int32_t type, Vec2 pos, Vec2 vel)
{
    Enemy* e = nullptr;
    SpriteSheet* sheet = nullptr;
    switch (type) {
    case ENEMY_MINICOPTER:
        e = new Enemy();
        // The MiniCopter's 110 health replaces the base value of 100.
        e->health = 110.0f;
        sheet = &miniCopterSheet;
        break;
    case ENEMY_GRUNT: e = new Grunt(); sheet = &gruntSheet; break;
    case ENEMY_TANK: e = new Tank(); sheet = &tankSheet; break;
    // The wreck reuses the tank's sheet, and all three bullet kinds share bulletSheet.
    case ENEMY_TANK_WRECK: e = new TankWreck(); sheet = &tankSheet; break;
    case ENEMY_MINE: e = new Mine(); sheet = &mineSheet; break;
    case ENEMY_PINKY: e = new Pinky(); sheet = &pinkySheet; break;
    case ENEMY_ZOMBIE: e = new Zombie(); sheet = &zombieSheet; break;
    case ENEMY_BRAIN: e = new Brain(); sheet = &brainSheet; break;
    case ENEMY_TURRET: e = new Turret(); sheet = &turretSheet; break;
    case ENEMY_MINE_DROPPER: e = new MineDropper(); sheet = &mineDropperSheet; break;
    case ENEMY_BULLET: e = new EnemyBullet(); sheet = &bulletSheet; break;
    case ENEMY_SHRAPNEL: e = new Shrapnel(); sheet = &bulletSheet; break;
    case ENEMY_HOMING_BULLET: e = new HomingBullet(); sheet = &bulletSheet; break;
    default:
        // An id outside the table makes nothing.
        return count;
    }
    e->sheet = sheet;

    // Copied at spawn, so a later change to difficulty only affects enemies spawned afterwards.
    e->difficulty = difficulty;
    e->sounds = sounds;
    e->particles = particles;
    e->type = type;
    e->pos = pos;
    e->vel = vel;
    e->prev = nullptr;
    e->next = nullptr;
    e->texts = texts;

    appendToList(head, tail, count, e);
    return count;
}

void EnemyManager::updateAll(float dt)
{
    Enemy* e = head;
    while (e) {
        e->update(dt, &spawnQueue);
        // The check comes after update, so an enemy brought to 0 by the collision pass runs its
        // update once more before it dies.
        if (e->health <= 0.0f) {
            // The death runs with the enemy already out of the manager's
            // head and tail, but still linked to its neighbours.
            Enemy* following = e->next;
            if (!e->prev)
                head = following;
            if (!e->next)
                tail = e->prev;
            // Runs before the unlink, so the death can still queue new enemies and read its own
            // fields.
            e->onDeath(&spawnQueue);
            e->unlinkAndDelete();
            // unlinkAndDelete does not touch the manager's count, so it is lowered here.
            --count;
            e = following;
        } else {
            e = e->next;
        }
    }

    // Enemies asked for during the walk join behind everyone, in the order asked.
    for (SpawnRequest* r = spawnQueue.head; r; r = r->next)
        spawn(r->type, r->pos, r->vel);
    // Queued requests with ids outside the spawn table are dropped without effect.
    spawnQueue.clear();
}

void EnemyManager::drawAll()
{
    for (Enemy* e = head; e; e = e->next)
        e->draw();
}

void EnemyManager::clearAll()
{
    // Used by the destructor to free every enemy before the sheets go.
    Enemy* e = head;
    while (e)
        e = removeFromList(head, tail, count, e);
}
