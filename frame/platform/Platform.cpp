/*
 * Sends messages either to an Allegro box or, when set to the terminal or once leaving has begun,
 * to standard output. It also paces every buffer flip on the steady clock. Through flipFrame and
 * pauseWhileWaiting it gives the game's loops the points where a request to end is acted on. Mouse
 * motion comes through a function pointer that never holds null and falls back to Allegro's
 * mickeys.
 */
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <alleggl.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

static bool s_messagesToTerminal = false;

void setMessagesToTerminal(bool toTerminal) { s_messagesToTerminal = toTerminal; }

void showMessage(const char* text)
{
    if (s_messagesToTerminal || leavingBegun()) {
        std::printf("%s\n", text);
        std::fflush(stdout);
        return;
    }
    allegro_message("%s", text);
}

void showMessagef(const char* format, ...)
{
    // Longer text is cut by vsnprintf to 511 characters and a terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    showMessage(text);
}

static long long s_resumedAt = 0;

long long lastFrameResumedAt() { return s_resumedAt; }

void flipFrame()
{
    using Clock = std::chrono::steady_clock;
    // 1000000 / 60 is 16666 microseconds in integer division, so the pace is about 60.002 frames
    // per second.
    static const Clock::duration frameTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(1000000 / 60));
    static Clock::time_point nextFrame = Clock::now();

    // Checked before the flip, so a request to end leaves without showing another frame.
    leaveIfAsked();
    allegro_gl_flip();

    Clock::time_point now = Clock::now();
    if (now < nextFrame) {
        std::this_thread::sleep_until(nextFrame);
        nextFrame += frameTime;
    } else {
        // Running late (a slow frame, a modal box, a loading pause): start the
        // rhythm again from now rather than rushing to catch up.
        nextFrame = now + frameTime;
    }
    s_resumedAt = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void pauseWhileWaiting()
{
    leaveIfAsked();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

static void allegroMickeys(int* dx, int* dy) { get_mouse_mickeys(dx, dy); }

static MickeySource s_mickeySource = allegroMickeys;

void readMouseMickeys(int* dx, int* dy) { s_mickeySource(dx, dy); }

// A null source puts Allegro's mickeys back.
void setMickeySource(MickeySource source) { s_mickeySource = source ? source : allegroMickeys; }

void checkLeaksBeforeLibrariesUnload()
{
#if defined(__SANITIZE_ADDRESS__)
    // Exit handlers run in reverse order, so this one runs before Allegro's.
    std::atexit([] { __lsan_do_leak_check(); });
#endif
}
