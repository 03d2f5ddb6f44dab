#include "arena/ProjectileManager.h"

#include "frame/LinkedList.h"

ProjectileManager::ProjectileManager()
{
    head = nullptr;
    tail = nullptr;
    count = 0;
    sheet.loadCells32("./Art/pBullets.bmp");
}

ProjectileManager::~ProjectileManager()
{
    clear();
}

void ProjectileManager::fire(ProjectileParams params)
{
    Shot* s;
    if (params.kind == ProjectileKind::Shot)
        s = new Shot();
    else if (params.kind == ProjectileKind::Missile)
        s = new Missile();
    else
        return;

    s->kind = static_cast<float>(static_cast<int32_t>(params.kind));
    s->takeParams(params);
    // -1 keeps the class default damage.
    if (params.damage != -1.0f)
        s->damage = params.damage;
    s->sheet = &sheet;
    s->trail = &trail;
    s->prev = nullptr;
    s->next = nullptr;
    appendToList(head, tail, count, s);
}

void ProjectileManager::update(float dt)
{
    Shot* s = head;
    while (s) {
        s->update(dt);
        // A projectile hit this frame has life 0 and is still drawn once;
        // it goes when the next update takes it below 0.
        if (s->life < 0.0f)
            s = removeFromList(head, tail, count, s);
        else
            s = s->next;
    }
    trail.update(dt);
}

void ProjectileManager::draw()
{
    // Trails lie under every projectile of this manager.
    trail.draw();
    for (Shot* s = head; s; s = s->next)
        s->draw();
}

void ProjectileManager::clear()
{
    Shot* s = head;
    while (s)
        s = removeFromList(head, tail, count, s);
}
