#include "frame/checked/CheckedSample.h"

#include "frame/checked/ByteReader.h"
#include "frame/checked/ReaderPackfile.h"

#include <allegro.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const uint64_t RIFF_HEADER_BYTES = 12;
const uint64_t CHUNK_HEADER_BYTES = 8;
const uint64_t FORMAT_FIELDS_BYTES = 16;
// Far above any sound the game plays: minutes of stereo 16-bit sound.
const uint64_t MAX_SAMPLE_FILE_BYTES = 64 * 1024 * 1024;

// True when Allegro's WAV reader would make its one sample from a data
// chunk that lies inside the file, at a rate the mixer plays to its end.
// The reader walks the chunks in order without the padding byte of odd
// chunks, takes the format fields in place whatever the format chunk's
// length says, and skips the rest of a chunk only when its length, read as
// signed, is positive; before any format chunk it assumes 8-bit mono at
// 22 050 Hz. It allocates what a data chunk's length asks before reading it,
// and a second data chunk replaces the first without freeing it.
bool promisesReadableSample(const std::vector<uint8_t>& bytes)
{
    ByteReader file(bytes);
    char riff[RIFF_HEADER_BYTES];
    if (!file.bytes(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;

    int64_t rate = 22050;
    uint32_t channels = 1;
    uint32_t bits = 8;
    bool haveData = false;
    char name[4];
    int32_t chunkLength = 0;
    while (file.bytes(name, sizeof name) && file.le32(chunkLength)) {
        int64_t length = chunkLength;
        if (std::memcmp(name, "fmt ", 4) == 0) {
            uint32_t format = 0, sampleBits = 0;
            int32_t sampleRate = 0;
            ByteReader fields;
            if (!file.part(FORMAT_FIELDS_BYTES, fields) || !fields.le16(format) || !fields.le16(channels) ||
                !fields.le32(sampleRate) || !fields.skip(6) || !fields.le16(sampleBits))
                return false;
            rate = sampleRate;
            bits = sampleBits;
            if (format != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
                return false;
            length -= static_cast<int64_t>(FORMAT_FIELDS_BYTES);
        } else if (std::memcmp(name, "data", 4) == 0) {
            if (haveData || rate < MIN_SAMPLE_RATE || rate > MAX_SAMPLE_RATE || length < 0 ||
                !file.contains(file.at(), static_cast<uint64_t>(length)))
                return false;
            haveData = true;
        }
        // A chunk that runs past the end ends the walk, as it ends the reader's.
        if (length > 0 && !file.skip(static_cast<uint64_t>(length)))
            break;
    }
    return haveData;
}

} // namespace

SAMPLE* loadCheckedSample(const char* path)
{
    // The file is read once: Allegro's reader takes the very bytes checked,
    // from memory, so a file changed or replaced in between cannot slip
    // past the checks.
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, MAX_SAMPLE_FILE_BYTES, bytes) || !promisesReadableSample(bytes))
        return nullptr;
    ByteReader checked(bytes);
    PACKFILE* file = openReaderPackfile(checked);
    if (!file)
        return nullptr;
    // The WAV reader whatever the name ends in: the checks above hold for it
    // alone. For a .wav name it is the one load_sample would pick.
    SAMPLE* sample = load_wav_pf(file);
    pack_fclose(file);
    return sample;
}
