#pragma once

struct DATAFILE;
struct FONT;

// The resource datafile and the two textured fonts made from it; kept for the
// whole run. Null where loading or converting failed.
extern DATAFILE* g_resources;
extern FONT* g_hudFont;
extern FONT* g_menuFont;

// Starts Allegro, DUMB, input, AllegroGL and sound in this build's display
// mode, makes the fonts and sets the OpenGL state. Always returns 1.
int initGame();

// The OpenGL state every drawing routine assumes: the visible field spans
// x -1.25..1.25 and y -1..1 (y up), textures and blending on.
void setWorldGlState();
