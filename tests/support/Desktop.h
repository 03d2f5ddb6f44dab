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
