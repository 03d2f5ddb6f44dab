#include "frame/checked/CheckedModule.h"

#include "frame/checked/FileFields.h"

#include <aldumb.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// FastTracker 2 XM 1.04: a 60-byte preamble, then a 276-byte header (its
// size field counts itself) that ends with the 256-entry order table.
const uint64_t XM_PREAMBLE_BYTES = 60;
const uint32_t XM_HEADER_BYTES = 276;
const uint32_t XM_MAX_ORDERS = 256;
const uint32_t XM_MAX_PATTERNS = 256;
const uint32_t XM_MAX_INSTRUMENTS = 128;
const uint32_t XM_MAX_ROWS = 256;
// DUMB mixes at most 64 channels.
const uint32_t XM_MAX_CHANNELS = 64;
const uint32_t XM_PATTERN_HEADER_BYTES = 9;
const uint32_t XM_MAX_SAMPLES_PER_INSTRUMENT = 16;
// Instrument header as DUMB reads it: up to the sample count, and with
// samples, everything up to the fadeout and its reserved word.
const uint32_t XM_INSTRUMENT_HEAD_BYTES = 29;
const uint32_t XM_INSTRUMENT_WITH_SAMPLES_BYTES = 243;
const uint32_t XM_SAMPLE_HEADER_BYTES = 40;
// Speed is ticks per row, 1 to 31 in the format. DUMB measures a module's
// length at load time by playing it through tick by tick, so a huge speed
// stalls the load for minutes. BPM it keeps in one byte: 256 becomes 0.
const uint32_t XM_MAX_SPEED = 31;
const uint32_t XM_MAX_BPM = 255;

// True when a pattern's packed cells, rows x channels of them, each lie
// wholly inside its packed data: DUMB decodes the cells it is promised and
// reads past the data for a cell that runs over the end.
bool packedCellsFit(const std::vector<unsigned char>& packed, uint64_t cells)
{
    size_t at = 0;
    for (uint64_t cell = 0; cell < cells; ++cell) {
        if (at >= packed.size())
            return false;
        unsigned char lead = packed[at++];
        size_t following = 4;  // an unpacked cell: the note byte and four more
        if (lead & 0x80) {
            following = 0;
            for (int bit = 0; bit < 5; ++bit)
                following += (lead >> bit) & 1;
        }
        if (following > packed.size() - at)
            return false;
        at += following;
    }
    return true;
}

bool promisesReadableXm(const char* path)
{
    FileFields file(path);
    unsigned char head[XM_PREAMBLE_BYTES + 20];
    if (!file.read(0, head, sizeof head))
        return false;
    if (std::memcmp(head, "Extended Module: ", 17) != 0 || head[37] != 0x1a || readLe16(head + 58) != 0x0104)
        return false;
    const unsigned char* fields = head + XM_PREAMBLE_BYTES;
    uint32_t headerBytes = readLe32(fields);
    uint32_t orders = readLe16(fields + 4);
    uint32_t channels = readLe16(fields + 8);
    uint32_t patterns = readLe16(fields + 10);
    uint32_t instruments = readLe16(fields + 12);
    uint32_t speed = readLe16(fields + 16);
    uint32_t bpm = readLe16(fields + 18);
    if (headerBytes != XM_HEADER_BYTES || orders < 1 || orders > XM_MAX_ORDERS)
        return false;
    if (channels < 1 || channels > XM_MAX_CHANNELS || patterns > XM_MAX_PATTERNS || instruments > XM_MAX_INSTRUMENTS)
        return false;
    if (speed < 1 || speed > XM_MAX_SPEED || bpm < 1 || bpm > XM_MAX_BPM)
        return false;

    uint64_t at = XM_PREAMBLE_BYTES + headerBytes;
    for (uint32_t p = 0; p < patterns; ++p) {
        unsigned char pattern[XM_PATTERN_HEADER_BYTES];
        if (!file.read(at, pattern, sizeof pattern))
            return false;
        uint32_t rows = readLe16(pattern + 5);
        uint32_t packedBytes = readLe16(pattern + 7);
        // A pattern of no rows hangs DUMB's reader.
        if (readLe32(pattern) != XM_PATTERN_HEADER_BYTES || pattern[4] != 0 || rows < 1 || rows > XM_MAX_ROWS)
            return false;
        at += XM_PATTERN_HEADER_BYTES;
        // No packed data is an empty pattern.
        if (packedBytes > 0) {
            std::vector<unsigned char> packed(packedBytes);
            if (!file.read(at, packed.data(), packed.size()) || !packedCellsFit(packed, uint64_t{rows} * channels))
                return false;
        }
        at += packedBytes;
    }

    // Each instrument: its header, then its samples' headers, then their data.
    for (uint32_t i = 0; i < instruments; ++i) {
        unsigned char instrument[XM_INSTRUMENT_HEAD_BYTES + 4];
        if (!file.read(at, instrument, XM_INSTRUMENT_HEAD_BYTES))
            return false;
        uint32_t headerSize = readLe32(instrument);
        uint32_t samples = readLe16(instrument + 27);
        if (samples > XM_MAX_SAMPLES_PER_INSTRUMENT)
            return false;
        if (samples == 0) {
            if (headerSize < XM_INSTRUMENT_HEAD_BYTES)
                return false;
            at += headerSize;
            continue;
        }
        if (headerSize < XM_INSTRUMENT_WITH_SAMPLES_BYTES || !file.read(at, instrument, sizeof instrument) ||
            readLe32(instrument + XM_INSTRUMENT_HEAD_BYTES) != XM_SAMPLE_HEADER_BYTES)
            return false;
        at += headerSize;
        uint64_t sampleData = 0;
        for (uint32_t s = 0; s < samples; ++s) {
            unsigned char sample[4];
            if (!file.read(at, sample, sizeof sample))
                return false;
            sampleData += readLe32(sample);
            at += XM_SAMPLE_HEADER_BYTES;
        }
        if (!file.contains(at, sampleData))
            return false;
        at += sampleData;
    }
    return true;
}

struct ModLayout {
    int samples = 31;
    int channels = 4;
};

// The layout DUMB's MOD reader takes from the four bytes at 1080; false for
// the FLT8 tag, which crashes the reader. Tags it does not know make it read
// the file as a 15-sample, 4-channel module, whose header has no tag.
bool modLayoutOfTag(const unsigned char* tag, ModLayout& layout)
{
    auto is = [tag](const char* text) { return std::memcmp(tag, text, 4) == 0; };
    auto digit = [](unsigned char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
    layout = ModLayout();
    if (is("FLT8"))
        return false;
    if (is("M.K.") || is("M!K!") || is("M&K!") || is("N.T.") || is("FLT4"))
        return true;
    if (is("CD81") || is("OCTA") || is("OKTA")) {
        layout.channels = 8;
        return true;
    }
    if (is("16CN") || is("32CN")) {
        layout.channels = is("16CN") ? 16 : 32;
        return true;
    }
    if (std::memcmp(tag + 1, "CHN", 3) == 0 && digit(tag[0]) >= 1) {
        layout.channels = digit(tag[0]);
        return true;
    }
    if (std::memcmp(tag, "TDZ", 3) == 0 && digit(tag[3]) >= 1) {
        layout.channels = digit(tag[3]);
        return true;
    }
    if (tag[2] == 'C' && tag[3] == 'H' && digit(tag[0]) >= 1 && digit(tag[0]) <= 3 && digit(tag[1]) >= 0) {
        layout.channels = digit(tag[0]) * 10 + digit(tag[1]);
        return true;
    }
    layout.samples = 15;
    return true;
}

const int MOD_TITLE_BYTES = 20;
const int MOD_SAMPLE_HEADER_BYTES = 30;
const int MOD_ORDER_SLOTS = 128;
const int MOD_TAG_AT = 1080;
const int MOD_TAGGED_HEADER_BYTES = 1084;
const uint64_t MOD_ROWS = 64;
const uint64_t MOD_CELL_BYTES = 4;

// True when the song length is 1 to 128 and the patterns and the sample data
// that the header promises all lie inside the file.
bool promisesReadableMod(const char* path)
{
    FileFields file(path);
    unsigned char head[MOD_TAGGED_HEADER_BYTES] = {};
    ModLayout layout;
    if (file.read(0, head, MOD_TAGGED_HEADER_BYTES)) {
        if (!modLayoutOfTag(head + MOD_TAG_AT, layout))
            return false;
    } else {
        layout.samples = 15;
    }
    int songAt = MOD_TITLE_BYTES + layout.samples * MOD_SAMPLE_HEADER_BYTES;
    int headerBytes = songAt + 2 + MOD_ORDER_SLOTS + (layout.samples == 31 ? 4 : 0);
    if (!file.read(0, head, headerBytes))
        return false;
    int songLength = head[songAt];
    if (songLength < 1 || songLength > MOD_ORDER_SLOTS)
        return false;
    // The pattern count comes from every order slot, used or not.
    int patterns = 0;
    for (int slot = 0; slot < MOD_ORDER_SLOTS; ++slot)
        patterns = std::max(patterns, head[songAt + 2 + slot] + 1);
    uint64_t sampleData = 0;
    for (int s = 0; s < layout.samples; ++s)
        sampleData += 2 * uint64_t{readBe16(head + MOD_TITLE_BYTES + s * MOD_SAMPLE_HEADER_BYTES + 22)};
    uint64_t patternData = uint64_t(patterns) * MOD_ROWS * layout.channels * MOD_CELL_BYTES;
    return file.contains(headerBytes, patternData + sampleData);
}

} // namespace

DUH* loadCheckedXm(const char* path)
{
    if (!promisesReadableXm(path))
        return nullptr;
    return dumb_load_xm(path);
}

DUH* loadCheckedMod(const char* path)
{
    if (!promisesReadableMod(path))
        return nullptr;
    return dumb_load_mod(path);
}
