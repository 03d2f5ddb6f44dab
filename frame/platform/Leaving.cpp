// The ways the desktop asks the program to end: SIGINT, SIGTERM and SIGHUP,
// the window's close button, and the X server going away; and the crash
// signals of windowed builds.
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace {

// Asked to end: the program leaves through its normal exit on the game
// thread, so Allegro shuts down there and a full-screen mode is restored.
const int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
// Allegro answers these by shutting itself down inside the handler, which
// waits for ever when the signal lands while Mesa holds its lock. A window
// needs no shutdown to leave the screen as it was, so windowed builds die of
// them at once; full-screen builds keep Allegro's handler, which restores
// the display mode.
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
const int CRASH_SIGNAL_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];

// How long the game thread has to reach its next flip or wait after an
// ending signal. A modal box or a long load can hold it longer; then the
// watchdog ends the program without the shutdown.
const std::chrono::seconds ENDING_GRACE(3);

volatile sig_atomic_t s_endingSignal = 0;
std::atomic<bool> s_closeRequested{false};
sem_t s_wakeWatchdog;

// Ends the process by this signal's default action, as if no handler had
// been installed, so the parent sees what ended it.
void dieOf(int signal)
{
    std::signal(signal, SIG_DFL);
    kill(getpid(), signal);
}

void recordEndingSignal(int signal)
{
    if (s_endingSignal) {
        // Asked again while leaving: end now. The signal is blocked while
        // its handler runs, so it lands as soon as the handler returns.
        dieOf(signal);
        return;
    }
    s_endingSignal = signal;
    sem_post(&s_wakeWatchdog);
}

// Registered before Allegro's own exit handler, so it runs after it (and
// after DUMB's): once everything is shut down, the process ends by the
// signal it was asked to end by.
void dieOfRecordedSignal()
{
    if (int signal = s_endingSignal) {
        std::fflush(nullptr);
        dieOf(signal);
    }
}

void watchForStuckEnding()
{
    while (sem_wait(&s_wakeWatchdog) != 0) {
    }
    std::this_thread::sleep_for(ENDING_GRACE);
    int signal = s_endingSignal;
    dieOf(signal);
    // Every other thread may block the signal; end without it then.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    _exit(128 + signal);
}

void requestClose() { s_closeRequested = true; }

// Xlib calls this when the connection to the X server breaks, from whichever
// thread noticed. Its own handler would call exit(), whose handlers then wait
// for ever on Allegro's sound shutdown: end at once instead.
int displayLost(Display*)
{
    static const char text[] = "The X display was lost: the game ends.\n";
    ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    (void)written;
    _exit(EXIT_DISPLAY_LOST);
}

void addEndingSignals(sigset_t* set)
{
    sigemptyset(set);
    for (int signal : ENDING_SIGNALS)
        sigaddset(set, signal);
}

} // namespace

int startAllegro()
{
    // Allegro installs its handlers inside install_allegro; the ending
    // signals wait until this program's own handlers replace them. Threads
    // started meanwhile keep them blocked, so they reach the others.
    sigset_t ending, previousMask;
    addEndingSignals(&ending);
    pthread_sigmask(SIG_BLOCK, &ending, &previousMask);
    struct sigaction beforeAllegro[CRASH_SIGNAL_COUNT];
    for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i)
        sigaction(CRASH_SIGNALS[i], nullptr, &beforeAllegro[i]);
    std::atexit(dieOfRecordedSignal);

    int result = install_allegro(SYSTEM_AUTODETECT, &errno, atexit);
    if (result == 0) {
        struct sigaction record = {};
        record.sa_handler = recordEndingSignal;
        record.sa_mask = ending;
        record.sa_flags = SA_RESTART;
        for (int signal : ENDING_SIGNALS)
            sigaction(signal, &record, nullptr);
        if (!buildDisplayMode().fullscreen) {
            for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i)
                sigaction(CRASH_SIGNALS[i], &beforeAllegro[i], nullptr);
        }
        XSetIOErrorHandler(displayLost);
        set_close_button_callback(requestClose);

        // The watchdog takes no signal at all.
        sem_init(&s_wakeWatchdog, 0, 0);
        sigset_t all, mask;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &mask);
        std::thread(watchForStuckEnding).detach();
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return result;
}

void reportNoDisplay()
{
    // Allegro did not start, so it can show no box: the terminal is all
    // there is.
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        std::fprintf(stderr, "Error opening the X display %s\n", display);
    else
        std::fprintf(stderr, "Error opening the X display: DISPLAY is not set\n");
    std::fflush(stderr);
}

void leaveIfAsked()
{
    if (int signal = s_endingSignal)
        std::exit(128 + signal);
    if (s_closeRequested)
        std::exit(0);
}
