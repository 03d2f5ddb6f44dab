#pragma once

// The Linux corner of the game: message boxes, the paced buffer flip, the
// display mode fixed by each build, and the thin seams the tests use.

// The game's own main function, which the game supplies: it builds the
// game's objects and runs it. The program's entry hands control to it.
int gameMain(int argc, char** argv);

// Shows a message box with exactly this text (never read as a format). While a
// full-screen mode holds the keyboard and pointer, a box could not be answered,
// so the text goes to the terminal instead and the game goes on.
void showMessage(const char* text);
// Formats into a 512-byte buffer first, then shows it as above.
void showMessagef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Set once a full-screen display is open.
void setMessagesToTerminal(bool toTerminal);

// Every flip of the game goes through here: it flips the OpenGL buffers, then
// holds the rate at no more than 60 frames per second, since there is often
// no vertical sync to do it.
void flipFrame();
// When the last flipFrame handed control back, in steady-clock nanoseconds:
// where a frame's own work begins, after the wait that paces it.
long long lastFrameResumedAt();

// A moment's sleep for loops that only wait for input, so that waiting does
// not keep a processor busy.
void pauseWhileWaiting();

// Relative mouse motion since the last call. The game reads Allegro's
// mickeys; a test may install a source of its own.
void readMouseMickeys(int* dx, int* dy);
using MickeySource = void (*)(int* dx, int* dy);
void setMickeySource(MickeySource source);

// Called once Allegro is installed. In a sanitizer build it makes the leak
// check run at exit before Allegro unloads its driver modules, while the
// memory they hold can still be told apart; otherwise it does nothing.
void checkLeaksBeforeLibrariesUnload();

// Allegro answers SIGINT and SIGTERM by shutting itself down inside the
// signal handler; when the signal lands while Mesa holds its lock (mid-draw)
// that shutdown waits for ever and the program hangs. A window needs no
// shutdown to leave the screen as it was, so windowed builds let these
// signals end the program at once. Full-screen builds keep Allegro's handler,
// which restores the display mode.
void endOnInterruptWhenWindowed(bool fullscreen);

// The display mode of this build, fixed when the program is built.
struct DisplayMode {
    int width;
    int height;
    bool fullscreen;
    int colourDepth;
};
const DisplayMode& buildDisplayMode();

// Exit code when no display could be opened.
const int EXIT_NO_DISPLAY = 2;
