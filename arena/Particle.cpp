#include "arena/Particle.h"

#include "frame/SpriteSheet.h"

Particle::Particle() = default;

void Particle::update(float dt)
{
    // A delayed particle only counts its delay down.
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    vel += force / mass * dt;
    pos += vel * dt;
    ageAndClamp(dt);
}

void Particle::ageAndClamp(float dt)
{
    life -= dt * decay;

    colour.r += dt * colourRate.r;
    colour.g += dt * colourRate.g;
    colour.b += dt * colourRate.b;
    colour.a += dt * colourRate.a;
    angle += dt * spin;

    // The size step is per update, not per time unit.
    w += dw;
    h += dh;

    if (w < 0.0f)
        w = 0.0f;
    if (h < 0.0f)
        h = 0.0f;
    if (colour.r < 0.0f)
        colour.r = 0.0f;
    if (colour.g < 0.0f)
        colour.g = 0.0f;
    if (colour.b < 0.0f)
        colour.b = 0.0f;
    if (colour.a < 0.0f)
        colour.a = 0.0f;

    if (colour.r > 1.0f)
        colour.r = 1.0f;
    if (colour.g > 1.0f)
        colour.g = 1.0f;
    if (colour.b > 1.0f)
        colour.b = 1.0f;
    if (colour.a > 1.0f)
        colour.a = 1.0f;

    // One wrap step each way; exactly 0 and 360 stay.
    if (angle > 360.0f)
        angle -= 360.0f;
    if (angle < 0.0f)
        angle += 360.0f;

    // Black, transparent or sizeless particles are gone at once.
    if (colour.r == 0.0f && colour.g == 0.0f && colour.b == 0.0f)
        life = 0.0f;
    if (colour.a == 0.0f)
        life = 0.0f;
    if (w == 0.0f)
        life = 0.0f;
    if (h == 0.0f)
        life = 0.0f;
}

void Particle::draw()
{
    if (delay > 0.0f)
        return;
    sheet->drawSprite(pos.x, pos.y, frame, 1, w, h, angle, 0, colour.r, colour.g, colour.b, colour.a, 1);
}

void Particle::unlinkAndDelete()
{
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    delete this;
}
