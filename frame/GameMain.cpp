#include "frame/GameMain.h"

#include "frame/Music.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Startup.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <aldumb.h>

// The frame of the game so far: start-up, the long-lived services, and a
// frame loop that shows the floor and the level until ESC is pressed. The
// arena and the front end are built into it as they arrive.
int gameMain(int, char**)
{
    g_currentTrack = -1;
    initGame();

    SpriteSheet fadeSheet;
    fadeSheet.addImage("./Art/Black.bmp");
    SoundBank soundBank;
    FloatingTextList floatingTexts(g_hudFont);
    SpriteSheet background;
    background.loadCells64("./Art/Set1.bmp");

    int level = 1;
    selectMusicForLevel(level, 50 * 0.01f);
    while (!key[KEY_ESC]) {
        al_poll_duh(g_musicPlayer);
        floatingTexts.updateAll(0.2f);
        for (float x = -1.25f; x < 1.25f; x += 0.2f)
            for (float y = -1.0f; y < 1.0f; y += 0.15f)
                background.drawSprite(x, y, 0, 1, 0.2f, 0.15f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
        floatingTexts.drawAll();
        printOutlined(g_hudFont, 1.0f, -0.9f, makecol(255, 255, 255), "Level : %i", level);
        flipFrame();
    }
    return 0;
}
