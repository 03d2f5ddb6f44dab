#include "support/Desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

#include <chrono>
#include <cstdlib>
#include <poll.h>

bool sendCloseRequest(const std::string& display, const std::string& window)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    Window target = std::strtoul(window.c_str(), nullptr, 0);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(x, target, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
    return sent != 0;
}

int videoModeWidth(const std::string& display)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return 0;
    int width = 0;
    int dotClock = 0;
    XF86VidModeModeLine line = {};
    if (XF86VidModeGetModeLine(x, DefaultScreen(x), &dotClock, &line)) {
        width = line.hdisplay;
        if (line.privsize > 0)
            XFree(line.c_private);
    }
    XCloseDisplay(x);
    return width;
}

bool switchVideoMode(const std::string& display, int width)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    int count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    bool switched = false;
    if (XF86VidModeGetAllModeLines(x, DefaultScreen(x), &count, &modes)) {
        for (int i = 0; i < count && !switched; ++i) {
            if (modes[i]->hdisplay == width) {
                switched = XF86VidModeSwitchToMode(x, DefaultScreen(x), modes[i]) &&
                           XF86VidModeSetViewPort(x, DefaultScreen(x), 0, 0);
            }
        }
        XFree(modes);
    }
    XSync(x, False);
    XCloseDisplay(x);
    return switched && videoModeWidth(display) == width;
}

WindowCreationWatch::WindowCreationWatch(const std::string& display)
{
    x_ = XOpenDisplay(display.c_str());
    if (!x_)
        return;
    XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
    XSync(x_, False);
}

WindowCreationWatch::~WindowCreationWatch() { close(); }

bool WindowCreationWatch::waitForWindows(int count, double seconds)
{
    if (!x_)
        return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (created_ < count) {
        while (created_ < count && XPending(x_)) {
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type == CreateNotify)
                ++created_;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (created_ >= count || left.count() <= 0)
            break;
        pollfd watch = {ConnectionNumber(x_), POLLIN, 0};
        poll(&watch, 1, static_cast<int>(left.count()));
    }
    return created_ >= count;
}

void WindowCreationWatch::close()
{
    if (x_)
        XCloseDisplay(x_);
    x_ = nullptr;
}
