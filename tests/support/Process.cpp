#include "support/Process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& cwd,
                           const std::map<std::string, std::string>& env, bool onTerminal,
                           const std::vector<int>& ignoredSignals)
{
    char pattern[] = "/tmp/draxelon-child-XXXXXX";
    int fd = mkstemp(pattern);
    outputPath_ = pattern;
    pid_ = onTerminal ? forkpty(&terminal_, nullptr, nullptr, nullptr) : fork();
    if (pid_ == 0) {
        // An ignored signal and the signal mask survive exec: a test run
        // from a background job (SIGINT and SIGQUIT ignored) or under nohup
        // (SIGHUP) would hand those on to the program it tests.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal)
            sigaction(signal, &action, nullptr);
        action.sa_handler = SIG_IGN;
        for (int signal : ignoredSignals)
            sigaction(signal, &action, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        // In the sanitizer build the children still report memory errors and
        // undefined behaviour, but not leaks: the leak check stops every
        // thread at exit, and it sometimes crashes on the sound and GL
        // threads a whole game leaves running. The unit tests check every
        // object's lifetime for leaks.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        if (!onTerminal) {
            int devNull = open("/dev/null", O_RDONLY);
            dup2(devNull, STDIN_FILENO);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fd);
}

ChildProcess::~ChildProcess()
{
    if (running()) {
        kill(pid_, SIGKILL);
        waitFor(5.0);
    }
    if (terminal_ >= 0)
        close(terminal_);
    std::remove(outputPath_.c_str());
}

void ChildProcess::type(const std::string& text)
{
    if (terminal_ >= 0 && write(terminal_, text.data(), text.size()) < 0)
        std::perror("typing on the child's terminal");
}

void ChildProcess::reap(int status)
{
    ended_ = true;
    if (WIFEXITED(status)) {
        exited_ = true;
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        signal_ = WTERMSIG(status);
    }
}

bool ChildProcess::running()
{
    if (ended_ || pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_)
        reap(status);
    return !ended_;
}

bool ChildProcess::waitFor(double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void ChildProcess::terminate()
{
    if (running())
        kill(pid_, SIGTERM);
}

std::string ChildProcess::output() const
{
    std::ifstream in(outputPath_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string displayOfServer(ChildProcess& server, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (server.running() && std::chrono::steady_clock::now() < until) {
        // The server writes the number, once it takes connections, on a line
        // of its own among its warnings; a line still without its newline
        // may be cut short.
        std::istringstream lines(server.output());
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && !lines.eof())
                return ":" + line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

std::string runCommand(const std::string& command, int* exitCode)
{
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (exitCode)
            *exitCode = -1;
        return result;
    }
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.append(buffer, got);
    int status = pclose(pipe);
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string findWindow(const std::string& display, const std::string& title, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        std::string ids = runCommand("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title +
                                     "$' 2>/dev/null");
        std::istringstream lines(ids);
        std::string id;
        if (std::getline(lines, id) && !id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return "";
}

std::string xdotool(const std::string& display, const std::string& arguments)
{
    return runCommand("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
}

void tapKey(const std::string& display, const std::string& window, const std::string& keyName)
{
    xdotool(display, "mousemove --window " + window + " 100 100 keydown " + keyName + " sleep 0.5 keyup " + keyName);
}

bool screenshot(const std::string& display, const std::string& window, const std::string& pngPath)
{
    // Asked for a window that has gone, import says so and then waits for
    // ever: a program that ended meanwhile must fail a test, not hang it.
    int status = -1;
    runCommand("DISPLAY=" + display + " timeout 60 import -window " + window + " '" + pngPath + "' 2>/dev/null",
               &status);
    return status == 0;
}

double pictureSpread(const std::string& pngPath)
{
    return std::atof(runCommand("convert '" + pngPath + "' -format '%[fx:standard_deviation]' info:").c_str());
}

bool waitForPicture(const std::string& display, const std::string& window, double seconds)
{
    char pattern[] = "/tmp/draxelon-shot-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    std::string png = std::string(pattern) + ".png";
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool shown = false;
    do {
        shown = screenshot(display, window, png) && pictureSpread(png) > 0.02;
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (!shown && std::chrono::steady_clock::now() < until);
    std::remove(png.c_str());
    std::remove(pattern);
    return shown;
}

namespace {

// The xdotool words that press or release a key or a mouse button.
std::string pressWords(const std::string& keyName, bool down)
{
    if (keyName.rfind("button ", 0) == 0)
        return (down ? "mousedown " : "mouseup ") + keyName.substr(7);
    return (down ? "keydown " : "keyup ") + keyName;
}

} // namespace

bool holdUntilEnded(const std::string& display, const std::string& window, const std::string& keyName,
                    ChildProcess& process, double seconds)
{
    // Keys go to the window under the pointer; a button is pressed where the
    // pointer is, since moving it would be mouse motion.
    bool button = keyName.rfind("button ", 0) == 0;
    xdotool(display, (button ? "" : "mousemove --window " + window + " 100 100 ") + pressWords(keyName, true));
    bool ended = process.waitFor(seconds);
    xdotool(display, pressWords(keyName, false));
    return ended;
}

bool holdButtonUntilPictureChanges(const std::string& display, const std::string& window, int button, double seconds)
{
    char pattern[] = "/tmp/draxelon-shot-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    std::string before = std::string(pattern) + "-before.png";
    std::string now = std::string(pattern) + "-now.png";
    bool changed = false;
    if (screenshot(display, window, before)) {
        xdotool(display, "mousemove --window " + window + " 100 100 mousedown " + std::to_string(button));
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            // The number of pixels that differ by more than a trace.
            changed = screenshot(display, window, now) &&
                      std::atof(runCommand("compare -metric AE -fuzz 5% '" + before + "' '" + now +
                                           "' null: 2>&1").c_str()) > 1000;
            if (!changed)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (!changed && std::chrono::steady_clock::now() < until);
        xdotool(display, "mouseup " + std::to_string(button));
    }
    std::remove(before.c_str());
    std::remove(now.c_str());
    std::remove(pattern);
    return changed;
}

int exitCodeWithin(double seconds, const std::function<int()>& body)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0)
        _exit(body());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
