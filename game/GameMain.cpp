/*
 * Builds every game object as a local of gameMain once initGame has run, and wires the world and
 * the Game to them by pointer. It then shows the title once and loops through the menu, a game and
 * the game-over screen.
 */
#include "frame/platform/Platform.h"

#include "arena/Collisions.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/WaveSpawner.h"
#include "arena/World.h"
#include "frame/Music.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "game/Startup.h"

#include <allegro.h>

int gameMain(int, char**)
{
    g_currentTrack = -1;
    initGame();

    SpriteSheet fadeSheet;
    fadeSheet.addImage("./Art/Black.bmp");
    SoundBank soundBank;
    FloatingTextList floatingTexts(g_hudFont);
    PlayerSquad squad(&soundBank);
    SpriteSheet background;
    background.loadCells64("./Art/Set1.bmp");
    ParticleSystem worldParticles;
    EnemyManager enemies(&worldParticles, &floatingTexts, &soundBank);
    // Game::start overwrites this with the menu's difficulty before each game.
    enemies.difficulty = 0;
    Collisions collisions;
    PickupManager pickups(&worldParticles, &floatingTexts, &soundBank);
    World world;
    world.particles = &worldParticles;
    world.squad = &squad;
    world.enemies = &enemies;
    world.pickups = &pickups;
    WaveSpawner spawner(&world);
    FrontEnd frontEnd(&soundBank);
    // Set after initGame, which creates the font.
    frontEnd.menuFont = g_menuFont;

    frontEnd.showTitle();
    SpriteSheet gameOverSheet;
    gameOverSheet.addImage("./Art/GameOver.bmp");

    // The braces fill Game's fields in declaration order, so this list must follow any reordering
    // of those fields.
    Game game = {&fadeSheet, &floatingTexts, &squad,   &background, &worldParticles, &enemies,
                 &collisions, &pickups,      &world,   &spawner,    &frontEnd,       &gameOverSheet};
    for (;;) {
        game.start(frontEnd.mainMenu());
        game.playLevels();
        game.gameOverScreen();
        // Read once the game-over screen returns. Holding L ends the loop, and the locals are
        // destroyed on return; mainMenu ends the process through its other exits.
        if (key[KEY_L])
            break;
    }
    return 0;
}
