#include "arena/ParticleSystem.h"

#include "frame/LinkedList.h"

#include <allegro.h>

#include <cstdlib>

ParticleSystem::ParticleSystem()
{
    count = 0;
    sheet.loadCells32("./Art/Particles.bmp");
    head = nullptr;
    tail = nullptr;
}

ParticleSystem::~ParticleSystem()
{
    clear();
}

void ParticleSystem::spawn(ParticleParams params)
{
    // Above 200 the spawn is dropped, so a system holds at most 201.
    if (count > SPAWN_LIMIT)
        return;

    Particle* p = new Particle();
    p->takeParams(params);
    p->delay = params.delay;
    p->sheet = &sheet;
    p->prev = nullptr;
    p->next = nullptr;
    appendToList(head, tail, count, p);
}

void ParticleSystem::update(float dt)
{
    Particle* p = head;
    while (p) {
        p->update(dt);
        if (p->life <= 0.0f)
            p = removeFromList(head, tail, count, p);
        else
            p = p->next;
    }
}

void ParticleSystem::draw()
{
    for (Particle* p = head; p; p = p->next)
        p->draw();
}

void ParticleSystem::clear()
{
    Particle* p = head;
    while (p)
        p = removeFromList(head, tail, count, p);
}

// Direction of a burst particle from a whole number of degrees through
// Allegro's fixed-point table (256 angle units per turn, from the rounded
// factor 0.711111). The reach across is s, up and down half of it.
static Vec2 burstReach(int deg, float s)
{
    fixed theta = ftofix(deg * 0.711111);
    return Vec2().set(fixtof(fixsin(theta)) * s, fixtof(fixcos(theta)) * s / 2);
}

void ParticleSystem::explode(int32_t strength, float x, float y)
{
    float s = strength * 0.0014285714f;

    // Smoke: slow grey puffs that fade over 50 time units.
    for (int i = 0; i < 3; ++i) {
        float size = (rand() % 100) * 0.01f;
        int deg = rand() % 360;
        Vec2 vel = burstReach(deg, s) / 4.0f;
        spawn(ParticleParams{x, y, vel.x, vel.y, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f, 0.55f,
                             -0.005f, -0.005f, -0.005f, -0.02f, 50.0f, 1.0f, size, size,
                             -0.0005f, -0.0005f, 0, 1.0f, 0.0f, 0.0f, 0.0f});
    }
    // Sparks: faster and hotter, each waiting as long as it is big.
    for (int i = 0; i < 5; ++i) {
        float size = (rand() % 100) * 0.005f;
        int deg = rand() % 360;
        Vec2 vel = burstReach(deg, s) / 2.0f;
        spawn(ParticleParams{x, y, vel.x, vel.y, 0.0f, 0.0f, 0.9f, 0.9f, 0.8f, 0.55f,
                             -0.06f, -0.1f, -0.15f, -0.05f, 50.0f, 1.0f, size, size,
                             -0.0005f, -0.0005f, 0, 1.0f, 0.0f, 0.0f, size});
    }
}
