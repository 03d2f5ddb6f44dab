/*
 * Implements ByteReader's bounds-checked cursor moves and field reads, plus the file loading that
 * fills the vector a reader wraps. Every read first asks contains, which compares count against
 * size minus offset so no sum can overflow. A failed read changes neither the output nor the
 * cursor.
 */
#include "frame/checked/ByteReader.h"

#include <cstdio>
#include <cstring>

bool ByteReader::seek(uint64_t offset)
{
    if (offset > size_)
        return false;
    at_ = offset;
    return true;
}

bool ByteReader::skip(uint64_t count)
{
    // contains runs first, so at_ + count cannot wrap before seek compares it.
    return contains(at_, count) && seek(at_ + count);
}

bool ByteReader::part(uint64_t count, ByteReader& out)
{
    if (!contains(at_, count))
        return false;
    // The part points into the same bytes without copying, so it is valid only while they are.
    out = ByteReader(bytes_ + at_, count);
    at_ += count;
    return true;
}

bool ByteReader::bytesAt(uint64_t offset, void* out, uint64_t count) const
{
    if (!contains(offset, count))
        return false;
    // An empty read may pass a null out, which memcpy must not receive.
    if (count > 0)
        std::memcpy(out, bytes_ + offset, count);
    return true;
}

bool ByteReader::numberAt(uint64_t offset, int length, bool bigEndian, uint32_t& value) const
{
    if (!contains(offset, static_cast<uint64_t>(length)))
        return false;
    uint32_t number = 0;
    for (int i = 0; i < length; ++i) {
        // Little-endian bytes 12 34 at length 2 take index 1 first, then index 0, giving 0x3412.
        uint32_t byte = bytes_[offset + (bigEndian ? i : length - 1 - i)];
        number = (number << 8) | byte;
    }
    value = number;
    return true;
}

bool ByteReader::signedAt(uint64_t offset, bool bigEndian, int32_t& value) const
{
    uint32_t raw = 0;
    if (!numberAt(offset, 4, bigEndian, raw))
        return false;
    // The bit pattern is kept, so 0xFFFFFFFF gives -1.
    value = static_cast<int32_t>(raw);
    return true;
}

bool readFileBytes(const char* path, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    // Read in blocks up to one byte past the limit, so that a larger file is
    // told apart without trusting a size the file system reports.
    const size_t BLOCK = 64 * 1024;
    bool readable = true;
    for (;;) {
        size_t at = bytes.size();
        if (at > maxBytes) {
            readable = false;
            break;
        }
        bytes.resize(at + BLOCK);
        size_t got = std::fread(bytes.data() + at, 1, BLOCK, file);
        bytes.resize(at + got);
        if (got < BLOCK) {
            // A file of exactly maxBytes passes; one byte more fails here or at the check above.
            readable = !std::ferror(file) && bytes.size() <= maxBytes;
            break;
        }
    }
    std::fclose(file);
    if (!readable)
        bytes.clear();
    return readable;
}
