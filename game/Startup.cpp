#include "game/Startup.h"

#include "frame/GlyphTable.h"
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>

#include <cstdlib>

DATAFILE* g_resources = nullptr;
FONT* g_hudFont = nullptr;
FONT* g_menuFont = nullptr;

static void exitDumb() { dumb_exit(); }

// Makes a textured font from a datafile object, if it is an Allegro font.
static FONT* convertFont(DATAFILE* resources, int index)
{
    FONT* made = nullptr;
    if (resources) {
        // The datafile's object list ends with a DAT_END entry; only look at
        // objects that exist and really are fonts.
        int objects = 0;
        while (resources[objects].type != DAT_END)
            ++objects;
        if (index < objects && resources[index].type == DAT_FONT)
            made = makeTextFont(static_cast<FONT*>(resources[index].dat), 600.0f);
    }
    if (!made)
        showMessage("Zero Font creation error!");
    return made;
}

void setWorldGlState()
{
    glLoadIdentity();
    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
    glScalef(0.8f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
}

int initGame()
{
    const DisplayMode& mode = buildDisplayMode();

    if (startAllegro() != 0) {
        // Allegro starts only with a display; without one, installing the
        // timer would crash.
        reportNoDisplay();
        std::exit(EXIT_NO_DISPLAY);
    }
    checkLeaksBeforeLibrariesUnload();
    atexit(exitDumb);
    dumb_register_stdfiles();

    if (install_timer() < 0)
        showMessage("Cannot install Timer");
    if (install_keyboard() < 0)
        showMessage("Cannot install Keyboard");
    if (install_allegro_gl() < 0)
        showMessage("Cannot install AllegGL");
    if (install_mouse() < 0)
        showMessage("Cannot install Mouse");

    allegro_gl_set(AGL_COLOR_DEPTH, mode.colourDepth);
    int driver = mode.fullscreen ? GFX_OPENGL_FULLSCREEN : GFX_OPENGL_WINDOWED;
    if (set_gfx_mode(driver, mode.width, mode.height, 0, 0) < 0) {
        // Without a display (or without AllegroGL, whose drivers these are)
        // there is nothing to draw with and the first flip would crash:
        // report it and end here.
        showMessage("Error setting OpenGL GFX mode");
        std::exit(EXIT_NO_DISPLAY);
    }
    // A full-screen window holds the keyboard and the pointer, so a box
    // shown from now on could not be answered.
    if (mode.fullscreen)
        setMessagesToTerminal(true);

    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) < 0)
        showMessage("Error initialising Sounds");

    g_resources = load_datafile("./resources/res.dat");
    if (!g_resources) {
        // Without the datafile there are no fonts: every text draws nothing,
        // as after a failed conversion, and the game runs on.
        showMessage("Error Loading Datafile: res.dat");
    } else {
        g_hudFont = convertFont(g_resources, 0);
        g_menuFont = convertFont(g_resources, 1);
    }

    setWorldGlState();
    return 1;
}
