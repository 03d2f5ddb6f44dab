#include "frame/GameMain.h"

#include "arena/Collisions.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/WaveSpawner.h"
#include "arena/World.h"
#include "frame/Music.h"
#include "frame/Scene.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Startup.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"
#include "frontend/FrontEnd.h"

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>

// One displayed frame is one simulation step of this many time units.
static const float STEP = 0.2f;

// What a game needs of the objects gameMain owns.
struct Game {
    SpriteSheet* fadeSheet;
    FloatingTextList* texts;
    PlayerSquad* squad;
    SpriteSheet* background;
    ParticleSystem* particles;
    EnemyManager* enemies;
    Collisions* collisions;
    PickupManager* pickups;
    World* world;
    WaveSpawner* spawner;
    FrontEnd* frontEnd;
    SpriteSheet* gameOverSheet;

    // The player ship is always the first craft of the squad.
    PlayerShip* ship() const { return squad->head; }
};

static void drawFade(SpriteSheet* fadeSheet, float a)
{
    fadeSheet->drawSprite(0.0f, 0.0f, 0, 1, 3.0f, 3.0f, 0.0f, 0, a, a, a, a, 0);
}

// Darkens whatever the back buffer holds, step by step, over 51 frames.
static void fadeOut(Game& game)
{
    for (float a = 0.0f; a < 0.5f; a += 0.01f) {
        drawFade(game.fadeSheet, a);
        flipFrame();
        al_poll_duh(g_musicPlayer);
    }
}

// Shows the new level from black over 51 frames, without running it.
static void fadeIn(Game& game)
{
    for (float a = 1.0f; a > 0.0f; a -= 0.02f) {
        drawScene(game.world, game.background, game.texts);
        drawFade(game.fadeSheet, a);
        flipFrame();
        al_poll_duh(g_musicPlayer);
        game.frontEnd->musicPlayer = g_musicPlayer;
    }
}

static void startMusicForLevel(Game& game, int level)
{
    selectMusicForLevel(level, game.frontEnd->musicVolume * 0.01f);
    game.frontEnd->musicPlayer = g_musicPlayer;
}

// After level L: the level-up screen every third level, a fade out, then the
// next level faded in, or the end of the game after level 50.
static void levelTransition(Game& game)
{
    int completed = game.spawner->level;
    if (completed % 3 == 0)
        game.frontEnd->levelUp(game.squad);
    fadeOut(game);
    game.spawner->level = completed + 1;
    if (completed + 1 >= 51) {
        game.ship()->state = SHIP_GAME_OVER;
        return;
    }
    game.spawner->spawnCurrentLevel();
    fadeIn(game);
    startMusicForLevel(game, completed + 1);
}

// Losing lives is the collision passes' business; this starts the death
// sequence on the frame the last life goes and ends the game 40 time units
// later, when the ship's own update has reset its timer above 40.
static void deathCheck(Game& game)
{
    PlayerShip* ship = game.ship();
    if (ship->lives < 1 && ship->state != SHIP_DYING) {
        ship->state = SHIP_DYING;
        ship->stateTimer = 40.0f;
        for (int i = 0; i < 4; ++i)
            game.particles->explode(100, ship->pos.x, ship->pos.y);
    }
    if (ship->lives < 1 && ship->stateTimer > 40.0f)
        ship->state = SHIP_GAME_OVER;
}

static void playLevels(Game& game)
{
    for (;;) {
        al_poll_duh(g_musicPlayer);
        game.world->updateTargets();

        game.squad->updateAll(STEP);
        game.particles->update(STEP);
        game.enemies->updateAll(STEP);
        game.pickups->updateAll(STEP);
        game.texts->updateAll(STEP);

        game.collisions->shotsVsEnemies(game.enemies, game.squad);
        game.collisions->shipsVsPickups(game.squad, game.pickups);
        game.collisions->brainsVsPickups(game.enemies, game.pickups);
        game.collisions->shipsVsEnemies(game.squad, game.enemies);

        deathCheck(game);

        drawScene(game.world, game.background, game.texts);
        printOutlined(g_hudFont, 1.0f, -0.9f, makecol(255, 255, 255), "Level : %i", game.spawner->level);
        flipFrame();

        if (game.world->countLiveEnemies() == 0)
            levelTransition(game);

        if (key[KEY_ESC] || game.ship()->state == SHIP_GAME_OVER)
            return;
    }
}

static void gameOverScreen(Game& game)
{
    glClear(GL_COLOR_BUFFER_BIT);
    game.gameOverSheet->drawSprite(0.0f, 0.0f, 0, 1, 2.44f, 1.9f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    flipFrame();
    // A key already held (ESC that ended the game) passes straight through.
    while (!key[KEY_SPACE] && !key[KEY_ENTER] && !key[KEY_ESC] && !(mouse_b & 1)) {
        al_poll_duh(g_musicPlayer);
        pauseWhileWaiting();
    }
}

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
    frontEnd.menuFont = g_menuFont;

    frontEnd.showTitle();
    SpriteSheet gameOverSheet;
    gameOverSheet.addImage("./Art/GameOver.bmp");

    Game game = {&fadeSheet, &floatingTexts, &squad,       &background, &worldParticles, &enemies,
                 &collisions, &pickups,      &world,       &spawner,    &frontEnd,       &gameOverSheet};
    for (;;) {
        spawner.level = frontEnd.mainMenu();
        squad.clearAll();
        squad.addCraft(Vec2(), CRAFT_PLAYER_SHIP);
        enemies.difficulty = frontEnd.difficulty;
        spawner.spawnCurrentLevel();
        startMusicForLevel(game, spawner.level);

        playLevels(game);
        gameOverScreen(game);
        if (key[KEY_L])
            break;
    }
    return 0;
}
