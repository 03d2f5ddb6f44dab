#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fresh folder under /tmp, removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Creates a sub-folder (and its parents) and returns its path.
    std::string makeDir(const std::string& name) const;

private:
    std::string path_;
};

// Changes the working directory for the life of the object.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::string old_;
};

// Collects the message boxes shown while it lives: the stand-in xmessage
// that the test command puts first on PATH appends each box's text to the
// file named by XMESSAGE_LOG.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    std::vector<std::string> lines() const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string old_;
    bool hadOld_ = false;
};

// Writes a 24-bit uncompressed BMP (40-byte header); pixel(x, y) gives
// 0xRRGGBB with y counted from the top.
void writeBmp24(const std::string& path, int w, int h, const std::function<uint32_t(int x, int y)>& pixel);
// Writes a 16-bit mono PCM WAV.
void writeWav16(const std::string& path, int rate, const std::vector<int16_t>& samples);
// Fills dir with links to the game data of the run folder: the sound, music
// and resource folders whole, and an Art folder that links each picture on
// its own, less those named in artLeftOut, so that a test can put its own.
void linkGameData(const TempDir& dir, const std::vector<std::string>& artLeftOut);
// A whole file's bytes; none if it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);
// Writes the bytes as the whole file.
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Copies a file byte for byte; true on success.
bool copyFile(const std::string& from, const std::string& to);
// Overwrite a little-endian field of a file's bytes, for damaged variants.
void setLe16(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void setLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
// A little-endian field of a file's bytes, read through the checked loaders'
// own reader; the test fails (and 0 is returned) past the end.
uint32_t getLe16(const std::vector<uint8_t>& bytes, size_t at);
uint32_t getLe32(const std::vector<uint8_t>& bytes, size_t at);
