/*
 * Opens the file once and takes its length from a seek to its end; each read first checks its
 * range against that length, then seeks to the offset and reads.
 */
#include "frame/checked/FileFields.h"

FileFields::FileFields(const char* path)
{
    file_ = std::fopen(path, "rb");
    if (!file_)
        return;
    long end = std::fseek(file_, 0, SEEK_END) == 0 ? std::ftell(file_) : -1;
    if (end < 0) {
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    length_ = static_cast<uint64_t>(end);
}

FileFields::~FileFields()
{
    if (file_)
        std::fclose(file_);
}

bool FileFields::contains(uint64_t offset, uint64_t count) const
{
    // Compares count with length_ - offset, which cannot wrap as offset + count could.
    return file_ && offset <= length_ && count <= length_ - offset;
}

bool FileFields::read(uint64_t offset, void* out, size_t count)
{
    if (!contains(offset, count))
        return false;
    if (count == 0)
        return true;
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, count, file_) == count;
}
