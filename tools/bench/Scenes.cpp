/*
 * Builds a full set of game objects for benchmarking and drives a few fixed play scenes through
 * them. GameObjects points the world at its own members and gathers every sprite sheet the scenes
 * draw from. startScene seeds std::rand, empties particles, pickups and enemies, sets the
 * difficulty and starts the level. keepSceneGoing must then run before each step: it holds the
 * mouse button, resets lives and, in the dense scene, tops up enemies and explosions. Every random
 * draw made here comes from the sequence the scene's seed starts.
 */
#include "tools/bench/Scenes.h"

#include "arena/Enemy.h"
#include "arena/PlayerShip.h"
#include "game/Startup.h"

#include <allegro.h>

#include <cstdlib>

// g_hudFont is read here, so the start-up fonts must already exist when a GameObjects is built.
GameObjects::GameObjects()
    : floatingTexts(g_hudFont)
{
    fadeSheet.addImage("./Art/Black.bmp");
    background.loadCells64("./Art/Set1.bmp");
    // The world keeps raw pointers to sibling members, which is why copying GameObjects is
    // deleted.
    world.particles = &worldParticles;
    world.squad = &squad;
    world.enemies = &enemies;
    world.pickups = &pickups;
    frontEnd.menuFont = g_menuFont;
    gameOverSheet.addImage("./Art/GameOver.bmp");
    // game receives the addresses of twelve members, so the object must stay where it was built
    // for as long as game is used.
    game = {&fadeSheet,  &floatingTexts, &squad, &background, &worldParticles, &enemies,
            &collisions, &pickups,       &world, &spawner,    &frontEnd,       &gameOverSheet};
}

std::vector<SpriteSheet*> GameObjects::sheets()
{
    std::vector<SpriteSheet*> all = {&fadeSheet,
                                     &background,
                                     &squad.sheet,
                                     &worldParticles.sheet,
                                     &pickups.sheet,
                                     &enemies.miniCopterSheet,
                                     &enemies.bulletSheet,
                                     &enemies.gruntSheet,
                                     &enemies.tankSheet,
                                     &enemies.mineSheet,
                                     &enemies.pinkySheet,
                                     &enemies.zombieSheet,
                                     &enemies.brainSheet,
                                     &enemies.turretSheet,
                                     &enemies.mineDropperSheet,
                                     &frontEnd.titleSheet,
                                     &frontEnd.shipSheet,
                                     &frontEnd.blackSheet,
                                     &gameOverSheet};
    // The crafts form a linked list from squad.head, so the result grows with the crafts alive at
    // call time; call it after startScene to include the dense scene's six drones.
    for (PlayerShip* craft = squad.head; craft; craft = craft->next)
        all.push_back(&craft->projectiles.sheet);
    return all;
}

// Each entry's seed equals its level number; only the last sets dense.
const PlayScene PLAY_SCENES[3] = {
    {"level 1", 1u, DIFFICULTY_EASY, 1, false},
    {"level 46 hard", 46u, DIFFICULTY_HARD, 46, false},
    {"dense", 48u, DIFFICULTY_HARD, 48, true},
};

// rand() % 1000 gives 0..999, so the result lies in [low, low + 0.999 * (high - low)]; for -1..1 a
// draw of 500 gives -1 + 0.5 * 2 = 0.
static float randomBetween(float low, float high)
{
    return low + static_cast<float>(std::rand() % 1000) * 0.001f * (high - low);
}

void startScene(GameObjects& g, const PlayScene& scene)
{
    // Seeding comes first so that every draw after it, in this call and in later steps, follows
    // the same sequence for this scene.
    std::srand(scene.seed);
    g.worldParticles.clear();
    g.pickups.clearAll();
    g.enemies.clearAll();
    g.frontEnd.difficulty = scene.difficulty;
    g.game.start(scene.level);
    if (scene.dense) {
        // With i from 0 to 5 the drones sit at x = -0.3, -0.2, ... 0.2 on y = -0.2, the three
        // kinds repeating twice.
        const int kinds[3] = {CRAFT_ESCORT_DRONE, CRAFT_MISSILE_DRONE, CRAFT_SHOT_DRONE};
        g.game.ship()->weaponLevel = 4;
        for (int i = 0; i < 6; ++i)
            g.squad.addCraft(Vec2().set(-0.3f + 0.1f * static_cast<float>(i), -0.2f), kinds[i % 3]);
    }
}

void keepSceneGoing(GameObjects& g, const PlayScene& scene)
{
    // Set before every step so the button reads as held whatever the game does with it in between.
    mouse_b = 1;
    // Restoring lives each step keeps the game from reaching game over.
    g.game.ship()->lives = 3;
    if (!scene.dense)
        return;
    // Grunts and Zombies along the top and bottom edges, and explosions
    // anywhere until the particle system refuses more.
    while (g.enemies.count < 80) {
        // One coin flip picks the top or bottom edge and a second picks the enemy kind, each from
        // the seeded sequence.
        float y = std::rand() % 2 ? 0.8f : -0.8f;
        g.enemies.spawn(std::rand() % 2 ? ENEMY_GRUNT : ENEMY_ZOMBIE, Vec2().set(randomBetween(-1.0f, 1.0f), y),
                        Vec2());
    }
    // The test is <=, so the loop ends only once the count has passed SPAWN_LIMIT; each burst
    // lands at x in [-1, 1) and y in [-0.8, 0.8).
    while (g.worldParticles.count <= ParticleSystem::SPAWN_LIMIT)
        g.worldParticles.explode(10, randomBetween(-1.0f, 1.0f), randomBetween(-0.8f, 0.8f));
}
