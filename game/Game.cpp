/*
 * Runs one game from start to game over. start sets up the squad, the difficulty, the level and
 * its music. playLevels then repeats playFrame, which steps the world and then draws it, and calls
 * levelTransition whenever no live enemy remains. A transition may show the level-up screen, then
 * fades out, spawns the next level and fades in. deathCheck, run at the end of each step, moves
 * the ship into its dying and then its game-over state, which playLevels watches to stop.
 */
#include "game/Game.h"

#include "arena/Collisions.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/WaveSpawner.h"
#include "arena/World.h"
#include "frame/Music.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"
#include "frontend/FrontEnd.h"
#include "game/Scene.h"
#include "game/Startup.h"

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>

PlayerShip* Game::ship() const { return squad->head; }

static void drawFade(SpriteSheet* fadeSheet, float a)
{
    fadeSheet->drawSprite(0.0f, 0.0f, 0, 1, 3.0f, 3.0f, 0.0f, 0, a, a, a, a, 0);
}

void Game::fadeOut()
{
    // Nothing is redrawn here, so each quad goes over whatever the back buffer already holds.
    for (float a = 0.0f; a < 0.5f; a += 0.01f) {
        drawFade(fadeSheet, a);
        flipFrame();
        al_poll_duh(g_musicPlayer);
    }
}

void Game::fadeIn()
{
    // Each frame redraws the scene without stepping it, so the new level stands still under a
    // black quad whose alpha falls by 0.02 a frame.
    for (float a = 1.0f; a > 0.0f; a -= 0.02f) {
        drawScene(world, background, texts);
        drawFade(fadeSheet, a);
        flipFrame();
        al_poll_duh(g_musicPlayer);
        frontEnd->musicPlayer = g_musicPlayer;
    }
}

// The 0 to 100 setting becomes a gain: 50 gives 0.5.
float Game::musicVolume() const { return frontEnd->musicVolume * 0.01f; }

void Game::startMusicForLevel(int level)
{
    selectMusicForLevel(level, musicVolume());
    frontEnd->musicPlayer = g_musicPlayer;
}

void Game::start(int level)
{
    spawner->level = level;
    // Clearing first makes the new player ship the squad's first craft, where ship() looks for it.
    squad->clearAll();
    squad->addCraft(Vec2(), CRAFT_PLAYER_SHIP);
    // The menu's difficulty is copied in before the level is spawned.
    enemies->difficulty = frontEnd->difficulty;
    spawner->spawnCurrentLevel();
    startMusicForLevel(spawner->level);
    // The main menu has faded the music down, and a tune of the same band
    // plays on rather than starting again: every game plays its music at
    // the volume chosen now.
    al_duh_set_volume(g_musicPlayer, musicVolume());
}

void Game::levelTransition()
{
    int completed = spawner->level;
    // Levels 3, 6, 9 and so on end with the level-up screen, which runs before the fade out.
    if (completed % 3 == 0)
        frontEnd->levelUp(squad);
    fadeOut();
    // The level advances before the end test, so finishing level 50 leaves it at 51 and sets the
    // game-over state without spawning; playLevels then returns.
    spawner->level = completed + 1;
    if (completed + 1 >= 51) {
        ship()->state = SHIP_GAME_OVER;
        return;
    }
    spawner->spawnCurrentLevel();
    fadeIn();
    // The fade in still plays the old level's tune; the new level's music starts only after it.
    startMusicForLevel(completed + 1);
}

void Game::deathCheck()
{
    PlayerShip* p = ship();
    // The state test makes the sequence start only once, so later frames with no lives skip it.
    if (p->lives < 1 && p->state != SHIP_DYING) {
        p->state = SHIP_DYING;
        // A timer of exactly 40 fails the test below on this frame; the game ends only once the
        // timer has gone above 40.
        p->stateTimer = 40.0f;
        for (int i = 0; i < 4; ++i)
            particles->explode(100, p->pos.x, p->pos.y);
    }
    if (p->lives < 1 && p->stateTimer > 40.0f)
        p->state = SHIP_GAME_OVER;
}

void Game::playFrame()
{
    stepFrame();
    drawFrame();
}

void Game::stepFrame()
{
    al_poll_duh(g_musicPlayer);
    world->updateTargets();

    squad->updateAll(GAME_STEP);
    particles->update(GAME_STEP);
    enemies->updateAll(GAME_STEP);
    pickups->updateAll(GAME_STEP);
    texts->updateAll(GAME_STEP);

    // Collisions run after all updates, on this step's positions, and the death check follows them
    // so that a life lost here is seen in the same frame.
    collisions->shotsVsEnemies(enemies, squad);
    collisions->shipsVsPickups(squad, pickups);
    collisions->brainsVsPickups(enemies, pickups);
    collisions->shipsVsEnemies(squad, enemies);

    deathCheck();
}

void Game::drawFrame()
{
    drawScene(world, background, texts);
    printOutlined(g_hudFont, 1.0f, -0.9f, makecol(255, 255, 255), "Level : %i", spawner->level);
    flipFrame();
}

void Game::playLevels()
{
    for (;;) {
        playFrame();
        // Tested after the frame is drawn, so a transition fades out from that picture.
        if (world->countLiveEnemies() == 0)
            levelTransition();
        if (key[KEY_ESC] || ship()->state == SHIP_GAME_OVER)
            return;
    }
}

void Game::gameOverScreen()
{
    // The buffer is cleared first, so only the game-over picture shows.
    glClear(GL_COLOR_BUFFER_BIT);
    gameOverSheet->drawSprite(0.0f, 0.0f, 0, 1, 2.44f, 1.9f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    flipFrame();
    // A key already held (ESC that ended the game) passes straight through.
    while (!key[KEY_SPACE] && !key[KEY_ENTER] && !key[KEY_ESC] && !(mouse_b & 1)) {
        al_poll_duh(g_musicPlayer);
        pauseWhileWaiting();
    }
}
