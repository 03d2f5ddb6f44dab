#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Reads bytes at given offsets of a file, for checks made on a file's
// headers before a library's reader, which trusts them, is let at it.
// Every read says whether the bytes lie wholly inside the file.
class FileFields {
public:
    explicit FileFields(const char* path);
    ~FileFields();
    FileFields(const FileFields&) = delete;
    FileFields& operator=(const FileFields&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    uint64_t length() const { return length_; }
    // True when offset .. offset + count lies inside the file.
    bool contains(uint64_t offset, uint64_t count) const;
    // Copies count bytes from offset on into out; false (out untouched or
    // partly written) when they are not all inside the file.
    bool read(uint64_t offset, void* out, size_t count);

private:
    FILE* file_ = nullptr;
    uint64_t length_ = 0;
};

// Unsigned fields of a header already read into memory.
inline uint32_t readLe16(const unsigned char* p) { return p[0] | (p[1] << 8); }
inline uint32_t readLe32(const unsigned char* p) { return readLe16(p) | (readLe16(p + 2) << 16); }
inline uint32_t readBe16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
