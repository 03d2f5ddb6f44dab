#include "game/Startup.h"

#include "frame/checked/CheckedDatafile.h"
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

// True when the font has a glyph of some width for every printable ASCII
// character, the characters the game prints: a font without them would
// draw its texts empty or in part.
static bool printsEveryCharacter(FONT* font)
{
    if (text_height(font) < 1)
        return false;
    for (int c = ' '; c <= '~'; ++c) {
        bool held = false;
        for (int range = 0; range < get_font_ranges(font) && !held; ++range)
            held = get_font_range_begin(font, range) <= c && c <= get_font_range_end(font, range);
        const char text[2] = {static_cast<char>(c), 0};
        if (!held || text_length(font, text) < 1)
            return false;
    }
    return true;
}

// Makes a textured font from one of the datafile's objects, if it is an
// Allegro font that prints the game's characters.
static FONT* convertFont(DATAFILE* resources, int objects, int index)
{
    FONT* made = nullptr;
    if (resources) {
        // The object list ends with a DAT_END entry after its objects; look
        // only at objects that exist and really are fonts.
        int present = 0;
        while (present < objects && resources[present].type != DAT_END)
            ++present;
        if (index < present && resources[index].type == DAT_FONT) {
            FONT* source = static_cast<FONT*>(resources[index].dat);
            if (printsEveryCharacter(source))
                made = makeTextFont(source, 600.0f);
        }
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

    // A damaged datafile is refused before Allegro's reader, which trusts
    // it, takes it in; it counts as a missing one.
    int objects = 0;
    g_resources = loadCheckedDatafile("./resources/res.dat", &objects);
    if (!g_resources) {
        // Without the datafile there are no fonts: every text draws nothing,
        // as after a failed conversion, and the game runs on.
        showMessage("Error Loading Datafile: res.dat");
    } else {
        g_hudFont = convertFont(g_resources, objects, 0);
        g_menuFont = convertFont(g_resources, objects, 1);
    }

    setWorldGlState();
    return 1;
}
