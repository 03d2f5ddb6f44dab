#include "support/Fixtures.h"

#include "frame/checked/ByteReader.h"
#include "frame/checked/ByteWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    char pattern[] = "/tmp/draxelon-test-XXXXXX";
    char* made = mkdtemp(pattern);
    if (!made)
        ADD_FAILURE() << "cannot make a temporary folder";
    path_ = made ? made : "/tmp";
}

TempDir::~TempDir()
{
    if (path_ != "/tmp") {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
}

std::string TempDir::makeDir(const std::string& name) const
{
    std::string dir = file(name);
    fs::create_directories(dir);
    return dir;
}

ScopedChdir::ScopedChdir(const std::string& dir)
{
    old_ = fs::current_path().string();
    fs::current_path(dir);
}

ScopedChdir::~ScopedChdir()
{
    std::error_code ignored;
    fs::current_path(old_, ignored);
}

MessageLog::MessageLog()
{
    char pattern[] = "/tmp/draxelon-boxes-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    path_ = pattern;
    const char* old = std::getenv("XMESSAGE_LOG");
    hadOld_ = old != nullptr;
    if (old)
        old_ = old;
    setenv("XMESSAGE_LOG", path_.c_str(), 1);
}

MessageLog::~MessageLog()
{
    if (hadOld_)
        setenv("XMESSAGE_LOG", old_.c_str(), 1);
    else
        unsetenv("XMESSAGE_LOG");
    std::remove(path_.c_str());
}

std::vector<std::string> MessageLog::lines() const
{
    std::vector<std::string> result;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

static void put16(std::ofstream& out, unsigned v)
{
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>((v >> 8) & 0xff));
}

static void put32(std::ofstream& out, unsigned v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void writeBmp24(const std::string& path, int w, int h, const std::function<uint32_t(int x, int y)>& pixel)
{
    int rowBytes = (w * 3 + 3) & ~3;
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    put32(out, 54 + rowBytes * h);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, w);
    put32(out, h);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, rowBytes * h);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            out.put(static_cast<char>(c & 0xff));
            out.put(static_cast<char>((c >> 8) & 0xff));
            out.put(static_cast<char>((c >> 16) & 0xff));
        }
        for (int pad = w * 3; pad < rowBytes; ++pad)
            out.put(0);
    }
}

void writeWav16(const std::string& path, int rate, const std::vector<int16_t>& samples)
{
    unsigned dataBytes = static_cast<unsigned>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
}

void linkGameData(const TempDir& dir, const std::vector<std::string>& artLeftOut)
{
    const std::string run = DRAXELON_RUN_DIR;
    for (const char* folder : {"sfx", "Music", "resources"})
        fs::create_directory_symlink(run + "/" + folder, dir.file(folder));
    fs::create_directory(dir.file("Art"));
    for (const auto& entry : fs::directory_iterator(run + "/Art")) {
        std::string name = entry.path().filename().string();
        if (std::find(artLeftOut.begin(), artLeftOut.end(), name) == artLeftOut.end())
            fs::create_symlink(entry.path(), dir.file("Art/" + name));
    }
}

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool copyFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return !error;
}

void setLe16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { ByteWriter(bytes).le16At(at, value); }

void setLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { ByteWriter(bytes).le32At(at, value); }

uint32_t getLe16(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    EXPECT_TRUE(ByteReader(bytes).le16At(at, value)) << "no 16-bit field at " << at << " of " << bytes.size();
    return value;
}

uint32_t getLe32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    EXPECT_TRUE(ByteReader(bytes).le32At(at, value)) << "no 32-bit field at " << at << " of " << bytes.size();
    return value;
}
