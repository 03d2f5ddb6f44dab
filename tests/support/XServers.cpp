#include "support/XServers.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

PrivateXvfb::PrivateXvfb(const std::string& screen)
    : server_({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, "/")
{
    for (int tries = 0; tries < 100 && display_.empty() && server_.running(); ++tries) {
        // The server writes its display number on a line of its own, among
        // its warnings.
        std::istringstream lines(server_.output());
        std::string line;
        while (std::getline(lines, line) && display_.empty()) {
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                display_ = ":" + line;
        }
        if (display_.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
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
    for (int number = 90; number < 100 && display_.empty(); ++number) {
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (fs::exists(lock))
            continue;
        std::string name = ":" + std::to_string(number);
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/Xorg", name, "-config",
                                     std::string(DRAXELON_SOURCE_DIR) + "/tests/support/xorg-dummy.conf", "-noreset",
                                     "-nolisten", "tcp", "-logfile", logDir_.file("xorg.log"), "-novtswitch",
                                     "-sharevts"},
            "/");
        for (int tries = 0; tries < 100 && server_->running(); ++tries) {
            if (runCommand("xdpyinfo -display " + name + " >/dev/null 2>&1 && echo up").find("up") !=
                std::string::npos) {
                display_ = name;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (display_.empty())
            server_.reset();
    }
}

XorgDummy::~XorgDummy()
{
    if (server_) {
        server_->terminate();
        server_->waitFor(10);
    }
}
