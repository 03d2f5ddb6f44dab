#include "support/Display.h"

// GoogleTest comes before AllegroGL, whose X11 headers define None.
#include <gtest/gtest.h>

#include "frame/GlyphTable.h"
#include "frame/platform/Platform.h"
#include "game/Startup.h"

#include <allegro.h>
#include <alleggl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

static const int TEST_W = 640;
static const int TEST_H = 480;

void startTestDisplay()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Allegro starts as the game starts it, so a crash in a test ends the
    // program at once: Allegro's own crash handler shuts Allegro down inside
    // the handler, and waits for ever on a lock the crash left held (an
    // abort inside malloc).
    if (startAllegro() != 0) {
        // Without a display every test would crash at its first drawing.
        std::fflush(stdout);
        reportNoDisplay();
        const std::filesystem::path bin(DRAXELON_TEST_BIN_DIR);
        std::fprintf(stderr,
                     "%s needs an X display. tests/run-tests.sh starts a virtual one and runs the tests under it;"
                     " for this program's tests alone:\n    %s/tests/run-tests.sh %s -L '^%s$'\n",
                     program_invocation_short_name, DRAXELON_SOURCE_DIR, bin.parent_path().c_str(),
                     program_invocation_short_name);
        std::exit(EXIT_FAILURE);
    }
    install_timer();
    install_keyboard();
    ASSERT_EQ(install_allegro_gl(), 0);
    install_mouse();
    allegro_gl_set(AGL_COLOR_DEPTH, 32);
    ASSERT_EQ(set_gfx_mode(GFX_OPENGL_WINDOWED, TEST_W, TEST_H, 0, 0), 0) << allegro_error;
    setWorldGlState();
}

namespace {
DATAFILE* s_gameData = nullptr;
}

bool loadGameFonts()
{
    if (!s_gameData)
        s_gameData = load_datafile(DRAXELON_RUN_DIR "/resources/res.dat");
    if (!s_gameData)
        return false;
    if (!g_hudFont)
        g_hudFont = makeTextFont(static_cast<FONT*>(s_gameData[0].dat), 600.0f);
    if (!g_menuFont)
        g_menuFont = makeTextFont(static_cast<FONT*>(s_gameData[1].dat), 600.0f);
    return g_hudFont && g_menuFont;
}

void unloadGameFonts()
{
    destroyTextFont(g_hudFont);
    destroyTextFont(g_menuFont);
    g_hudFont = nullptr;
    g_menuFont = nullptr;
    if (s_gameData)
        unload_datafile(s_gameData);
    s_gameData = nullptr;
}

void worldToPixel(float wx, float wy, int* px, int* py)
{
    // The game scales x by 0.8: the window spans x -1.25..1.25 and y -1..1.
    *px = static_cast<int>((wx * 0.8f + 1.0f) * 0.5f * TEST_W);
    *py = static_cast<int>((1.0f - wy) * 0.5f * TEST_H);
}

Rgb readPixel(int px, int py)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(px, TEST_H - 1 - py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
}

Rgb readWorldPixel(float wx, float wy)
{
    int px, py;
    worldToPixel(wx, wy, &px, &py);
    return readPixel(px, py);
}

void clearBackBuffer(int r, int g, int b)
{
    // The game's own clear colour, as its GL set-up left it, comes back
    // afterwards: the game-over screen clears with it.
    GLfloat kept[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, kept);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(kept[0], kept[1], kept[2], kept[3]);
}

bool saveBackBuffer(const std::string& pngPath)
{
    std::vector<unsigned char> pixels(TEST_W * TEST_H * 3);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, TEST_W, TEST_H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::string ppmPath = pngPath + ".ppm";
    FILE* f = std::fopen(ppmPath.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", TEST_W, TEST_H);
    // OpenGL rows run bottom-up; the picture is written top-down.
    for (int row = TEST_H - 1; row >= 0; --row)
        std::fwrite(&pixels[row * TEST_W * 3], 1, TEST_W * 3, f);
    std::fclose(f);
    std::string command = "convert '" + ppmPath + "' '" + pngPath + "' && rm -f '" + ppmPath + "'";
    return std::system(command.c_str()) == 0;
}

BackBuffer::BackBuffer() : pixels_(TEST_W * TEST_H * 3)
{
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, TEST_W, TEST_H, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
}

Rgb BackBuffer::at(int px, int py) const
{
    px = px < 0 ? 0 : px >= TEST_W ? TEST_W - 1 : px;
    py = py < 0 ? 0 : py >= TEST_H ? TEST_H - 1 : py;
    const unsigned char* p = &pixels_[((TEST_H - 1 - py) * TEST_W + px) * 3];
    return Rgb{p[0], p[1], p[2]};
}

Rgb BackBuffer::atWorld(float wx, float wy) const
{
    int px, py;
    worldToPixel(wx, wy, &px, &py);
    return at(px, py);
}
