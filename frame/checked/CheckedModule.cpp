#include "frame/checked/CheckedModule.h"

#include "frame/checked/ByteReader.h"
#include "frame/checked/ByteWriter.h"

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
const uint64_t XM_INSTRUMENT_COUNT_AT = XM_PREAMBLE_BYTES + 12;
const uint32_t XM_MAX_ORDERS = 256;
const uint32_t XM_MAX_PATTERNS = 256;
// The format's instrument slots; DUMB takes no more.
const uint32_t XM_INSTRUMENT_SLOTS = 128;
const uint32_t XM_MAX_ROWS = 256;
// DUMB mixes at most 64 channels.
const uint32_t XM_MAX_CHANNELS = 64;
const uint32_t XM_PATTERN_HEADER_BYTES = 9;
const uint64_t XM_PACKED_SIZE_AT = 7;
// An instrument's sample slots, 0 to 15; DUMB takes no more.
const uint32_t XM_SAMPLE_SLOTS = 16;
// Instrument header as DUMB reads it: up to the sample count, and with
// samples, everything up to the fadeout and its reserved word, the sample
// slot of each note among it.
const uint32_t XM_INSTRUMENT_HEAD_BYTES = 29;
const uint32_t XM_INSTRUMENT_WITH_SAMPLES_BYTES = 243;
const uint64_t XM_SAMPLE_COUNT_AT = 27;
const uint64_t XM_SAMPLE_HEADER_SIZE_AT = 29;
const uint64_t XM_SAMPLE_MAP_AT = 33;
const uint32_t XM_NOTES = 96;
// The volume and panning envelopes: twelve points each of a 16-bit tick and
// a 16-bit value, then the two point counts, and later the two types, whose
// lowest bit turns the envelope on; then the auto-vibrato's wave form.
const uint64_t XM_ENVELOPE_POINTS_AT[2] = {129, 177};
const uint64_t XM_ENVELOPE_COUNT_AT[2] = {225, 226};
const uint64_t XM_ENVELOPE_TYPE_AT[2] = {233, 234};
const uint32_t XM_ENVELOPE_ON = 0x01;
const uint32_t XM_ENVELOPE_MAX_POINTS = 12;
const uint32_t XM_ENVELOPE_MAX_VALUE = 64;
const uint64_t XM_VIBRATO_TYPE_AT = 235;
// Sine, square, ramp down and ramp up.
const uint32_t XM_MAX_VIBRATO_TYPE = 3;

// A sample header: length, loop start and loop length in bytes, volume,
// finetune, type, panning, relative note, a reserved byte and a name.
const uint32_t XM_SAMPLE_HEADER_BYTES = 40;
const uint64_t XM_SAMPLE_LOOP_START_AT = 4;
const uint64_t XM_SAMPLE_LOOP_BYTES_AT = 8;
const uint64_t XM_SAMPLE_TYPE_AT = 14;
const uint64_t XM_SAMPLE_RELATIVE_NOTE_AT = 16;
const uint8_t XM_SAMPLE_LOOP_MASK = 0x03;
const uint8_t XM_SAMPLE_FORWARD_LOOP = 0x01;
const uint8_t XM_SAMPLE_PING_PONG_LOOP = 0x02;
const uint8_t XM_SAMPLE_16_BIT = 0x10;
// The relative note says which note a sample's C-4 sounds as. Kept to the
// format's notes, C-0 to B-7, DUMB's pitch stays within bounds whatever the
// tune's slides do: above them a slide up takes it to hundreds of megahertz
// and more, and below them a slide down to a frequency its mixer divides
// by as zero.
const int XM_MIN_RELATIVE_NOTE = -48;
const int XM_MAX_RELATIVE_NOTE = 47;
// DUMB's mixer steps over a looped sample's end once for each time round
// the loop, so a short loop at a high pitch costs it more than real time.
// The highest pitch it reaches, from B-7 with the highest relative note and
// finetune, slides and vibratos, passes about 12000 frames of a sample for
// each frame it renders at the game's 48000 Hz: a loop of 16384 frames or
// more is gone round less than once a frame.
const uint32_t XM_MIN_LOOP_FRAMES = 16384;

// A cell's note is 1 to 96 or key off; its note and instrument are 0 for none.
const uint32_t XM_KEY_OFF = 97;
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
const uint8_t XM_HAS_NOTE = 0x01;
const uint8_t XM_HAS_INSTRUMENT = 0x02;

struct XmCell {
    uint8_t present = 0;  // one bit a field, note first
    uint8_t field[XM_CELL_FIELDS] = {};

    bool has(uint8_t bit) const { return (present & bit) != 0; }
    uint8_t note() const { return field[0]; }
    uint8_t instrument() const { return field[1]; }
    // A 0 note or instrument, which names none.
    bool namesNone() const
    {
        return (has(XM_HAS_NOTE) && note() == 0) || (has(XM_HAS_INSTRUMENT) && instrument() == 0);
    }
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

// Writes a cell packed: one byte for what it holds, then those fields. A
// cell that had a field taken out is never longer than it was.
void writeXmCell(const XmCell& cell, ByteWriter& out)
{
    out.u8(XM_PACKED | cell.present);
    for (int f = 0; f < XM_CELL_FIELDS; ++f) {
        if ((cell.present >> f) & 1)
            out.u8(cell.field[f]);
    }
}

void append(ByteWriter& out, const Bytes& from, uint64_t at, uint64_t count)
{
    out.bytes(from.data() + at, count);
}

// A sample as DUMB reads it: its frames (bytes, or 16-bit words), and its
// loop's first frame and the frame after its last.
struct XmSample {
    uint64_t data = 0;
    uint32_t bytes = 0;
    uint32_t loopStart = 0;
    uint32_t loopBytes = 0;
    uint8_t type = 0;
    int relativeNote = 0;

    uint32_t width() const { return (type & XM_SAMPLE_16_BIT) ? 2 : 1; }
    uint32_t frames() const { return bytes / width(); }
    uint32_t loopFrom() const { return loopStart / width(); }
    uint64_t loopTo() const { return (uint64_t{loopStart} + loopBytes) / width(); }
    // DUMB plays no loop that ends past the sample, and plays type 3 as a
    // ping-pong loop.
    bool looped() const { return (type & XM_SAMPLE_LOOP_MASK) != 0 && loopFrom() < loopTo() && loopTo() <= frames(); }
    bool pingPong() const { return (type & XM_SAMPLE_PING_PONG_LOOP) != 0; }
    bool loopTooShort() const { return looped() && loopTo() - loopFrom() < XM_MIN_LOOP_FRAMES; }
    bool relativeNoteOutOfRange() const
    {
        return relativeNote < XM_MIN_RELATIVE_NOTE || relativeNote > XM_MAX_RELATIVE_NOTE;
    }
};

// Where a checked XM's parts lie, and what the copy DUMB reads changes.
struct XmLayout {
    struct Pattern {
        uint64_t at = 0;
        uint32_t packedBytes = 0;
        // A cell has a 0 for its note or instrument.
        bool namesNone = false;
    };
    struct Instrument {
        uint64_t at = 0;
        uint32_t headerBytes = 0;
        uint32_t samples = 0;
        // The samples plus the empty slots its sample map names past them.
        uint32_t slots = 0;
        uint64_t sampleData = 0;
        std::vector<XmSample> sampleList;
    };
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
    // The highest instrument a cell names.
    uint32_t highestInstrument = 0;

    bool needsMending() const
    {
        if (highestInstrument > instruments.size())
            return true;
        for (const Pattern& p : patterns) {
            if (p.namesNone)
                return true;
        }
        for (const Instrument& i : instruments) {
            if (i.slots > i.samples)
                return true;
            for (const XmSample& s : i.sampleList) {
                if (s.loopTooShort() || s.relativeNoteOutOfRange())
                    return true;
            }
        }
        return false;
    }
};

// True when a pattern's packed data holds exactly its rows' cells, each one
// wholly inside it, and no note or instrument outside the format. DUMB
// decodes cells until the data ends, counting rows as it goes, and reads
// past the data for a cell that runs over the end.
bool checkXmCells(ByteReader data, uint64_t cells, XmLayout& layout, XmLayout::Pattern& pattern)
{
    XmCell cell;
    for (uint64_t i = 0; i < cells; ++i) {
        if (!readXmCell(data, cell))
            return false;
        // DUMB looks notes past key off up in the part of its note tables
        // that an XM never fills.
        if (cell.has(XM_HAS_NOTE) && cell.note() > XM_KEY_OFF)
            return false;
        if (cell.has(XM_HAS_INSTRUMENT)) {
            if (cell.instrument() > XM_INSTRUMENT_SLOTS)
                return false;
            layout.highestInstrument = std::max<uint32_t>(layout.highestInstrument, cell.instrument());
        }
        pattern.namesNone |= cell.namesNone();
    }
    return data.left() == 0;
}

// True when an instrument with samples holds nothing that DUMB's reader
// refuses once it has read it: an envelope that is on with more than twelve
// points or a point above 64, or an auto-vibrato wave form past the four.
// DUMB refuses such a tune only after reading the samples of the
// instruments before it, and does not free those.
bool checkXmInstrumentFields(const ByteReader& file, uint64_t at)
{
    for (int e = 0; e < 2; ++e) {
        uint32_t type = 0, points = 0;
        if (!file.u8At(at + XM_ENVELOPE_TYPE_AT[e], type) || !file.u8At(at + XM_ENVELOPE_COUNT_AT[e], points))
            return false;
        if (!(type & XM_ENVELOPE_ON))
            continue;
        if (points > XM_ENVELOPE_MAX_POINTS)
            return false;
        for (uint32_t p = 0; p < points; ++p) {
            uint32_t value = 0;
            if (!file.le16At(at + XM_ENVELOPE_POINTS_AT[e] + 4 * p + 2, value) || value > XM_ENVELOPE_MAX_VALUE)
                return false;
        }
    }
    uint32_t vibratoType = 0;
    return file.u8At(at + XM_VIBRATO_TYPE_AT, vibratoType) && vibratoType <= XM_MAX_VIBRATO_TYPE;
}

bool checkXm(const Bytes& bytes, XmLayout& layout)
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
    if (channels < 1 || channels > XM_MAX_CHANNELS || patterns > XM_MAX_PATTERNS || instruments > XM_INSTRUMENT_SLOTS)
        return false;
    if (speed < 1 || speed > XM_MAX_SPEED || bpm < 1 || bpm > XM_MAX_BPM)
        return false;

    if (!file.seek(XM_PREAMBLE_BYTES + headerBytes))
        return false;
    for (uint32_t p = 0; p < patterns; ++p) {
        XmLayout::Pattern pattern;
        pattern.at = file.at();
        uint32_t patternHeaderBytes = 0, packing = 0, rows = 0;
        if (!file.le32(patternHeaderBytes) || !file.u8(packing) || !file.le16(rows) || !file.le16(pattern.packedBytes))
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
        if (!file.part(pattern.packedBytes, packed))
            return false;
        // No packed data is an empty pattern, whatever its rows.
        if (pattern.packedBytes > 0 && !checkXmCells(packed, uint64_t{rows} * channels, layout, pattern))
            return false;
        layout.patterns.push_back(pattern);
    }

    // Each instrument: its header, then its samples' headers, then their data.
    for (uint32_t i = 0; i < instruments; ++i) {
        XmLayout::Instrument instrument;
        instrument.at = file.at();
        if (!file.le32At(instrument.at, instrument.headerBytes) ||
            !file.le16At(instrument.at + XM_SAMPLE_COUNT_AT, instrument.samples) ||
            instrument.samples > XM_SAMPLE_SLOTS)
            return false;
        uint32_t headerNeeded = instrument.samples ? XM_INSTRUMENT_WITH_SAMPLES_BYTES : XM_INSTRUMENT_HEAD_BYTES;
        if (instrument.headerBytes < headerNeeded || !file.skip(instrument.headerBytes))
            return false;
        instrument.slots = instrument.samples;
        if (instrument.samples > 0) {
            uint32_t sampleHeaderBytes = 0;
            uint8_t map[XM_NOTES];
            if (!file.le32At(instrument.at + XM_SAMPLE_HEADER_SIZE_AT, sampleHeaderBytes) ||
                sampleHeaderBytes != XM_SAMPLE_HEADER_BYTES ||
                !file.bytesAt(instrument.at + XM_SAMPLE_MAP_AT, map, sizeof map) ||
                !checkXmInstrumentFields(file, instrument.at))
                return false;
            // DUMB counts a note's slot on from the instrument's first
            // sample, into the next instruments' samples for a slot past its
            // own.
            for (uint8_t slot : map) {
                if (slot >= XM_SAMPLE_SLOTS)
                    return false;
                instrument.slots = std::max<uint32_t>(instrument.slots, slot + 1u);
            }
        }
        uint64_t data = file.at() + uint64_t{instrument.samples} * XM_SAMPLE_HEADER_BYTES;
        for (uint32_t s = 0; s < instrument.samples; ++s) {
            XmSample sample;
            uint64_t header = file.at() + s * XM_SAMPLE_HEADER_BYTES;
            uint32_t type = 0, relative = 0;
            if (!file.le32At(header, sample.bytes) ||
                !file.le32At(header + XM_SAMPLE_LOOP_START_AT, sample.loopStart) ||
                !file.le32At(header + XM_SAMPLE_LOOP_BYTES_AT, sample.loopBytes) ||
                !file.u8At(header + XM_SAMPLE_TYPE_AT, type) ||
                !file.u8At(header + XM_SAMPLE_RELATIVE_NOTE_AT, relative))
                return false;
            sample.type = static_cast<uint8_t>(type);
            sample.relativeNote = static_cast<int8_t>(relative);
            sample.data = data + instrument.sampleData;
            instrument.sampleData += sample.bytes;
            instrument.sampleList.push_back(sample);
        }
        if (!file.skip(uint64_t{instrument.samples} * XM_SAMPLE_HEADER_BYTES) || !file.skip(instrument.sampleData))
            return false;
        layout.instruments.push_back(instrument);
    }
    return true;
}

// A pattern's cells with every 0 note or instrument left out. Cells that
// hold none are copied byte for byte, so that no cell grows: the pattern
// stays within the size DUMB takes and its 16-bit size field.
void mendXmPattern(const Bytes& bytes, const XmLayout::Pattern& pattern, ByteWriter& out)
{
    ByteReader packed(bytes.data() + pattern.at + XM_PATTERN_HEADER_BYTES, pattern.packedBytes);
    Bytes cells;
    ByteWriter cellOut(cells);
    XmCell cell;
    for (uint64_t from = packed.at(); readXmCell(packed, cell); from = packed.at()) {
        if (!cell.namesNone()) {
            cellOut.bytes(packed.data() + from, packed.at() - from);
            continue;
        }
        if (cell.has(XM_HAS_NOTE) && cell.note() == 0)
            cell.present &= ~XM_HAS_NOTE;
        if (cell.has(XM_HAS_INSTRUMENT) && cell.instrument() == 0)
            cell.present &= ~XM_HAS_INSTRUMENT;
        writeXmCell(cell, cellOut);
    }
    append(out, bytes, pattern.at, XM_PACKED_SIZE_AT);
    out.le16(static_cast<uint32_t>(cells.size()));
    out.bytes(cells.data(), cells.size());
}

// The sample's frames as DUMB plays them, from its delta-coded data.
std::vector<int32_t> decodeXmSample(const Bytes& bytes, const XmSample& sample)
{
    std::vector<int32_t> frames(sample.frames());
    ByteReader data(bytes.data() + sample.data, sample.bytes);
    uint32_t delta = 0, value = 0;
    for (int32_t& frame : frames) {
        if (sample.width() == 2) {
            data.le16(delta);
            value = (value + delta) & 0xffff;
            frame = static_cast<int16_t>(value);
        } else {
            data.u8(delta);
            value = (value + delta) & 0xff;
            frame = static_cast<int8_t>(value);
        }
    }
    return frames;
}

void encodeXmSample(const std::vector<int32_t>& frames, uint32_t width, ByteWriter& out)
{
    int32_t previous = 0;
    for (int32_t frame : frames) {
        uint32_t delta = static_cast<uint32_t>(frame - previous);
        if (width == 2)
            out.le16(delta & 0xffff);
        else
            out.u8(delta & 0xff);
        previous = frame;
    }
}

// A sample whose loop is shorter than XM_MIN_LOOP_FRAMES, written with its
// loop repeated until it is not: DUMB renders it sample for sample as the
// original. A ping-pong loop is written out forwards and back as one
// forward loop, which DUMB renders within about a thousandth of full scale
// of the original at its turns. Frames past the loop, which DUMB drops, are left
// out; a 16-bit sample's odd last byte is kept, as DUMB may read it. The
// header, already copied to headerAt, gets the new lengths and loop type.
void unrollXmLoop(const Bytes& bytes, const XmSample& sample, uint64_t headerAt, ByteWriter& out)
{
    std::vector<int32_t> frames = decodeXmSample(bytes, sample);
    uint32_t from = sample.loopFrom();
    std::vector<int32_t> once(frames.begin() + from, frames.begin() + sample.loopTo());
    if (sample.pingPong())
        once.insert(once.end(), once.rbegin(), once.rend());
    frames.resize(from);
    while (frames.size() - from < XM_MIN_LOOP_FRAMES)
        frames.insert(frames.end(), once.begin(), once.end());
    uint32_t width = sample.width();
    uint32_t odd = sample.bytes % width;
    out.le32At(headerAt, static_cast<uint32_t>(frames.size()) * width + odd);
    out.le32At(headerAt + XM_SAMPLE_LOOP_START_AT, from * width);
    out.le32At(headerAt + XM_SAMPLE_LOOP_BYTES_AT, static_cast<uint32_t>(frames.size() - from) * width);
    out.u8At(headerAt + XM_SAMPLE_TYPE_AT, (sample.type & ~XM_SAMPLE_LOOP_MASK) | XM_SAMPLE_FORWARD_LOOP);
    encodeXmSample(frames, width, out);
    if (odd)
        out.u8(bytes[sample.data + sample.bytes - 1]);
}

// A copy of a checked XM that names only what it holds and that DUMB plays
// at a bounded cost, played as a tracker plays the original: a 0 note or
// instrument in a cell is left out (DUMB would take note 0 for a key off,
// and instrument 0 as the one before its table's first); instruments past
// the last are added, each with one sample of no length, so their notes are
// silent; each instrument gets an empty sample for every slot its sample
// map names past its samples; relative notes are kept to C-0 to B-7; and
// short loops are written out longer. Bytes after the last instrument, which
// DUMB does not read, are left out.
Bytes mendedXm(const Bytes& bytes, const XmLayout& layout)
{
    Bytes copy;
    ByteWriter out(copy);
    append(out, bytes, 0, XM_PREAMBLE_BYTES + XM_HEADER_BYTES);
    uint32_t held = static_cast<uint32_t>(layout.instruments.size());
    uint32_t instruments = std::max(held, layout.highestInstrument);
    out.le16At(XM_INSTRUMENT_COUNT_AT, instruments);

    for (const XmLayout::Pattern& pattern : layout.patterns) {
        if (pattern.namesNone)
            mendXmPattern(bytes, pattern, out);
        else
            append(out, bytes, pattern.at, XM_PATTERN_HEADER_BYTES + pattern.packedBytes);
    }

    for (const XmLayout::Instrument& instrument : layout.instruments) {
        uint64_t sampleHeaders = uint64_t{instrument.samples} * XM_SAMPLE_HEADER_BYTES;
        uint64_t at = out.size();
        append(out, bytes, instrument.at, instrument.headerBytes + sampleHeaders);
        uint64_t headers = at + instrument.headerBytes;
        if (instrument.slots > instrument.samples) {
            out.le16At(at + XM_SAMPLE_COUNT_AT, instrument.slots);
            // A sample of no length: DUMB keeps its slot and plays nothing.
            out.fill(uint64_t{instrument.slots - instrument.samples} * XM_SAMPLE_HEADER_BYTES, 0);
        }
        for (size_t s = 0; s < instrument.sampleList.size(); ++s) {
            const XmSample& sample = instrument.sampleList[s];
            uint64_t header = headers + s * XM_SAMPLE_HEADER_BYTES;
            if (sample.relativeNoteOutOfRange()) {
                int note = std::min(std::max(sample.relativeNote, XM_MIN_RELATIVE_NOTE), XM_MAX_RELATIVE_NOTE);
                out.u8At(header + XM_SAMPLE_RELATIVE_NOTE_AT, static_cast<uint8_t>(note));
            }
            if (sample.loopTooShort())
                unrollXmLoop(bytes, sample, header, out);
            else
                append(out, bytes, sample.data, sample.bytes);
        }
    }
    for (uint32_t i = held; i < instruments; ++i) {
        // An instrument of one sample of no length. DUMB reads an
        // instrument's envelopes, vibrato and fadeout only when it has
        // samples, and plays a key off by its envelope's flags: with none, it
        // would read them unset. All zero: blank name, no envelopes, no
        // vibrato, every note on the one sample.
        out.le32(XM_INSTRUMENT_WITH_SAMPLES_BYTES);
        out.fill(XM_INSTRUMENT_WITH_SAMPLES_BYTES - 4, 0);
        out.le16At(out.size() - XM_INSTRUMENT_WITH_SAMPLES_BYTES + XM_SAMPLE_COUNT_AT, 1);
        out.le32At(out.size() - XM_INSTRUMENT_WITH_SAMPLES_BYTES + XM_SAMPLE_HEADER_SIZE_AT, XM_SAMPLE_HEADER_BYTES);
        out.fill(XM_SAMPLE_HEADER_BYTES, 0);
    }
    return copy;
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
// that the header promises all lie inside the file. Nothing in a MOD's cells
// sends DUMB outside its tables: its player checks a cell's sample number
// against the sample count before it uses it, and a MOD's notes, which come
// from periods, never reach the instrument table an XM's key off reads.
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
    XmLayout layout;
    if (!readFileBytes(path, MAX_MODULE_FILE_BYTES, bytes) || !checkXm(bytes, layout))
        return nullptr;
    if (layout.needsMending())
        bytes = mendedXm(bytes, layout);
    return readFromMemory(bytes, dumb_read_xm_quick);
}

DUH* loadCheckedMod(const char* path)
{
    Bytes bytes;
    if (!readFileBytes(path, MAX_MODULE_FILE_BYTES, bytes) || !promisesReadableMod(bytes))
        return nullptr;
    return readFromMemory(bytes, dumb_read_mod_quick);
}
