/*
 * Test helpers that give a test a scratch folder under /tmp, a changed working directory or its
 * own message-box log, each undone by its destructor. They also write small BMP and WAV files and
 * read or patch little-endian fields in file bytes. All byte building goes through ByteWriter and
 * ByteReader, so the offsets match what the checked loaders read.
 */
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
    // mkdtemp swaps the six X's in this writable array for a unique suffix and creates the folder.
    char pattern[] = "/tmp/draxelon-test-XXXXXX";
    char* made = mkdtemp(pattern);
    if (!made)
        ADD_FAILURE() << "cannot make a temporary folder";
    // The /tmp fallback keeps file() usable after a failure; the destructor tests for this exact
    // value so it never removes /tmp itself.
    path_ = made ? made : "/tmp";
}

TempDir::~TempDir()
{
    if (path_ != "/tmp") {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of a destructor.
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
    // Saved first so the destructor can go back; if entering dir throws, the object is never made
    // and nothing is restored.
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
    // mkstemp creates the empty log file; only its name is kept, so the descriptor is closed at
    // once.
    int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    path_ = pattern;
    const char* old = std::getenv("XMESSAGE_LOG");
    // Remembered so the destructor restores the earlier value, or unsets the variable when there
    // was none.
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

void writeBmp24(const std::string& path, int w, int h, const std::function<uint32_t(int x, int y)>& pixel)
{
    // Each row is padded to a multiple of 4 bytes: w=5 gives 15 bytes, and (15+3)&~3 is 16.
    uint32_t rowBytes = (w * 3 + 3) & ~3;
    std::vector<uint8_t> bytes = {'B', 'M'};
    ByteWriter out(bytes);
    // Whole file size: 14-byte file header plus 40-byte info header is 54, then the pixels.
    out.le32(54 + rowBytes * h);
    out.le32(0);
    out.le32(54);
    out.le32(40);
    out.le32(w);
    // A positive height means rows are stored bottom-up, which is why the loop runs y from h-1
    // down to 0.
    out.le32(h);
    out.le16(1);
    out.le16(24);
    out.le32(0);
    out.le32(rowBytes * h);
    out.le32(2835);
    out.le32(2835);
    out.le32(0);
    out.le32(0);
    // This opening line starts the bottom-up row loop described just above.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            // Bytes go out blue, green, red, the reverse of the 0xRRGGBB value.
            out.u8(c & 0xff);
            out.u8((c >> 8) & 0xff);
            out.u8((c >> 16) & 0xff);
        }
        out.fill(rowBytes - w * 3, 0);
    }
    writeFileBytes(path, bytes);
}

void writeWav16(const std::string& path, int rate, const std::vector<int16_t>& samples)
{
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
    ByteWriter out(bytes);
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk and 8
    // for the data chunk header, then the samples.
    out.le32(36 + dataBytes);
    out.bytes("WAVEfmt ", 8);
    out.le32(16);
    out.le16(1);
    out.le16(1);
    out.le32(rate);
    // Byte rate and block align follow from mono 16-bit: 2 bytes per frame.
    out.le32(rate * 2);
    out.le16(2);
    out.le16(16);
    out.bytes("data", 4);
    out.le32(dataBytes);
    for (int16_t s : samples)
        out.le16(static_cast<uint16_t>(s));
    writeFileBytes(path, bytes);
}

void linkGameData(const TempDir& dir, const std::vector<std::string>& artLeftOut)
{
    const std::string run = DRAXELON_RUN_DIR;
    for (const char* folder : {"sfx", "Music", "resources"})
        fs::create_directory_symlink(run + "/" + folder, dir.file(folder));
    fs::create_directory(dir.file("Art"));
    for (const auto& entry : fs::directory_iterator(run + "/Art")) {
        std::string name = entry.path().filename().string();
        // artLeftOut is matched against bare file names, not paths.
        if (std::find(artLeftOut.begin(), artLeftOut.end(), name) == artLeftOut.end())
            fs::create_symlink(entry.path(), dir.file("Art/" + name));
    }
}

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // An unopenable file gives an empty vector, since the iterator is at its end at once.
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
    // EXPECT rather than ASSERT lets the test go on; value stays 0 when the field does not fit.
    EXPECT_TRUE(ByteReader(bytes).le16At(at, value)) << "no 16-bit field at " << at << " of " << bytes.size();
    return value;
}

uint32_t getLe32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    EXPECT_TRUE(ByteReader(bytes).le32At(at, value)) << "no 32-bit field at " << at << " of " << bytes.size();
    return value;
}
