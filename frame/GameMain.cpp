#include "frame/GameMain.h"

#include "arena/ParticleSystem.h"
#include "arena/PlayerSquad.h"
#include "frame/Music.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Startup.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <aldumb.h>

// The frame of the game so far: start-up, the long-lived objects, and a
// frame loop in which the player flies and fires over the floor until ESC
// is pressed. The enemies, the level script and the front end are built
// into it as they arrive.
int gameMain(int, char**)
{
    const float step = 0.2f;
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

    int level = 1;
    squad.clearAll();
    squad.addCraft(Vec2(), CRAFT_PLAYER_SHIP);
    selectMusicForLevel(level, 50 * 0.01f);
    while (!key[KEY_ESC]) {
        al_poll_duh(g_musicPlayer);
        squad.updateAll(step);
        worldParticles.update(step);
        floatingTexts.updateAll(step);

        for (float x = -1.25f; x < 1.25f; x += 0.2f)
            for (float y = -1.0f; y < 1.0f; y += 0.15f)
                background.drawSprite(x, y, 0, 1, 0.2f, 0.15f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
        worldParticles.draw();
        squad.drawAll();
        PlayerShip* ship = squad.head;
        printOutlined(g_hudFont, -1.2f, 0.95f, makecol(255, 255, 255), "Score : %i", ship->displayedScore);
        printOutlined(g_hudFont, -1.2f, 0.8f, makecol(255, 255, 255), "Lives : %i", ship->lives);
        floatingTexts.drawAll();
        printOutlined(g_hudFont, 1.0f, -0.9f, makecol(255, 255, 255), "Level : %i", level);
        flipFrame();
    }
    return 0;
}
