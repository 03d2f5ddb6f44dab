#include "frame/checked/CheckedModule.h"

#include "frame/checked/ByteReader.h"

#include <dumb.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Far above any tune the game plays.
const uint64_t MAX_MODULE_FILE_BYTES = 64 * 1024 * 1024;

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
const uint64_t XM_SAMPLE_COUNT_AT = 27;
const uint64_t XM_SAMPLE_HEADER_SIZE_AT = 29;
const uint32_t XM_SAMPLE_HEADER_BYTES = 40;
// Speed is ticks per row, 1 to 31 in the format. BPM DUMB keeps in one
// byte: 256 becomes 0, and it divides by it.
const uint32_t XM_MAX_SPEED = 31;
const uint32_t XM_MAX_BPM = 255;

// A packed cell starts with a byte whose top bit is set and whose low five
// bits say which of the five fields follow: note, instrument, volume, effect
// and its parameter. Any other first byte is the note of a cell that holds
// all five.
const int XM_PACKED = 0x80;
const int XM_CELL_FIELDS = 5;
const uint8_t XM_ALL_FIELDS = 0x1f;

struct XmCell {
    uint8_t present = 0;  // one bit a field, note first
    uint8_t field[XM_CELL_FIELDS] = {};
};

// Reads the next cell; false when it runs past the data.
bool readXmCell(ByteReader& data, XmCell& cell)
{
    int lead = data.next();
    if (lead < 0)
        return false;
    cell = XmCell();
    bool packed = (lead & XM_PACKED) != 0;
    cell.present = packed ? lead & XM_ALL_FIELDS : XM_ALL_FIELDS;
    for (int f = 0; f < XM_CELL_FIELDS; ++f) {
        if (!((cell.present >> f) & 1))
            continue;
        int value = f == 0 && !packed ? lead : data.next();
        if (value < 0)
            return false;
        cell.field[f] = static_cast<uint8_t>(value);
    }
    return true;
}

// True when a pattern's packed data holds exactly its rows' cells, each one
// wholly inside it. DUMB decodes cells until the data ends, counting rows as
// it goes, and reads past the data for a cell that runs over the end.
bool checkXmCells(ByteReader data, uint64_t cells)
{
    XmCell cell;
    for (uint64_t i = 0; i < cells; ++i) {
        if (!readXmCell(data, cell))
            return false;
    }
    return data.left() == 0;
}

bool checkXm(const Bytes& bytes)
{
    ByteReader file(bytes);
    char id[17];
    uint32_t eof = 0, version = 0, headerBytes = 0, orders = 0, channels = 0, patterns = 0, instruments = 0;
    uint32_t speed = 0, bpm = 0;
    if (!file.bytesAt(0, id, sizeof id) || std::memcmp(id, "Extended Module: ", sizeof id) != 0 ||
        !file.u8At(37, eof) || eof != 0x1a || !file.le16At(58, version) || version != 0x0104)
        return false;
    if (!file.seek(XM_PREAMBLE_BYTES) || !file.le32(headerBytes) || !file.le16(orders) || !file.skip(2) ||
        !file.le16(channels) || !file.le16(patterns) || !file.le16(instruments) || !file.skip(2) ||
        !file.le16(speed) || !file.le16(bpm))
        return false;
    if (headerBytes != XM_HEADER_BYTES || orders < 1 || orders > XM_MAX_ORDERS)
        return false;
    if (channels < 1 || channels > XM_MAX_CHANNELS || patterns > XM_MAX_PATTERNS || instruments > XM_MAX_INSTRUMENTS)
        return false;
    if (speed < 1 || speed > XM_MAX_SPEED || bpm < 1 || bpm > XM_MAX_BPM)
        return false;

    if (!file.seek(XM_PREAMBLE_BYTES + headerBytes))
        return false;
    for (uint32_t p = 0; p < patterns; ++p) {
        uint32_t patternHeaderBytes = 0, packing = 0, rows = 0, packedBytes = 0;
        if (!file.le32(patternHeaderBytes) || !file.u8(packing) || !file.le16(rows) || !file.le16(packedBytes))
            return false;
        // A pattern may have no rows: DUMB's player goes on to the next one
        // in the order at once. Only the play-through at load stalled on
        // them: one such pattern among others loaded, but a tune whose order
        // held nothing else never finished loading, since such a pattern
        // never tells the play-through that the tune is back at its start.
        // Read without it, that tune loads at once and plays silence.
        if (patternHeaderBytes != XM_PATTERN_HEADER_BYTES || packing != 0 || rows > XM_MAX_ROWS)
            return false;
        ByteReader packed;
        if (!file.part(packedBytes, packed))
            return false;
        // No packed data is an empty pattern, whatever its rows.
        if (packedBytes > 0 && !checkXmCells(packed, uint64_t{rows} * channels))
            return false;
    }

    // Each instrument: its header, then its samples' headers, then their data.
    for (uint32_t i = 0; i < instruments; ++i) {
        uint64_t at = file.at();
        uint32_t headerBytes = 0, samples = 0, sampleHeaderBytes = 0;
        if (!file.le32At(at, headerBytes) || !file.le16At(at + XM_SAMPLE_COUNT_AT, samples) ||
            samples > XM_MAX_SAMPLES_PER_INSTRUMENT)
            return false;
        uint32_t headerNeeded = samples ? XM_INSTRUMENT_WITH_SAMPLES_BYTES : XM_INSTRUMENT_HEAD_BYTES;
        if (headerBytes < headerNeeded || !file.skip(headerBytes))
            return false;
        if (samples > 0 && (!file.le32At(at + XM_SAMPLE_HEADER_SIZE_AT, sampleHeaderBytes) ||
                            sampleHeaderBytes != XM_SAMPLE_HEADER_BYTES))
            return false;
        uint64_t sampleData = 0;
        for (uint32_t s = 0; s < samples; ++s) {
            uint32_t sampleBytes = 0;
            if (!file.le32At(file.at() + s * XM_SAMPLE_HEADER_BYTES, sampleBytes))
                return false;
            sampleData += sampleBytes;
        }
        if (!file.skip(uint64_t{samples} * XM_SAMPLE_HEADER_BYTES) || !file.skip(sampleData))
            return false;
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

const uint64_t MOD_TITLE_BYTES = 20;
const uint64_t MOD_SAMPLE_HEADER_BYTES = 30;
const uint64_t MOD_SAMPLE_LENGTH_AT = 22;
const uint32_t MOD_ORDER_SLOTS = 128;
const uint64_t MOD_TAG_AT = 1080;
const uint64_t MOD_ROWS = 64;
const uint64_t MOD_CELL_BYTES = 4;

// True when the song length is 1 to 128 and the patterns and the sample data
// that the header promises all lie inside the file.
bool promisesReadableMod(const Bytes& bytes)
{
    ByteReader file(bytes);
    unsigned char tag[4];
    ModLayout layout;
    // DUMB reads a file too short to hold the tag as a 15-sample module.
    if (file.bytesAt(MOD_TAG_AT, tag, sizeof tag)) {
        if (!modLayoutOfTag(tag, layout))
            return false;
    } else {
        layout.samples = 15;
    }
    uint64_t songAt = MOD_TITLE_BYTES + layout.samples * MOD_SAMPLE_HEADER_BYTES;
    uint64_t headerBytes = songAt + 2 + MOD_ORDER_SLOTS + (layout.samples == 31 ? 4 : 0);
    uint32_t songLength = 0;
    if (!file.contains(0, headerBytes) || !file.u8At(songAt, songLength) || songLength < 1 ||
        songLength > MOD_ORDER_SLOTS)
        return false;
    // The pattern count comes from every order slot, used or not.
    uint32_t patterns = 0;
    for (uint32_t slot = 0; slot < MOD_ORDER_SLOTS; ++slot) {
        uint32_t pattern = 0;
        file.u8At(songAt + 2 + slot, pattern);
        patterns = std::max(patterns, pattern + 1);
    }
    uint64_t sampleData = 0;
    for (int s = 0; s < layout.samples; ++s) {
        uint32_t words = 0;
        file.be16At(MOD_TITLE_BYTES + s * MOD_SAMPLE_HEADER_BYTES + MOD_SAMPLE_LENGTH_AT, words);
        sampleData += 2 * uint64_t{words};
    }
    uint64_t patternData = patterns * MOD_ROWS * layout.channels * MOD_CELL_BYTES;
    return file.contains(headerBytes, patternData + sampleData);
}

// DUMB's reader given the bytes in memory.
DUH* readFromMemory(const Bytes& bytes, DUH* (*read)(DUMBFILE*))
{
    DUMBFILE* file = dumbfile_open_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    if (!file)
        return nullptr;
    DUH* duh = read(file);
    dumbfile_close(file);
    return duh;
}

} // namespace

DUH* loadCheckedXm(const char* path)
{
    Bytes bytes;
    if (!readFileBytes(path, MAX_MODULE_FILE_BYTES, bytes) || !checkXm(bytes))
        return nullptr;
    return readFromMemory(bytes, dumb_read_xm_quick);
}

DUH* loadCheckedMod(const char* path)
{
    Bytes bytes;
    if (!readFileBytes(path, MAX_MODULE_FILE_BYTES, bytes) || !promisesReadableMod(bytes))
        return nullptr;
    return readFromMemory(bytes, dumb_read_mod_quick);
}
