#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A file's bytes, or any bytes in memory, read as the fields of a format:
// unsigned numbers of one, two or four bytes, little- or big-endian, from a
// cursor that moves past what it reads or at a given offset. Every read says
// whether its bytes lie wholly inside; a read that fails leaves the value
// and the cursor as they were. The checked loaders read every field through
// it before a library's reader, which trusts those fields, sees the bytes.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* bytes, uint64_t size) : bytes_(bytes), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}
    // The reader keeps a pointer into the vector: a temporary would be gone
    // before the first read.
    ByteReader(std::vector<uint8_t>&&) = delete;

    const uint8_t* data() const { return bytes_; }
    uint64_t size() const { return size_; }
    uint64_t at() const { return at_; }
    uint64_t left() const { return size_ - at_; }
    // True when offset .. offset + count lies inside.
    bool contains(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

    // Moves the cursor to an offset, or on by count bytes; false (the cursor
    // kept) past the end.
    bool seek(uint64_t offset);
    bool skip(uint64_t count);
    // The next count bytes as a reader of their own, cursor at their start;
    // the cursor moves past them.
    bool part(uint64_t count, ByteReader& out);
    // The next byte, or -1 at the end.
    int next() { return at_ < size_ ? bytes_[at_++] : -1; }

    // Fields at the cursor, which moves past them. The int32_t forms read a
    // 32-bit field that the format keeps signed.
    bool u8(uint32_t& value) { return advance(numberAt(at_, 1, false, value), 1); }
    bool le16(uint32_t& value) { return advance(numberAt(at_, 2, false, value), 2); }
    bool le32(uint32_t& value) { return advance(numberAt(at_, 4, false, value), 4); }
    bool le32(int32_t& value) { return advance(signedAt(at_, false, value), 4); }
    bool be16(uint32_t& value) { return advance(numberAt(at_, 2, true, value), 2); }
    bool be32(uint32_t& value) { return advance(numberAt(at_, 4, true, value), 4); }
    bool be32(int32_t& value) { return advance(signedAt(at_, true, value), 4); }
    bool bytes(void* out, uint64_t count) { return advance(bytesAt(at_, out, count), count); }

    // Fields at an offset; the cursor stays where it is.
    bool u8At(uint64_t offset, uint32_t& value) const { return numberAt(offset, 1, false, value); }
    bool le16At(uint64_t offset, uint32_t& value) const { return numberAt(offset, 2, false, value); }
    bool le32At(uint64_t offset, uint32_t& value) const { return numberAt(offset, 4, false, value); }
    bool le32At(uint64_t offset, int32_t& value) const { return signedAt(offset, false, value); }
    bool be16At(uint64_t offset, uint32_t& value) const { return numberAt(offset, 2, true, value); }
    bool be32At(uint64_t offset, uint32_t& value) const { return numberAt(offset, 4, true, value); }
    bool bytesAt(uint64_t offset, void* out, uint64_t count) const;

private:
    bool numberAt(uint64_t offset, int length, bool bigEndian, uint32_t& value) const;
    bool signedAt(uint64_t offset, bool bigEndian, int32_t& value) const;
    bool advance(bool read, uint64_t count)
    {
        if (read)
            at_ += count;
        return read;
    }

    const uint8_t* bytes_ = nullptr;
    uint64_t size_ = 0;
    uint64_t at_ = 0;
};

// Reads a whole file into bytes. False when it cannot be opened or read, or
// holds more than maxBytes.
bool readFileBytes(const char* path, uint64_t maxBytes, std::vector<uint8_t>& bytes);
