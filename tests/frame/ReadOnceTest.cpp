// Each checked loader reads its file once and hands Allegro the bytes it
// checked. A named pipe shows it: its first reader gets a good file, and a
// reader that opens it again gets other bytes, which the checks never saw.
// A loader that reads once loads exactly what the same good file gives from
// an ordinary file, and the pipe has one reader.
#include "frame/checked/CheckedBitmap.h"
#include "frame/checked/CheckedDatafile.h"
#include "frame/checked/CheckedSample.h"

#include "support/DatafileBytes.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A named pipe that gives its first reader one file's bytes and every later
// reader another's, until it is destroyed. A reader is served once the one
// before it has closed the pipe, so that no reader gets bytes meant for
// another.
class ChangingPipe {
public:
    ChangingPipe(const std::string& path, Bytes first, Bytes later)
        : path_(path), first_(std::move(first)), later_(std::move(later))
    {
        made_ = mkfifo(path.c_str(), 0600) == 0;
        watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        made_ = made_ && watch_ >= 0 && inotify_add_watch(watch_, path.c_str(), IN_CLOSE_NOWRITE) >= 0;
        if (made_)
            feeder_ = std::thread([this] { feed(); });
    }
    ~ChangingPipe()
    {
        stop_ = true;
        if (feeder_.joinable())
            feeder_.join();
        if (watch_ >= 0)
            close(watch_);
        unlink(path_.c_str());
    }

    bool made() const { return made_; }
    int readers() const { return readers_; }

private:
    void feed()
    {
        // A reader that closes early makes the writes fail instead of
        // ending the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        while (!stop_) {
            // Opening to write without waiting succeeds once a reader has
            // the pipe open or waits in its open.
            int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // Counted before any byte is written, so that a reader that has
            // read to the end is counted. Written without blocking, so that
            // a reader that keeps the pipe open without reading holds
            // nothing up.
            const Bytes& bytes = readers_++ == 0 ? first_ : later_;
            for (size_t at = 0; at < bytes.size() && !stop_;) {
                ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
                if (n > 0) {
                    at += static_cast<size_t>(n);
                } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    pollfd room = {fd, POLLOUT, 0};
                    poll(&room, 1, 10);
                } else {
                    break;
                }
            }
            close(fd);
            waitForReaderToClose();
        }
    }

    void waitForReaderToClose()
    {
        while (!stop_) {
            pollfd ready = {watch_, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0)
                continue;
            alignas(inotify_event) char events[4096];
            if (read(watch_, events, sizeof events) > 0)
                return;
        }
    }

    std::string path_;
    Bytes first_;
    Bytes later_;
    bool made_ = false;
    int watch_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> readers_{0};
    std::thread feeder_;
};

// A description of what a loader made from a path, for comparing two loads;
// "nothing" when it made nothing.
std::string pictureOf(const std::string& path)
{
    BITMAP* picture = loadCheckedBitmap(path.c_str());
    if (!picture)
        return "nothing";
    std::ostringstream out;
    out << picture->w << "x" << picture->h << " at " << bitmap_color_depth(picture) << " bits, pixels";
    for (int y = 0; y < picture->h; y += 7)
        out << " " << getpixel(picture, y % picture->w, y);
    destroy_bitmap(picture);
    return out.str();
}

std::string soundOf(const std::string& path)
{
    SAMPLE* sample = loadCheckedSample(path.c_str());
    if (!sample)
        return "nothing";
    std::ostringstream out;
    out << sample->len << " frames of " << sample->bits << " bits at " << sample->freq << " Hz, values";
    const uint16_t* values = static_cast<const uint16_t*>(sample->data);
    for (unsigned long i = 0; i < sample->len; i += 97)
        out << " " << values[i];
    destroy_sample(sample);
    return out.str();
}

std::string datafileOf(const std::string& path)
{
    int objects = 0;
    DATAFILE* data = loadCheckedDatafile(path.c_str(), &objects);
    if (!data)
        return "nothing";
    std::ostringstream out;
    out << objects << " objects:";
    for (int i = 0; i < objects; ++i) {
        out << " " << std::hex << data[i].type << std::dec << " of " << data[i].size;
        if (data[i].type == DAT_FONT)
            out << " printing 'Score' " << text_length(static_cast<FONT*>(data[i].dat), "Score") << " wide";
    }
    unload_datafile(data);
    return out.str();
}

Bytes bmpBytes(const TempDir& dir, uint32_t colour)
{
    std::string path = dir.file("made.bmp");
    writeBmp24(path, 64, 48, [colour](int x, int y) { return colour ^ static_cast<uint32_t>(x * 3 + y * 5); });
    return readFileBytes(path);
}

Bytes wavBytes(const TempDir& dir, int frames)
{
    std::string path = dir.file("made.wav");
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(i * 37);
    writeWav16(path, 22050, samples);
    return readFileBytes(path);
}

struct LoaderCase {
    const char* name;
    std::function<std::string(const std::string&)> load;
    // The file the pipe gives first, and the other one.
    std::function<Bytes(const TempDir&)> good;
    std::function<Bytes(const TempDir&)> other;
};

void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

class ReadOnceTest : public testing::TestWithParam<LoaderCase> {
protected:
    void SetUp() override { startTestDisplay(); }

    TempDir dir;
};

TEST_P(ReadOnceTest, ALoaderReadsItsFileOnceAndLoadsTheBytesItChecked)
{
    const LoaderCase& c = GetParam();
    Bytes good = c.good(dir);
    Bytes other = c.other(dir);
    ASSERT_FALSE(good.empty());
    ASSERT_NE(good, other);

    std::string plain = dir.file("plain");
    writeFileBytes(plain, good);
    std::string expected = c.load(plain);
    ASSERT_NE(expected, "nothing") << "the good file loads from an ordinary file";
    writeFileBytes(plain, other);
    ASSERT_NE(c.load(plain), expected) << "the other file loads differently";

    ChangingPipe pipe(dir.file("pipe"), good, other);
    ASSERT_TRUE(pipe.made());
    EXPECT_EQ(c.load(dir.file("pipe")), expected);
    EXPECT_EQ(pipe.readers(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, ReadOnceTest,
    testing::Values(LoaderCase{"Picture", pictureOf, [](const TempDir& d) { return bmpBytes(d, 0x3080c0); },
                               [](const TempDir& d) { return bmpBytes(d, 0xc08030); }},
                    LoaderCase{"Sound", soundOf, [](const TempDir& d) { return wavBytes(d, 3000); },
                               [](const TempDir& d) { return wavBytes(d, 1000); }},
                    LoaderCase{"Datafile", datafileOf, [](const TempDir&) { return datafile_bytes::generated(); },
                               [](const TempDir&) {
                                   Bytes b = datafile_bytes::generated();
                                   datafile_bytes::set32(b, datafile_bytes::COUNT, 1);
                                   return b;
                               }}),
    [](const testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

} // namespace
