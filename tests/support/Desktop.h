#pragma once

#include <string>

// What a desktop does to a program's window, done directly with Xlib since
// the virtual servers run no window manager.

// Sends the window the close request a window manager sends when its close
// button is clicked (a WM_PROTOCOLS message with WM_DELETE_WINDOW); true when
// it was sent.
bool sendCloseRequest(const std::string& display, const std::string& window);

// The width of the screen's current video mode, which a full-screen program
// switches (the screen itself keeps its size); 0 when it cannot be read.
int videoModeWidth(const std::string& display);
// Switches the screen to the first mode the server lists with this width, as
// a desktop set to another resolution than the server's first would be; true
// once the server reports that mode.
bool switchVideoMode(const std::string& display, int width);

// Watches a display for windows made on its root, from the moment it is
// built: the first a starting game makes is Allegro's hidden one, the next
// its real window.
class WindowCreationWatch {
public:
    explicit WindowCreationWatch(const std::string& display);
    ~WindowCreationWatch();
    WindowCreationWatch(const WindowCreationWatch&) = delete;
    WindowCreationWatch& operator=(const WindowCreationWatch&) = delete;
    // Waits until this many windows have been made since the watch began;
    // false if they were not within the given seconds.
    bool waitForWindows(int count, double seconds);
    // Lets go of the display: call it before the server is stopped.
    void close();

private:
    struct _XDisplay* x_ = nullptr;
    int created_ = 0;
};
