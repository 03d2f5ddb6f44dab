#include "frame/checked/CheckedSample.h"

#include "frame/checked/FileFields.h"

#include <allegro.h>

#include <cstdint>
#include <cstring>

namespace {

const uint64_t RIFF_HEADER_BYTES = 12;
const uint64_t CHUNK_HEADER_BYTES = 8;
const uint64_t FORMAT_FIELDS_BYTES = 16;

// True when Allegro's WAV reader would make its one sample from a data
// chunk that lies inside the file, at a rate the mixer plays to its end.
// The reader walks the chunks in order without the padding byte of odd
// chunks, takes the format fields in place whatever the format chunk's
// length says, and skips the rest of a chunk only when its length, read as
// signed, is positive; before any format chunk it assumes 8-bit mono at
// 22 050 Hz. It allocates what a data chunk's length asks before reading it,
// and a second data chunk replaces the first without freeing it.
bool promisesReadableSample(const char* path)
{
    FileFields file(path);
    unsigned char riff[RIFF_HEADER_BYTES];
    if (!file.read(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;

    int64_t rate = 22050;
    uint32_t channels = 1;
    uint32_t bits = 8;
    bool haveData = false;
    uint64_t at = RIFF_HEADER_BYTES;
    unsigned char chunk[CHUNK_HEADER_BYTES];
    while (file.read(at, chunk, sizeof chunk)) {
        int64_t length = static_cast<int32_t>(readLe32(chunk + 4));
        at += CHUNK_HEADER_BYTES;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[FORMAT_FIELDS_BYTES];
            if (!file.read(at, format, sizeof format))
                return false;
            channels = readLe16(format + 2);
            rate = static_cast<int32_t>(readLe32(format + 4));
            bits = readLe16(format + 14);
            if (readLe16(format) != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
                return false;
            at += FORMAT_FIELDS_BYTES;
            length -= static_cast<int64_t>(FORMAT_FIELDS_BYTES);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (haveData || rate < MIN_SAMPLE_RATE || rate > MAX_SAMPLE_RATE || length < 0 ||
                !file.contains(at, static_cast<uint64_t>(length)))
                return false;
            haveData = true;
        }
        if (length > 0)
            at += static_cast<uint64_t>(length);
    }
    return haveData;
}

} // namespace

SAMPLE* loadCheckedSample(const char* path)
{
    if (!promisesReadableSample(path))
        return nullptr;
    // The WAV reader whatever the name ends in: the checks above hold for it
    // alone. For a .wav name it is the one load_sample would pick.
    return load_wav(path);
}
