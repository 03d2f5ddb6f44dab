#pragma once

#include <cstdint>
#include <vector>

// Writes the fields of a format into bytes: unsigned numbers of one, two or
// four bytes, little- or big-endian, appended at the end or put over the
// bytes at an offset, which must lie wholly inside. The counterpart of
// ByteReader, for the copies the checked loaders mend and for test data.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    ByteWriter(std::vector<uint8_t>&&) = delete;

    std::vector<uint8_t>& bytes() { return bytes_; }
    uint64_t size() const { return bytes_.size(); }

    // At the end.
    void u8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
    void le16(uint32_t value) { append(value, 2, false); }
    void le32(uint32_t value) { append(value, 4, false); }
    void be16(uint32_t value) { append(value, 2, true); }
    void be32(uint32_t value) { append(value, 4, true); }
    void bytes(const void* from, uint64_t count);
    // count bytes of one value.
    void fill(uint64_t count, uint8_t value) { bytes_.insert(bytes_.end(), count, value); }

    // Over the bytes at an offset.
    void u8At(uint64_t offset, uint32_t value) { bytes_.at(offset) = static_cast<uint8_t>(value); }
    void le16At(uint64_t offset, uint32_t value) { put(offset, value, 2, false); }
    void le32At(uint64_t offset, uint32_t value) { put(offset, value, 4, false); }
    void be16At(uint64_t offset, uint32_t value) { put(offset, value, 2, true); }
    void be32At(uint64_t offset, uint32_t value) { put(offset, value, 4, true); }

private:
    void append(uint32_t value, int length, bool bigEndian);
    void put(uint64_t offset, uint32_t value, int length, bool bigEndian);

    std::vector<uint8_t>& bytes_;
};
