// The ways an unkind desktop ends the game: no display at all, signals at
// every moment from launch to play, the window's close button, a crash
// signal, and the X server going away.
#include "frame/platform/Platform.h"
#include "support/Desktop.h"
#include "support/Fixtures.h"
#include "support/Process.h"
#include "support/XServers.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string RUN_DIR = DRAXELON_RUN_DIR;
const std::string WINDOWED = "draxelon-1024x768-window";
const std::string FULL_SCREEN = "draxelon-640x480";
// Allegro's line when it shuts itself down inside a signal handler, where it
// can wait for ever.
const std::string ALLEGRO_SIGNAL_SHUTDOWN = "Shutting down Allegro due to signal";

std::string sharedDisplay()
{
    const char* d = std::getenv("DISPLAY");
    return d ? d : "";
}

// Waits until the window shows a picture whose pixel spread lies in
// [least, most): a flat colour has none, the arena's floor little, the
// title and the menus much.
bool waitForSpread(const std::string& display, const std::string& window, double least, double most,
                   double seconds, double* lastSpread)
{
    TempDir shots;
    std::string png = shots.file("shot.png");
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (screenshot(display, window, png)) {
            double spread = pictureSpread(png);
            *lastSpread = spread;
            if (spread >= least && spread < most)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Waits until a window of this title exists, shown or not: Allegro makes a
// hidden one while it starts, before the display opens.
bool waitForAnyWindow(const std::string& display, const std::string& title, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (!xdotool(display, "search --name '^" + title + "$'").empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Waits until a process that is not this one's child has ended (gone, or a
// zombie that nobody reaps); false if it still runs after the given seconds.
bool waitForStranger(int pid, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        size_t afterName = line.rfind(')');
        if (afterName != std::string::npos && line.compare(afterName, 3, ") Z") == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// "SIGTERM" for SIGTERM: a readable, stable name for traces and case names.
std::string signalName(int signal)
{
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal" + std::to_string(signal);
}

enum class Moment { Started, AllegroStarting, WindowShown, Title, MainMenu, Play };

const char* momentName(Moment m)
{
    switch (m) {
    case Moment::Started:
        return "just started";
    case Moment::AllegroStarting:
        return "Allegro starting";
    case Moment::WindowShown:
        return "window shown";
    case Moment::Title:
        return "title splash";
    case Moment::MainMenu:
        return "main menu";
    case Moment::Play:
        return "in play";
    }
    return "?";
}

// One build of the game started as a process, driven as a player would to
// the moment a test needs.
class GameRun {
public:
    // The game starts with the signals in ignoredSignals ignored, every
    // other one at its default action.
    GameRun(const std::string& build, const std::string& display,
            const std::map<std::string, std::string>& env = {}, const std::string& cwd = RUN_DIR,
            const std::vector<int>& ignoredSignals = {})
        : display_(display), build_(build),
          process_({RUN_DIR + "/" + build}, cwd, withDisplay(env, display), false, ignoredSignals)
    {
    }

    // True once the moment is reached, within generous deadlines.
    bool reach(Moment moment)
    {
        switch (moment) {
        case Moment::Started:
            return true;
        case Moment::AllegroStarting:
            return waitForAnyWindow(display_, build_, 60);
        case Moment::WindowShown:
            window_ = findWindow(display_, build_, 60);
            return !window_.empty();
        case Moment::Title:
            return reach(Moment::WindowShown) && waitForPicture(display_, window_, 60);
        case Moment::MainMenu:
            // SPACE leaves the title splash for the main menu.
            return reach(Moment::Title) && tapUntilSpread("space", 0.3, 1.0, 3, 5.0);
        case Moment::Play:
            // RETURN confirms "start game", start level 1 and difficulty easy
            // in turn, and does nothing in play: tap until the arena's floor
            // shows.
            return reach(Moment::MainMenu) && tapUntilSpread("Return", 0.02, 0.1, 20, 1.0);
        }
        return false;
    }

    ChildProcess& process() { return process_; }
    const std::string& window() const { return window_; }
    // What ended the process, for failure messages.
    std::string ending()
    {
        std::ostringstream text;
        if (process_.running())
            text << "still running";
        else if (process_.exited())
            text << "exit code " << process_.exitCode();
        else
            text << "signal " << process_.signal();
        text << "; last picture spread " << lastSpread_ << "\n" << process_.output();
        return text.str();
    }

private:
    // A key held while a loaded machine skips frames can go unseen: tap
    // again until the picture shows what the tap leads to.
    bool tapUntilSpread(const std::string& keyName, double least, double most, int taps, double secondsEach)
    {
        for (int tap = 0; tap < taps; ++tap) {
            tapKey(display_, window_, keyName);
            if (waitForSpread(display_, window_, least, most, secondsEach, &lastSpread_))
                return true;
        }
        return false;
    }

    static std::map<std::string, std::string> withDisplay(std::map<std::string, std::string> env,
                                                          const std::string& display)
    {
        env["DISPLAY"] = display;
        return env;
    }

    std::string display_;
    std::string build_;
    ChildProcess process_;
    std::string window_;
    double lastSpread_ = -1.0;
};

class LeavingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(sharedDisplay().empty()) << "the tests run under a virtual X server (tests/run-tests.sh)";
        ASSERT_TRUE(fs::exists(RUN_DIR + "/resources/res.dat")) << "the game data is generated into " << RUN_DIR;
    }
    MessageLog boxes;
};

TEST_F(LeavingTest, WithoutADisplayTheGameSaysWhyAndEndsWithTheNoDisplayCode)
{
    struct Case {
        std::string display;
        std::string line;
    } const cases[] = {{"", "Error opening the X display: DISPLAY is not set"},
                       {":4711", "Error opening the X display :4711"}};
    for (const Case& c : cases) {
        GameRun run(WINDOWED, c.display);
        ASSERT_TRUE(run.process().waitFor(30)) << "DISPLAY=" << c.display;
        EXPECT_TRUE(run.process().exited()) << run.ending();
        EXPECT_EQ(run.process().exitCode(), EXIT_NO_DISPLAY) << run.ending();
        EXPECT_NE(run.process().output().find(c.line + "\n"), std::string::npos) << run.ending();
    }
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(LeavingTest, EndingSignalsAtEveryMomentEndTheGameByThatSignal)
{
    struct Case {
        Moment moment;
        int signal;
    } const cases[] = {{Moment::Started, SIGTERM},     {Moment::AllegroStarting, SIGTERM},
                       {Moment::AllegroStarting, SIGINT}, {Moment::WindowShown, SIGTERM},
                       {Moment::Title, SIGTERM},       {Moment::MainMenu, SIGHUP},
                       {Moment::Play, SIGTERM},        {Moment::Play, SIGINT},
                       {Moment::Play, SIGHUP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(momentName(c.moment)) + ", " + signalName(c.signal));
        GameRun run(WINDOWED, sharedDisplay());
        ASSERT_TRUE(run.reach(c.moment)) << run.ending();
        kill(run.process().pid(), c.signal);
        ASSERT_TRUE(run.process().waitFor(20)) << run.ending();
        EXPECT_EQ(run.process().signal(), c.signal) << run.ending();
        EXPECT_EQ(run.process().output().find(ALLEGRO_SIGNAL_SHUTDOWN), std::string::npos) << run.ending();
    }
    EXPECT_TRUE(boxes.lines().empty());
}

// A working folder for a game that shows boxes, and a stand-in xmessage
// first on PATH that writes each box's process id on a line of its own when
// the box opens, then answers after the given seconds (or never, as a player
// who walked away).
class BoxesThatWait {
public:
    // The folders of the run folder to link into the working folder.
    BoxesThatWait(const std::vector<std::string>& dataFolders, const std::string& answerAfterSeconds)
        : pids_(dir_.file("boxes.pids"))
    {
        for (const std::string& folder : dataFolders)
            fs::create_directory_symlink(RUN_DIR + "/" + folder, dir_.file(folder));
        std::string stubs = dir_.makeDir("stubs");
        {
            std::ofstream stub(stubs + "/xmessage");
            stub << "#!/bin/sh\necho $$ >> '" << pids_ << "'\n";
            if (answerAfterSeconds.empty())
                stub << "exec sleep 600\n";
            else
                stub << "sleep " << answerAfterSeconds << "\nexit 101\n";
        }
        fs::permissions(stubs + "/xmessage", fs::perms::owner_all);
        path_ = stubs + ":" + std::getenv("PATH");
    }
    ~BoxesThatWait()
    {
        // A box left behind fails its test; it must not outlive it.
        for (int box : opened())
            kill(box, SIGKILL);
    }
    BoxesThatWait(const BoxesThatWait&) = delete;
    BoxesThatWait& operator=(const BoxesThatWait&) = delete;

    std::map<std::string, std::string> environment() const { return {{"PATH", path_}}; }
    const std::string& folder() const { return dir_.path(); }
    // The process ids of the boxes opened so far, in order.
    std::vector<int> opened() const
    {
        std::vector<int> pids;
        std::ifstream lines(pids_);
        for (int pid = 0; lines >> pid;)
            pids.push_back(pid);
        return pids;
    }
    // Waits until a box is open while the game runs.
    bool waitForABox(ChildProcess& game) const
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (opened().empty() && game.running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !opened().empty();
    }
    // The boxes still on screen a few seconds after the game ended.
    std::vector<int> leftBehind() const
    {
        std::vector<int> left;
        for (int box : opened())
            if (!waitForStranger(box, 5))
                left.push_back(box);
        return left;
    }

private:
    TempDir dir_;
    std::string pids_;
    std::string path_;
};

// Ends a game while its box waits for an answer that never comes: the
// datafile is missing, so it shows a box at start-up. Each way of ending
// ends the box too rather than leaving it on screen with no game behind it.
class LeavingWithABoxUp : public LeavingTest, public testing::WithParamInterface<int> {
};

TEST_P(LeavingWithABoxUp, TheBoxEndsWithTheGame)
{
    const int signal = GetParam();
    BoxesThatWait waiting({"Art", "sfx", "Music"}, "");
    GameRun run(WINDOWED, sharedDisplay(), waiting.environment(), waiting.folder());
    ASSERT_TRUE(waiting.waitForABox(run.process())) << "no box was shown\n" << run.ending();

    kill(run.process().pid(), signal);
    // An ending signal waits out the game's grace for the box first.
    ASSERT_TRUE(run.process().waitFor(20)) << run.ending();
    if (signal == SIGSEGV) {
        // The sanitizer build reports a SEGV and exits; the normal build dies
        // of the signal.
        EXPECT_FALSE(run.process().exited() && run.process().exitCode() == 0) << run.ending();
    } else {
        EXPECT_EQ(run.process().signal(), signal) << run.ending();
    }
    EXPECT_EQ(waiting.leftBehind(), std::vector<int>{}) << "boxes stayed after the game ended";
}

INSTANTIATE_TEST_SUITE_P(Signals, LeavingWithABoxUp, testing::Values(SIGTERM, SIGQUIT, SIGSEGV),
                         [](const testing::TestParamInfo<int>& info) { return signalName(info.param); });

TEST_F(LeavingTest, NoBoxOpensOnceTheGameIsAskedToEnd)
{
    // With no data at all start-up shows box after box; each is answered a
    // second after it opens. The one open when SIGTERM comes is the last.
    BoxesThatWait waiting({}, "1");
    GameRun run(WINDOWED, sharedDisplay(), waiting.environment(), waiting.folder());
    ASSERT_TRUE(waiting.waitForABox(run.process())) << "no box was shown\n" << run.ending();
    kill(run.process().pid(), SIGTERM);
    ASSERT_TRUE(run.process().waitFor(20)) << run.ending();
    EXPECT_EQ(run.process().signal(), SIGTERM) << run.ending();
    EXPECT_EQ(waiting.opened().size(), 1u) << "boxes opened after the signal";
    // What the later boxes would have said goes to the terminal instead.
    EXPECT_NE(run.process().output().find("Error Loading Bitmap!\n"), std::string::npos) << run.ending();
    EXPECT_EQ(waiting.leftBehind(), std::vector<int>{}) << "boxes stayed after the game ended";
}

TEST_F(LeavingTest, TheCloseButtonEndsTheGameWithCodeZeroFromEveryScreen)
{
    for (Moment moment : {Moment::Title, Moment::MainMenu, Moment::Play}) {
        SCOPED_TRACE(momentName(moment));
        GameRun run(WINDOWED, sharedDisplay());
        ASSERT_TRUE(run.reach(moment)) << run.ending();
        ASSERT_TRUE(sendCloseRequest(sharedDisplay(), run.window()));
        ASSERT_TRUE(run.process().waitFor(10)) << "the close request was ignored";
        EXPECT_TRUE(run.process().exited()) << run.ending();
        EXPECT_EQ(run.process().exitCode(), 0) << run.ending();
    }
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(LeavingTest, ACrashSignalEndsAWindowedGameAtOnceWithoutAllegrosShutdown)
{
    for (int crash : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(signalName(crash));
        GameRun run(WINDOWED, sharedDisplay());
        ASSERT_TRUE(run.reach(Moment::Play)) << run.ending();
        kill(run.process().pid(), crash);
        ASSERT_TRUE(run.process().waitFor(20)) << run.ending();
        // The sanitizer build reports a SEGV and exits; the normal build dies
        // of the signal.
        EXPECT_FALSE(run.process().exited() && run.process().exitCode() == 0) << run.ending();
        EXPECT_EQ(run.process().output().find(ALLEGRO_SIGNAL_SHUTDOWN), std::string::npos) << run.ending();
    }
}

TEST_F(LeavingTest, ALostXServerEndsTheGameWithALineSayingSo)
{
    // Before the fix the end hung in most tries during play: try it a few
    // times there.
    for (Moment moment : {Moment::Title, Moment::Play, Moment::Play, Moment::Play}) {
        SCOPED_TRACE(momentName(moment));
        PrivateXvfb server("1280x1024x24");
        ASSERT_FALSE(server.display().empty()) << server.output();
        GameRun run(WINDOWED, server.display());
        ASSERT_TRUE(run.reach(moment)) << run.ending();
        server.kill();
        ASSERT_TRUE(run.process().waitFor(10)) << "the game did not end when its display went away";
        EXPECT_TRUE(run.process().exited()) << run.ending();
        EXPECT_EQ(run.process().exitCode(), EXIT_DISPLAY_LOST) << run.ending();
        EXPECT_NE(run.process().output().find("The X display was lost: the game ends.\n"), std::string::npos)
            << run.ending();
    }
}

TEST_F(LeavingTest, AnXServerLostWhileTheGameStartsEndsItWithTheLostDisplayCode)
{
    // The display is set up between Allegro's hidden window and the game's
    // own: the server goes away at moments spread over that stretch, where
    // the GL used to crash. Each moment is what is tested, so it is a sleep.
    for (int round = 1; round <= 2; ++round) {
        for (int afterMs : {0, 10, 20, 30, 45, 60, 80}) {
            SCOPED_TRACE(std::to_string(afterMs) + " ms after Allegro's window, round " + std::to_string(round));
            PrivateXvfb server("1280x1024x24");
            ASSERT_FALSE(server.display().empty()) << server.output();
            WindowCreationWatch windows(server.display());
            GameRun run(WINDOWED, server.display());
            ASSERT_TRUE(windows.waitForWindows(1, 60)) << run.ending();
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            windows.close();
            server.kill();
            ASSERT_TRUE(run.process().waitFor(10)) << "the game did not end when its display went away";
            ASSERT_TRUE(run.process().exited()) << run.ending();
            // Exit 2 if the display went before the game had it.
            const int code = run.process().exitCode();
            EXPECT_TRUE(code == EXIT_DISPLAY_LOST || code == EXIT_NO_DISPLAY) << run.ending();
            if (code == EXIT_DISPLAY_LOST) {
                EXPECT_NE(run.process().output().find("The X display was lost: the game ends.\n"), std::string::npos)
                    << run.ending();
            }
        }
    }
}

// A way to end a full-screen game in play: these signals in turn, the later
// ones this many milliseconds after the one before.
struct FullScreenEnding {
    const char* name;
    std::vector<int> signals;
    int apartMs;
};

// Ends a full-screen game in play each of these ways, a few times over: each
// time the game must end within a few seconds, by the first signal sent,
// with the desktop back at its own mode.
void endFullScreenGames(const std::vector<FullScreenEnding>& endings, int tries)
{
    for (const FullScreenEnding& ending : endings) {
        // A server of each way's own: a mode left switched fails that way only.
        XorgDummy xorg;
        if (xorg.display().empty())
            GTEST_SKIP() << "no Xorg dummy server here (packages xserver-xorg-core, xserver-xorg-video-dummy)";
        const int desktopWidth = videoModeWidth(xorg.display());
        ASSERT_EQ(desktopWidth, 1280);
        for (int attempt = 1; attempt <= tries; ++attempt) {
            SCOPED_TRACE(std::string(ending.name) + ", attempt " + std::to_string(attempt));
            GameRun run(FULL_SCREEN, xorg.display());
            ASSERT_TRUE(run.reach(Moment::Play)) << run.ending();
            ASSERT_EQ(videoModeWidth(xorg.display()), 640);
            for (size_t i = 0; i < ending.signals.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(ending.apartMs));
                kill(run.process().pid(), ending.signals[i]);
            }
            ASSERT_TRUE(run.process().waitFor(15)) << run.ending();
            EXPECT_EQ(run.process().signal(), ending.signals[0]) << run.ending();
            EXPECT_EQ(run.process().output().find(ALLEGRO_SIGNAL_SHUTDOWN), std::string::npos) << run.ending();
            EXPECT_EQ(videoModeWidth(xorg.display()), desktopWidth);
        }
    }
}

TEST_F(LeavingTest, AFullScreenGameAskedToEndGivesTheDesktopItsModeBackEveryTime)
{
    // Closing a terminal sends SIGHUP twice, about 20 ms apart; a second
    // Ctrl+C can follow the first even sooner.
    endFullScreenGames({{"SIGINT", {SIGINT}, 0},
                        {"SIGTERM", {SIGTERM}, 0},
                        {"SIGHUP", {SIGHUP}, 0},
                        {"SIGHUP twice", {SIGHUP, SIGHUP}, 20},
                        {"SIGINT twice", {SIGINT, SIGINT}, 5}},
                       3);
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(LeavingTest, AFullScreenGameEndedByACrashSignalGivesTheDesktopItsModeBackEveryTime)
{
    endFullScreenGames({{"SIGSEGV", {SIGSEGV}, 0}, {"SIGQUIT", {SIGQUIT}, 0}}, 3);
}

// A way to end a full-screen game at its main menu: keys pressed in turn (the
// last held until the game ends), or signals this many milliseconds apart.
struct MenuEnding {
    const char* name;
    std::vector<std::string> keys;
    int exitCode;
    std::vector<int> signals;
    int apartMs;
};

TEST_F(LeavingTest, EveryEndingOfAFullScreenGameGivesTheDesktopTheModeItHad)
{
    // The server lists 1280x1024 first; the desktop runs at 1024x768, which
    // is what it must have again, whichever way the game ends.
    // Two signals can land at any moment of the game's shutdown: Allegro's
    // own, or what follows it.
    const MenuEnding endings[] = {{"ESC", {"Escape"}, 0, {}, 0},
                                  {"exit game", {"Up", "space"}, 1, {}, 0},
                                  {"SIGINT", {}, 0, {SIGINT}, 0},
                                  {"SIGTERM", {}, 0, {SIGTERM}, 0},
                                  {"SIGHUP", {}, 0, {SIGHUP}, 0},
                                  {"SIGINT then SIGTERM 5 ms apart", {}, 0, {SIGINT, SIGTERM}, 5},
                                  {"SIGINT then SIGTERM 16 ms apart", {}, 0, {SIGINT, SIGTERM}, 16},
                                  {"SIGINT then SIGTERM 34 ms apart", {}, 0, {SIGINT, SIGTERM}, 34},
                                  {"SIGQUIT", {}, 0, {SIGQUIT}, 0}};
    XorgDummy xorg;
    if (xorg.display().empty())
        GTEST_SKIP() << "no Xorg dummy server here (packages xserver-xorg-core, xserver-xorg-video-dummy)";
    ASSERT_EQ(videoModeWidth(xorg.display()), 1280) << "the server's first mode";
    for (const MenuEnding& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_TRUE(switchVideoMode(xorg.display(), 1024));
        GameRun run(FULL_SCREEN, xorg.display());
        ASSERT_TRUE(run.reach(Moment::MainMenu)) << run.ending();
        ASSERT_EQ(videoModeWidth(xorg.display()), 640);
        for (size_t i = 0; i < ending.keys.size(); ++i) {
            if (i + 1 < ending.keys.size())
                tapKey(xorg.display(), run.window(), ending.keys[i]);
            else
                holdUntilEnded(xorg.display(), run.window(), ending.keys[i], run.process(), 30);
        }
        for (size_t i = 0; i < ending.signals.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(ending.apartMs));
            kill(run.process().pid(), ending.signals[i]);
        }
        ASSERT_TRUE(run.process().waitFor(20)) << run.ending();
        if (ending.signals.empty()) {
            EXPECT_TRUE(run.process().exited()) << run.ending();
            EXPECT_EQ(run.process().exitCode(), ending.exitCode) << run.ending();
        } else {
            // Two signals end the game by the first.
            EXPECT_EQ(run.process().signal(), ending.signals[0]) << run.ending();
        }
        EXPECT_EQ(videoModeWidth(xorg.display()), 1024);
    }
    EXPECT_TRUE(boxes.lines().empty());
}

// How a shell or nohup can hand an ending signal on to the game it starts.
struct InheritedSignal {
    int signal;
    bool ignored;
};

const InheritedSignal INHERITED_SIGNALS[] = {{SIGHUP, true},  {SIGINT, true},  {SIGQUIT, true},  {SIGTERM, true},
                                             {SIGHUP, false}, {SIGINT, false}, {SIGQUIT, false}, {SIGTERM, false}};

// Sends the signal to a game of this build showing its title, the game
// started with the signal ignored or at its default action. Ignored, the
// signal leaves the game playing on (it goes on to the main menu), and a
// later one the game handles still ends it, by that signal; at its default
// action, the signal ends the game, which a shell shows as 128 plus the
// signal's number. A full-screen game gives the desktop its mode back.
void sendInheritedSignal(const std::string& build, const std::string& display, const InheritedSignal& row)
{
    const bool fullScreen = build == FULL_SCREEN;
    const int desktopWidth = fullScreen ? videoModeWidth(display) : 0;
    GameRun run(build, display, {}, RUN_DIR, row.ignored ? std::vector<int>{row.signal} : std::vector<int>{});
    ASSERT_TRUE(run.reach(Moment::Title)) << run.ending();
    if (fullScreen) {
        ASSERT_EQ(videoModeWidth(display), 640);
    }
    kill(run.process().pid(), row.signal);
    int ending = row.signal;
    if (row.ignored) {
        ASSERT_TRUE(run.reach(Moment::MainMenu)) << run.ending();
        // The later signal must be one the game handles: with SIGTERM
        // ignored, SIGINT at its default action.
        ending = row.signal == SIGTERM ? SIGINT : SIGTERM;
        kill(run.process().pid(), ending);
    }
    ASSERT_TRUE(run.process().waitFor(20)) << run.ending();
    EXPECT_EQ(run.process().signal(), ending) << run.ending();
    EXPECT_EQ(run.process().output().find(ALLEGRO_SIGNAL_SHUTDOWN), std::string::npos) << run.ending();
    if (fullScreen) {
        EXPECT_EQ(videoModeWidth(display), desktopWidth);
    }
}

TEST_F(LeavingTest, AnEndingSignalInheritedAsIgnoredStaysIgnoredInAWindowedGame)
{
    for (const InheritedSignal& row : INHERITED_SIGNALS) {
        SCOPED_TRACE(signalName(row.signal) + (row.ignored ? " ignored" : " at its default"));
        sendInheritedSignal(WINDOWED, sharedDisplay(), row);
    }
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(LeavingTest, AnEndingSignalInheritedAsIgnoredStaysIgnoredInAFullScreenGame)
{
    // One server serves every row: each row must find the desktop at its
    // own mode, so a row that left it switched stops the test there.
    XorgDummy xorg;
    if (xorg.display().empty()) {
        GTEST_SKIP() << "no Xorg dummy server here (packages xserver-xorg-core, xserver-xorg-video-dummy)";
    }
    for (const InheritedSignal& row : INHERITED_SIGNALS) {
        SCOPED_TRACE(signalName(row.signal) + (row.ignored ? " ignored" : " at its default"));
        ASSERT_EQ(videoModeWidth(xorg.display()), 1280) << "a row before left the mode switched";
        sendInheritedSignal(FULL_SCREEN, xorg.display(), row);
    }
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(LeavingTest, TheTerminalsQuitKeyEndsTheGameByItsSignal)
{
    // Ctrl+\ typed in the terminal the game was started from: the kernel
    // sends SIGQUIT, unlike kill, and the game must end by it all the same,
    // a full-screen one with the desktop's mode back.
    XorgDummy xorg;
    if (xorg.display().empty()) {
        GTEST_SKIP() << "no Xorg dummy server here (packages xserver-xorg-core, xserver-xorg-video-dummy)";
    }
    for (const std::string& build : {WINDOWED, FULL_SCREEN}) {
        SCOPED_TRACE(build);
        const bool fullScreen = build == FULL_SCREEN;
        const std::string display = fullScreen ? xorg.display() : sharedDisplay();
        ChildProcess game({RUN_DIR + "/" + build}, RUN_DIR, {{"DISPLAY", display}}, true);
        std::string window = findWindow(display, build, 60);
        ASSERT_FALSE(window.empty()) << game.output();
        ASSERT_TRUE(waitForPicture(display, window, 60)) << game.output();
        game.type("\x1c");
        ASSERT_TRUE(game.waitFor(15)) << "the game did not end";
        EXPECT_EQ(game.signal(), SIGQUIT) << game.output();
        if (fullScreen) {
            EXPECT_EQ(videoModeWidth(display), 1280);
        }
    }
}

} // namespace
