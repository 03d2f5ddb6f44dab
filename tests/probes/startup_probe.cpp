// Starts the game's libraries exactly as the game does, reports what it got,
// draws a few frames and ends: the start-up tests run it as a process.
#include "frame/Text.h"
#include "frame/platform/Platform.h"
#include "game/Startup.h"

#include <allegro.h>
#include <alleggl.h>
#include <cstdio>
#include <vector>

// The size in screen pixels of a line printed in one of the fonts, so that a
// test can tell the two fonts apart; 0x0 for no font.
static void measureText(FONT* font, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (!font)
        return;
    glClear(GL_COLOR_BUFFER_BIT);
    printPlain(font, -1.2f, 0.9f, makecol(255, 255, 255), "MMMM");
    std::vector<unsigned char> rgb(static_cast<size_t>(SCREEN_W) * SCREEN_H * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, SCREEN_W, SCREEN_H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int left = SCREEN_W, right = -1, bottom = SCREEN_H, top = -1;
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            if (rgb[(static_cast<size_t>(y) * SCREEN_W + x) * 3] > 128) {
                left = x < left ? x : left;
                right = x > right ? x : right;
                bottom = y < bottom ? y : bottom;
                top = y > top ? y : top;
            }
    if (right >= 0) {
        *width = right - left + 1;
        *height = top - bottom + 1;
    }
}

int main()
{
    initGame();
    std::printf("started fonts %d %d screen %dx%d\n", g_hudFont != nullptr, g_menuFont != nullptr, SCREEN_W,
                SCREEN_H);
    int hudW, hudH, menuW, menuH;
    measureText(g_hudFont, &hudW, &hudH);
    measureText(g_menuFont, &menuW, &menuH);
    std::printf("text sizes hud %dx%d menu %dx%d\n", hudW, hudH, menuW, menuH);
    std::fflush(stdout);
    for (int frame = 0; frame < 30; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        printOutlined(g_hudFont, -1.2f, 0.95f, makecol(255, 255, 255), "Score : %i", frame);
        flipFrame();
    }
    return 0;
}
