/*
 * Keeps the survivors in an owning doubly linked list through the shared list helpers. Each new
 * pickup is given the manager's sheet and the shared particle, text and sound services.
 */
#include "arena/PickupManager.h"

#include "frame/LinkedList.h"

PickupManager::PickupManager(ParticleSystem* particles, FloatingTextList* texts, SoundBank* sounds)
    : head(nullptr), tail(nullptr), count(0), sounds(sounds), particles(particles), texts(texts)
{
    sheet.loadCells32("./Art/Pickups.bmp");
}

PickupManager::~PickupManager()
{
    clearAll();
}

int32_t PickupManager::spawn(int32_t type, Vec2 pos, Vec2 dir)
{
    // Any type other than a survivor leaves the list as it is and returns the unchanged count.
    if (type != PICKUP_SURVIVOR)
        return count;

    Pickup* p = new Survivor();
    p->sheet = &sheet;
    p->particles = particles;
    p->texts = texts;
    p->sounds = sounds;
    p->type = type;
    p->pos = pos;
    p->dir = dir;
    // A Survivor's update only drains life once it has been collected.
    p->life = 10.0f;
    p->prev = nullptr;
    p->next = nullptr;
    appendToList(head, tail, count, p);
    return count;
}

void PickupManager::updateAll(float dt)
{
    Pickup* p = head;
    while (p) {
        p->update(dt);
        if (p->life <= 0.0f) {
            // The burst runs before removal, so it still reads the pickup's position.
            p->burst();
            // The walk continues from the pointer that removeFromList returns.
            p = removeFromList(head, tail, count, p);
        } else {
            p = p->next;
        }
    }
}

void PickupManager::drawAll()
{
    for (Pickup* p = head; p; p = p->next)
        p->draw();
}

void PickupManager::clearAll()
{
    Pickup* p = head;
    while (p)
        p = removeFromList(head, tail, count, p);
}
