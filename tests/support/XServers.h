#pragma once

#include "support/Fixtures.h"
#include "support/Process.h"

#include <memory>
#include <string>

// A virtual X server of a test's own, for a screen the shared one does not
// have or for a server the test may stop.
class PrivateXvfb {
public:
    // screen as Xvfb takes it, e.g. "1280x1024x16".
    explicit PrivateXvfb(const std::string& screen);
    ~PrivateXvfb();
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;
    // "" when the server did not come up.
    const std::string& display() const { return display_; }
    // Ends the server at once, as a crash would: every client loses its
    // connection.
    void kill();
    std::string output() const { return server_.output(); }

private:
    ChildProcess server_;
    std::string display_;
};

// An Xorg server with the dummy video driver can switch modes; it takes a
// display number of its own for the length of one test.
class XorgDummy {
public:
    XorgDummy();
    ~XorgDummy();
    XorgDummy(const XorgDummy&) = delete;
    XorgDummy& operator=(const XorgDummy&) = delete;
    // "" when there is no Xorg dummy driver here or the server did not come up.
    const std::string& display() const { return display_; }

private:
    TempDir logDir_;
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};
