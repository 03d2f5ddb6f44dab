/*
 * Draws the arena picture. The floor comes first and covers the whole field, then the managers in
 * back-to-front order, then the player ship's score and lives, with the floating texts on top.
 */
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
    // 13 columns of 14 tiles, column by column from the bottom left.
    static float xs[256], ys[256];
    int count = 0;
    for (float x = -1.25f; x < 1.25f; x += 0.2f) {
        for (float y = -1.0f; y < 1.0f && count < 256; y += 0.15f) {
            xs[count] = x;
            ys[count] = y;
            ++count;
        }
    }
    background->drawTiles(xs, ys, count, 0, 0.2f, 0.15f);
}

void drawScene(World* world, SpriteSheet* background, FloatingTextList* texts)
{
    // Each later draw lands on top of the earlier ones.
    drawFloor(background);
    world->enemies->drawAll();
    world->particles->draw();
    world->pickups->drawAll();
    world->squad->drawAll();

    // The HUD shows the player ship, always the squad's first craft.
    PlayerShip* ship = world->squad->head;
    // With an empty squad the score and lives are left out.
    if (ship) {
        int white = makecol(255, 255, 255);
        printOutlined(g_hudFont, -1.2f, 0.95f, white, "Score : %i", ship->displayedScore);
        printOutlined(g_hudFont, -1.2f, 0.8f, white, "Lives : %i", ship->lives);
    }

    texts->drawAll();
}
