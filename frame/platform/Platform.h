#pragma once

// The Linux corner of the game: message boxes, the paced buffer flip, the
// display mode fixed by each build, and the thin seams the tests use.

// The game's own main function, which the game supplies: it builds the
// game's objects and runs it. The program's entry hands control to it.
int gameMain(int argc, char** argv);

// Shows a message box with exactly this text (never read as a format). While a
// full-screen mode holds the keyboard and pointer, a box could not be answered,
// and once the program is leaving no box may open: the text goes to the
// terminal instead and the game goes on. A box that is up ends with the
// program, however the program ends.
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

// An Allegro packfile of Allegro's own kind, reading a private copy of these
// bytes from their start: Allegro reads a datafile only through such a
// packfile (it opens each object as a chunk of it), and makes one only over a
// file. The copy lies in an anonymous file in memory that has no name on any
// file system, so nothing else can open or change it; it goes when the
// packfile is closed. nullptr when it cannot be made.
struct PACKFILE;
PACKFILE* openMemoryPackfile(const unsigned char* bytes, unsigned long size);

// Called once Allegro is installed. In a sanitizer build it makes the leak
// check run at exit before Allegro unloads its driver modules, while the
// memory they hold can still be told apart; otherwise it does nothing.
void checkLeaksBeforeLibrariesUnload();

// Installs Allegro's system driver (install_allegro with SYSTEM_AUTODETECT,
// errno and atexit) and returns its result. Once it is in, SIGINT, SIGTERM
// and SIGHUP are only recorded, and the window's close button and a lost X
// server are watched; but each of these signals, and SIGQUIT, stays ignored
// where the program inherited it so (nohup, a shell's background job),
// although install_allegro puts a handler of its own over the ignore. A
// full-screen build records the desktop's video mode here, before the game
// switches it. A second ending signal, a crash signal, or a recorded signal
// that the game does not act on within a few seconds (a modal box, a long
// load) end the program without its shutdown: the desktop gets its mode
// back and the process ends by that signal (where Allegro's own crash handler
// could hang). Two ending signals end it by the first. A crash signal after
// the X server went away ends the program as a lost server does. A
// full-screen build gives the desktop the mode it had however it ends, the
// normal exit included (Allegro's own shutdown switches to the server's first
// mode).
int startAllegro();
// True once the program is on its way out: asked to end by a signal or the
// close button, crashed, or in its normal exit.
bool leavingBegun();
// Says on the terminal why no display could be opened.
void reportNoDisplay();
// Leaves through the normal exit, on the game thread, if a signal or the
// close button asked the program to end: exit code 0 for the close button;
// for a signal, the process ends by that signal once the exit handlers have
// shut Allegro down (restoring a full-screen mode). flipFrame and
// pauseWhileWaiting call it, and every loop of the game passes through one
// of them.
void leaveIfAsked();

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
// Exit code when the X server went away while the game ran.
const int EXIT_DISPLAY_LOST = 3;
