// The ways the desktop asks the program to end: SIGINT, SIGTERM, SIGHUP and
// SIGQUIT, the window's close button, and the X server going away; and the
// crash signals.
//
// A full-screen build leaves the desktop in its mode unless something gives
// the old mode back. The program owns an X connection of its own, opened at
// start-up with the desktop's mode recorded on it. The normal shutdown
// switches back to that mode once Allegro's exit handler is done (which goes
// to the first mode the server lists, not the desktop's); every other way out
// goes through the leaving thread. Signal handlers only post its semaphore, so
// the mode comes back without waiting on any lock the game's threads may hold.
//
// A message box is a child process (xmessage) that the game waits for. Every
// child dies with the game, however the game ends, and once the game is
// leaving no box opens.
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {

enum class SignalRole {
    // Asked to end: the program leaves through its normal exit on the game
    // thread, so Allegro shuts down there and a full-screen mode is restored.
    Ending,
    // Asked to end at once, as a crash ends it.
    Quit,
    // Allegro answers these by shutting itself down inside the handler, which
    // waits for ever when the signal lands while Mesa holds its lock. The
    // game's own handler only gets the mode back (full screen), then lets the
    // signal do what it would have done without Allegro.
    Crash,
};

struct HandledSignal {
    int signal;
    SignalRole role;
};

const HandledSignal HANDLED_SIGNALS[] = {
    {SIGINT, SignalRole::Ending},  {SIGTERM, SignalRole::Ending}, {SIGHUP, SignalRole::Ending},
    {SIGQUIT, SignalRole::Quit},   {SIGSEGV, SignalRole::Crash},  {SIGBUS, SignalRole::Crash},
    {SIGFPE, SignalRole::Crash},   {SIGILL, SignalRole::Crash},   {SIGABRT, SignalRole::Crash},
};

// What a user or another process sends to end the program. One the program
// inherited as ignored stays ignored, as in any Unix program: nohup ignores
// SIGHUP, and a shell starts its background jobs with SIGINT and SIGQUIT
// ignored. The game's handler takes the place of the default action only.
bool isRequestToEnd(SignalRole role) { return role != SignalRole::Crash; }

// How long the game thread has to reach its next flip or wait after an
// ending signal. A modal box or a long load can hold it longer; then the
// leaving thread ends the program without the shutdown.
const std::chrono::seconds ENDING_GRACE(3);
// How long a shutdown that began within the grace may still take.
const std::chrono::seconds SHUTDOWN_GRACE(10);
// How long a crashed thread waits for the desktop's mode to come back.
const int CRASH_WAIT_MS = 2000;
// How long the leaving thread lets a normal exit under way switch the mode
// (Allegro's shutdown, then the desktop's own) before it switches itself.
const int SHUTDOWN_SWITCH_WAIT_MS = 1000;
// How long a crash handler watches for the X server to hang up: a lost server
// closes the game's connections one after the other, and the game may crash
// on the first before the last is closed.
const int HANG_UP_WAIT_MS = 200;

// Written by signal handlers, read on any thread.
using SignalFlag = std::atomic<sig_atomic_t>;
static_assert(SignalFlag::is_always_lock_free, "signal handlers may only write lock-free flags");

// The first ending signal: the game leaves at its next flip or wait.
SignalFlag s_endingSignal{0};
// A signal that ends the program now, once the mode is back.
SignalFlag s_endNow{0};
// A crashed thread waits in its handler and ends the program itself.
SignalFlag s_crashWaits{0};
// The leaving thread has given the desktop its mode back.
SignalFlag s_tidiedUp{0};
// The normal exit has begun.
SignalFlag s_shutdownBegun{0};
// The normal exit is past Allegro's shutdown and its mode switch.
std::atomic<bool> s_allegroShutDown{false};
// The game's own dispositions are in (on the game thread only).
bool s_dispositionsInstalled = false;
std::atomic<bool> s_closeRequested{false};
sem_t s_wakeLeaving;
// The game's process id, as a box's process reads it before it runs.
pid_t s_gamePid = 0;

// The program's own X connection; once the game runs, it is used under the
// lock by the leaving thread, or by the normal exit after Allegro's, and the
// crash handler watches its socket.
Display* s_ownDisplay = nullptr;
std::mutex s_ownDisplayLock;
int s_ownDisplayFd = -1;
// The desktop's mode, from the list the server gave (which stays allocated).
XF86VidModeModeInfo* s_desktopMode = nullptr;
int s_desktopViewX = 0;
int s_desktopViewY = 0;

// Each signal's disposition before install_allegro put Allegro's handlers in.
struct sigaction s_beforeAllegro[NSIG];

// Ends the process by this signal's default action, as if no handler had
// been installed, so the parent sees what ended it.
void dieOf(int signal)
{
    std::signal(signal, SIG_DFL);
    kill(getpid(), signal);
}

[[noreturn]] void reportDisplayLost()
{
    static const char text[] = "The X display was lost: the game ends.\n";
    ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    (void)written;
    _exit(EXIT_DISPLAY_LOST);
}

// Xlib calls this when the connection to the X server breaks, from whichever
// thread noticed. Its own handler would call exit(), whose handlers then wait
// for ever on Allegro's sound shutdown: end at once instead.
int displayLost(Display*) { reportDisplayLost(); }

// True when the X server has closed the program's own connection.
bool displayHungUp()
{
    if (s_ownDisplayFd < 0)
        return false;
    pollfd watch = {s_ownDisplayFd, POLLRDHUP, 0};
    return poll(&watch, 1, HANG_UP_WAIT_MS) > 0 && (watch.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

bool sameMode(const XF86VidModeModeInfo& a, int dotClock, const XF86VidModeModeLine& b)
{
    return a.dotclock == static_cast<unsigned>(dotClock) && a.hdisplay == b.hdisplay && a.vdisplay == b.vdisplay &&
           a.htotal == b.htotal && a.vtotal == b.vtotal && a.hsyncstart == b.hsyncstart &&
           a.vsyncstart == b.vsyncstart && a.flags == b.flags;
}

// Records the mode the desktop has now, before the game switches it.
void recordDesktopMode(Display* x)
{
    int screen = DefaultScreen(x);
    int eventBase = 0, errorBase = 0;
    if (!XF86VidModeQueryExtension(x, &eventBase, &errorBase))
        return;
    int dotClock = 0;
    XF86VidModeModeLine current = {};
    int count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    if (!XF86VidModeGetModeLine(x, screen, &dotClock, &current) ||
        !XF86VidModeGetAllModeLines(x, screen, &count, &modes))
        return;
    if (current.privsize > 0)
        XFree(current.c_private);
    for (int i = 0; i < count && !s_desktopMode; ++i)
        if (sameMode(*modes[i], dotClock, current))
            s_desktopMode = modes[i];
    XF86VidModeGetViewPort(x, screen, &s_desktopViewX, &s_desktopViewY);
}

// Switches to the desktop's recorded mode, unless the screen has it already.
void restoreDesktopMode()
{
    if (!s_desktopMode)
        return;
    std::lock_guard<std::mutex> hold(s_ownDisplayLock);
    int screen = DefaultScreen(s_ownDisplay);
    int dotClock = 0;
    XF86VidModeModeLine current = {};
    if (XF86VidModeGetModeLine(s_ownDisplay, screen, &dotClock, &current)) {
        if (current.privsize > 0)
            XFree(current.c_private);
        if (sameMode(*s_desktopMode, dotClock, current))
            return;
    }
    XF86VidModeSwitchToMode(s_ownDisplay, screen, s_desktopMode);
    XF86VidModeSetViewPort(s_ownDisplay, screen, s_desktopViewX, s_desktopViewY);
    XSync(s_ownDisplay, False);
}

// Runs in every child process, a message box among them, before it runs its
// program: the kernel ends the child when the game's thread that started it
// ends, so no box stays on screen with no game behind it. A child started as
// the game began to leave, or after the game has gone, ends at once, and
// allegro_message writes its text to the terminal instead.
void dieWithTheGame()
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (leavingBegun() || getppid() != s_gamePid)
        _exit(EXIT_FAILURE);
}

// Gives the desktop its mode back and ends the program by this signal (its
// boxes go with it); a crashed thread waiting in its handler ends it instead.
[[noreturn]] void leaveNow(int signal)
{
    // Allegro's shutdown switches to the server's first mode: a switch of
    // this thread's before it would be undone.
    if (s_desktopMode && s_shutdownBegun) {
        for (int waited = 0; !s_allegroShutDown && waited < SHUTDOWN_SWITCH_WAIT_MS; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    restoreDesktopMode();
    s_tidiedUp = 1;
    if (!s_crashWaits)
        dieOf(signal);
    // Every other thread may block the signal; end without it then.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    _exit(128 + signal);
}

// False when the deadline passed first.
bool waitForWake(const timespec* deadline)
{
    for (;;) {
        int result = deadline ? sem_clockwait(&s_wakeLeaving, CLOCK_MONOTONIC, deadline) : sem_wait(&s_wakeLeaving);
        if (result == 0)
            return true;
        if (errno == ETIMEDOUT)
            return false;
    }
}

timespec monotonicIn(std::chrono::seconds from)
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    now.tv_sec += from.count();
    return now;
}

// The leaving thread: wakes on the first signal; ends the program at once for
// a crash or a second signal, or when the game has not begun its shutdown
// within the grace (nor finished a begun one within its own).
void leaveWhenAsked()
{
    waitForWake(nullptr);
    timespec deadline = monotonicIn(ENDING_GRACE);
    bool shutdownGraceGiven = false;
    for (;;) {
        if (int signal = s_endNow)
            leaveNow(signal);
        if (!waitForWake(&deadline)) {
            if (s_shutdownBegun && !shutdownGraceGiven) {
                shutdownGraceGiven = true;
                deadline = monotonicIn(SHUTDOWN_GRACE);
                continue;
            }
            leaveNow(s_endingSignal);
        }
    }
}

void askToEndNow(int signal)
{
    sig_atomic_t none = 0;
    s_endNow.compare_exchange_strong(none, signal);
    sem_post(&s_wakeLeaving);
}

void onEndingSignal(int signal)
{
    sig_atomic_t first = 0;
    if (s_endingSignal.compare_exchange_strong(first, signal))
        sem_post(&s_wakeLeaving);
    else
        // Asked again while leaving: end now, with the mode given back, by
        // the signal that first asked.
        askToEndNow(first);
}

void onCrashSignal(int signal, siginfo_t* info, void*)
{
    // A lost X server makes the GL crash while the display is being set up;
    // it ends the game as a lost server does at any other moment.
    if (displayHungUp())
        reportDisplayLost();
    // After a fault, or a signal this process raised itself (abort), this
    // thread must not go on: it stays here until the mode is back. Another
    // process's signal lets it go on, and the leaving thread ends the program.
    const bool raisedHere = info->si_code > 0 || info->si_pid == getpid();
    if (s_desktopMode) {
        if (raisedHere)
            s_crashWaits = 1;
        askToEndNow(signal);
        if (!raisedHere)
            return;
        const timespec step = {0, 5 * 1000 * 1000};
        for (int waited = 0; !s_tidiedUp && waited < CRASH_WAIT_MS; waited += 5)
            nanosleep(&step, nullptr);
    }
    // As if the game had no handler: a fault happens again on return; a
    // signal sent by a process or by the terminal (Ctrl+\ comes as
    // SI_KERNEL, as does a general protection fault) is raised again and
    // lands as this handler returns; either way it now ends the process.
    sigaction(signal, &s_beforeAllegro[signal], nullptr);
    if (info->si_code <= 0 || info->si_code == SI_KERNEL)
        raise(signal);
}

// Puts the game's handler in over Allegro's; but a request to end that was
// not left at its default action before Allegro started keeps what it had:
// in a program just started, an inherited ignore.
void installDisposition(const HandledSignal& handled, const struct sigaction& handler)
{
    const struct sigaction& before = s_beforeAllegro[handled.signal];
    const bool keepsBefore = isRequestToEnd(handled.role) && before.sa_handler != SIG_DFL;
    sigaction(handled.signal, keepsBefore ? &before : &handler, nullptr);
}

// Puts the game's dispositions in for every signal it handles.
void installDispositions()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const HandledSignal& handled : HANDLED_SIGNALS)
        if (handled.role == SignalRole::Ending)
            sigaddset(&ending, handled.signal);
    struct sigaction record = {};
    record.sa_handler = onEndingSignal;
    record.sa_mask = ending;
    record.sa_flags = SA_RESTART;
    struct sigaction crash = {};
    crash.sa_sigaction = onCrashSignal;
    crash.sa_mask = ending;
    crash.sa_flags = SA_SIGINFO | SA_RESTART;
    for (const HandledSignal& handled : HANDLED_SIGNALS)
        installDisposition(handled, handled.role == SignalRole::Ending ? record : crash);
    s_dispositionsInstalled = true;
}

// Registered before Allegro's own exit handler, so it runs after it (and
// after DUMB's): once everything is shut down, the desktop gets its own mode
// back, and the process ends by the signal it was asked to end by.
void afterAllegroShutdown()
{
    s_allegroShutDown = true;
    // Allegro's shutdown put back the dispositions it found when it started:
    // a signal now would end the program before the desktop has its mode
    // back, and by that signal rather than the one that asked first.
    if (s_dispositionsInstalled)
        installDispositions();
    restoreDesktopMode();
    if (int signal = s_endingSignal) {
        std::fflush(nullptr);
        dieOf(signal);
    }
}

void markShutdownBegun() { s_shutdownBegun = 1; }

void requestClose() { s_closeRequested = true; }

// Opens the program's own X connection; a full-screen build records the
// desktop's mode on it before the game switches the mode.
void openOwnDisplay()
{
    s_ownDisplay = XOpenDisplay(nullptr);
    if (!s_ownDisplay)
        return;
    if (buildDisplayMode().fullscreen)
        recordDesktopMode(s_ownDisplay);
    XSync(s_ownDisplay, False);
    s_ownDisplayFd = ConnectionNumber(s_ownDisplay);
}

} // namespace

int startAllegro()
{
    // Allegro installs its handlers inside install_allegro, over an
    // inherited ignore too; the requests to end wait until this program's
    // own handlers, or the ignores, replace them. Threads started meanwhile
    // keep them blocked, so they reach the others.
    sigset_t requests, previousMask;
    sigemptyset(&requests);
    for (const HandledSignal& handled : HANDLED_SIGNALS)
        if (isRequestToEnd(handled.role))
            sigaddset(&requests, handled.signal);
    pthread_sigmask(SIG_BLOCK, &requests, &previousMask);
    for (const HandledSignal& handled : HANDLED_SIGNALS)
        sigaction(handled.signal, nullptr, &s_beforeAllegro[handled.signal]);
    std::atexit(afterAllegroShutdown);
    // The server can go away while Allegro connects to it, too.
    XSetIOErrorHandler(displayLost);

    int result = install_allegro(SYSTEM_AUTODETECT, &errno, atexit);
    if (result == 0) {
        // Runs before Allegro's exit handler: from here on the program is
        // shutting down normally.
        std::atexit(markShutdownBegun);
        openOwnDisplay();
        s_gamePid = getpid();
        pthread_atfork(nullptr, nullptr, dieWithTheGame);

        // The leaving thread takes no signal at all; it is waiting before
        // any handler can post to it.
        sem_init(&s_wakeLeaving, 0, 0);
        sigset_t all, mask;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &mask);
        std::thread(leaveWhenAsked).detach();
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);

        installDispositions();
        set_close_button_callback(requestClose);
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

bool leavingBegun() { return s_endingSignal || s_endNow || s_closeRequested || s_shutdownBegun; }

void leaveIfAsked()
{
    if (int signal = s_endingSignal) {
        s_shutdownBegun = 1;
        std::exit(128 + signal);
    }
    if (s_closeRequested)
        std::exit(0);
}
