// Starts the game's libraries exactly as the game does, reports what it got,
// draws a few frames and ends: the start-up tests run it as a process.
#include "game/Startup.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <alleggl.h>
#include <cstdio>

int main()
{
    initGame();
    std::printf("started fonts %d %d screen %dx%d\n", g_hudFont != nullptr, g_menuFont != nullptr, SCREEN_W,
                SCREEN_H);
    std::fflush(stdout);
    for (int frame = 0; frame < 30; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        printOutlined(g_hudFont, -1.2f, 0.95f, makecol(255, 255, 255), "Score : %i", frame);
        flipFrame();
    }
    return 0;
}
