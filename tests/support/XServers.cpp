#include "support/XServers.h"

#include <csignal>
#include <unistd.h>

// Neither server may reset when its last client leaves: the searches for a
// window come and go while a game starts, and a program that connects during
// a reset loses its connection.
PrivateXvfb::PrivateXvfb(const std::string& screen)
    : server_({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, "/")
{
    display_ = displayOfServer(server_, 60);
}

void PrivateXvfb::kill()
{
    if (server_.running())
        ::kill(server_.pid(), SIGKILL);
    server_.waitFor(10);
}

PrivateXvfb::~PrivateXvfb()
{
    server_.terminate();
    server_.waitFor(10);
}

XorgDummy::XorgDummy()
{
    if (access("/usr/lib/xorg/modules/drivers/dummy_drv.so", R_OK) != 0)
        return;
    // The server picks a free display number itself and says which.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/Xorg", "-displayfd", "1", "-config",
                                 std::string(DRAXELON_SOURCE_DIR) + "/tests/support/xorg-dummy.conf", "-noreset",
                                 "-nolisten", "tcp", "-logfile", logDir_.file("xorg.log"), "-novtswitch", "-sharevts"},
        "/");
    display_ = displayOfServer(*server_, 60);
    if (display_.empty())
        server_.reset();
}

XorgDummy::~XorgDummy()
{
    if (server_) {
        server_->terminate();
        server_->waitFor(10);
    }
}
