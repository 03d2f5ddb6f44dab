#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// A program started as a child process, its output captured to a file.
class ChildProcess {
public:
    // Starts argv[0] (a path) in the folder cwd, with these environment
    // variables set or replaced on top of the test's own environment. Its
    // input is empty, or with onTerminal a terminal of its own that typed
    // text reaches, as if a player had started it from a terminal. It starts
    // with every signal at its default action and none blocked, whoever
    // started the test, but for the signals in ignoredSignals, which it
    // inherits as ignored, as from nohup or a shell's background job.
    ChildProcess(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::map<std::string, std::string>& env = {}, bool onTerminal = false,
                 const std::vector<int>& ignoredSignals = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to the given seconds; true when the process has ended.
    bool waitFor(double seconds);
    bool running();
    void terminate();
    int pid() const { return pid_; }
    bool exited() const { return exited_; }
    int exitCode() const { return exitCode_; }
    // The signal that ended the process, or 0.
    int signal() const { return signal_; }
    std::string output() const;
    // Types the text on the process's terminal (onTerminal only).
    void type(const std::string& text);

private:
    int pid_ = -1;
    int terminal_ = -1;
    bool ended_ = false;
    bool exited_ = false;
    int exitCode_ = -1;
    int signal_ = 0;
    std::string outputPath_;
    void reap(int status);
};

// The display (":N") of an X server started with "-displayfd 1", read from
// its output within the given seconds; "" if it ended or never said.
std::string displayOfServer(ChildProcess& server, double seconds);

// Runs a shell command line; returns its standard output.
std::string runCommand(const std::string& command, int* exitCode = nullptr);

// The X window of a visible window whose title is exactly title, found with
// xdotool within the given seconds on the given display; "" if none.
std::string findWindow(const std::string& display, const std::string& title, double seconds);

// Runs xdotool with these arguments on the given display; returns its output.
std::string xdotool(const std::string& display, const std::string& arguments);
// Moves the pointer into the window (keys go to the window under it), then
// holds the key for half a second, so that a polled frame sees it even on a
// loaded machine. The menus act once per press, however long it is held.
void tapKey(const std::string& display, const std::string& window, const std::string& keyName);
// Presses the key in the window ("button N" for a mouse button, where the
// pointer is) and holds it
// until the process has ended or the seconds have passed, then lets it go:
// a short tap can slip between two looks of a loaded program. True if the
// process ended.
bool holdUntilEnded(const std::string& display, const std::string& window, const std::string& keyName,
                    ChildProcess& process, double seconds);
// Holds mouse button `button` in the window until the window's picture
// differs from the one it shows now, then lets it go; true if it changed
// within the given seconds.
bool holdButtonUntilPictureChanges(const std::string& display, const std::string& window, int button, double seconds);
// Saves a picture of the window; true on success.
bool screenshot(const std::string& display, const std::string& window, const std::string& pngPath);
// The standard deviation of a picture's pixel values, 0 for a flat picture.
double pictureSpread(const std::string& pngPath);
// Waits until the window shows a picture rather than a flat colour (the
// program has finished loading and drawn its first screen); true if it did
// within the given seconds.
bool waitForPicture(const std::string& display, const std::string& window, double seconds);

// Runs the body in a forked child and gives its exit code, 128 + the signal
// that ended it, or -1 when it has not ended within the seconds (it is then
// killed). The child is a copy of the calling thread only: the body must
// not need the display or the sound system.
int exitCodeWithin(double seconds, const std::function<int()>& body);
