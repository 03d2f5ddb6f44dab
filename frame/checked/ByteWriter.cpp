#include "frame/checked/ByteWriter.h"

void ByteWriter::bytes(const void* from, uint64_t count)
{
    const uint8_t* first = static_cast<const uint8_t*>(from);
    bytes_.insert(bytes_.end(), first, first + count);
}

void ByteWriter::append(uint32_t value, int length, bool bigEndian)
{
    bytes_.resize(bytes_.size() + length);
    put(bytes_.size() - length, value, length, bigEndian);
}

void ByteWriter::put(uint64_t offset, uint32_t value, int length, bool bigEndian)
{
    // A field past the end is a fault in the writer's caller, not in a file.
    uint8_t* field = &bytes_.at(offset + length - 1) - (length - 1);
    for (int i = 0; i < length; ++i) {
        int shift = 8 * (bigEndian ? length - 1 - i : i);
        field[i] = static_cast<uint8_t>(value >> shift);
    }
}
