#pragma once

#include <string>
#include <vector>

// Opens Allegro, the keyboard, the mouse and AllegroGL in a 640x480 window on
// the virtual X server (once per test program) and sets the game's OpenGL
// state: world x -1.25..1.25, y -1..1, textures and blending on.
void startTestDisplay();

// Loads the game's data file from the run folder and makes its two fonts as
// start-up makes them, into g_hudFont and g_menuFont; false if the data is
// missing. unloadGameFonts destroys them and the data again.
bool loadGameFonts();
void unloadGameFonts();

struct Rgb {
    int r, g, b;
};

// Screen pixel of a world point in the test window (x right, y down).
void worldToPixel(float wx, float wy, int* px, int* py);
// Reads one pixel of the back buffer; (px, py) counted from the top-left.
Rgb readPixel(int px, int py);
Rgb readWorldPixel(float wx, float wy);
// Fills the back buffer with one colour; the clear colour set before stays.
void clearBackBuffer(int r, int g, int b);
// Writes the back buffer to a PNG file (through ImageMagick); true on success.
bool saveBackBuffer(const std::string& pngPath);

// The whole back buffer, read once; pixels counted from the top-left.
class BackBuffer {
public:
    BackBuffer();
    Rgb at(int px, int py) const;
    Rgb atWorld(float wx, float wy) const;

private:
    std::vector<unsigned char> pixels_;
};
