#include "game/Scene.h"

#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/World.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"
#include "game/Startup.h"

#include <allegro.h>

void drawFloor(SpriteSheet* background)
{
    for (float x = -1.25f; x < 1.25f; x += 0.2f) {
        for (float y = -1.0f; y < 1.0f; y += 0.15f)
            background->drawSprite(x, y, 0, 1, 0.2f, 0.15f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    }
}

void drawScene(World* world, SpriteSheet* background, FloatingTextList* texts)
{
    drawFloor(background);
    world->enemies->drawAll();
    world->particles->draw();
    world->pickups->drawAll();
    world->squad->drawAll();

    // The HUD shows the player ship, always the squad's first craft.
    PlayerShip* ship = world->squad->head;
    if (ship) {
        int white = makecol(255, 255, 255);
        printOutlined(g_hudFont, -1.2f, 0.95f, white, "Score : %i", ship->displayedScore);
        printOutlined(g_hudFont, -1.2f, 0.8f, white, "Lives : %i", ship->lives);
    }

    texts->drawAll();
}
