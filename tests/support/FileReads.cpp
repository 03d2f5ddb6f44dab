#include "support/FileReads.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

FileReads::FileReads(const std::string& folder) : folder_(folder)
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Opens are watched too, though not counted: the kernel merges an event
    // with the one queued just before it when the two are alike, so two
    // reads in a row would show as one close without the open in between.
    EXPECT_TRUE(fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) >= 0)
        << "cannot watch " << folder;
}

FileReads::~FileReads()
{
    if (fd_ >= 0)
        close(fd_);
}

void FileReads::collect()
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        ssize_t got = fd_ >= 0 ? read(fd_, buffer, sizeof buffer) : -1;
        if (got <= 0)
            return;
        for (char* at = buffer; at < buffer + got;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & IN_CLOSE_NOWRITE) && event->len > 0)
                ++reads_[folder_ + "/" + event->name];
            at += sizeof(inotify_event) + event->len;
        }
    }
}

int FileReads::of(const std::string& path)
{
    collect();
    auto found = reads_.find(path);
    return found == reads_.end() ? 0 : found->second;
}

void FileReads::clear()
{
    collect();
    reads_.clear();
}
