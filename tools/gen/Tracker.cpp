/*
 * Turns a tracker Song into XM or four-channel MOD bytes. Each writer checks the song against its
 * format's limits, builds the whole file in a Bytes buffer in memory, and only then hands it to
 * save, so a song rejected by the checks never reaches the file. XM keeps each instrument's rate
 * through relative note and finetune and stores 16-bit delta samples. MOD has no transpose, so the
 * rate offset is folded into every pattern note's period, and samples are stored as 8-bit.
 */
#include "Tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tracker {

namespace {

// Growable byte buffer with little-endian writers for XM and a big-endian one for MOD.
class Bytes {
public:
    std::vector<uint8_t> data;

    void u8(unsigned v) { data.push_back(static_cast<uint8_t>(v)); }
    void u16le(unsigned v)
    {
        // Low byte first: 0x0104 is stored as 04 01.
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32le(uint32_t v)
    {
        u16le(v & 0xFFFF);
        u16le(v >> 16);
    }
    void u16be(unsigned v)
    {
        u8(v >> 8);
        u8(v & 0xFF);
    }
    // Fixed-size text, padded with the given byte.
    void text(const std::string& s, size_t size, uint8_t pad = 0)
    {
        // Longer strings are cut and shorter ones padded, so the field always takes exactly size
        // bytes.
        for (size_t i = 0; i < size; ++i)
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : pad);
    }
    void zeros(size_t n) { data.insert(data.end(), n, 0); }
};

// Returns false if the file cannot be opened, if the write is short or if closing fails; only the
// open failure prints a message.
bool save(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data.data(), 1, bytes.data.size(), file) == bytes.data.size();
    return std::fclose(file) == 0 && ok;
}

int16_t to16(float v)
{
    // The value is clamped to -1..1 before scaling, so 1.2 gives 32767 and -1 gives -32767.
    return static_cast<int16_t>(std::lround(std::min(1.0f, std::max(-1.0f, v)) * 32767.0f));
}

// Same clamp at 8 bits: 0.5 gives lround(63.5) = 64.
int8_t to8(float v) { return static_cast<int8_t>(std::lround(std::min(1.0f, std::max(-1.0f, v)) * 127.0f)); }

bool fail(const std::string& path, const char* why)
{
    std::fprintf(stderr, "%s: %s\n", path.c_str(), why);
    return false;
}

}  // namespace

bool writeXm(const std::string& path, const Song& song)
{
    // XM allows 1 to 256 order entries, up to 256 patterns, up to 128 instruments and 1 to 32
    // channels.
    if (song.order.empty() || song.order.size() > 256 || song.patterns.size() > 256 ||
        song.instruments.size() > 128 || song.channels < 1 || song.channels > 32)
        return fail(path, "song does not fit the XM format");
    Bytes out;
    // Fixed header: ID text, title padded with spaces, 0x1A, tracker name, then version 1.04.
    out.text("Extended Module: ", 17);
    out.text(song.title, 20, ' ');
    out.u8(0x1A);
    out.text("Draxelon generator", 20, ' ');
    out.u16le(0x0104);
    // Header size counted from this field: 4 bytes for the field, 16 bytes of word fields and the
    // 256-byte order table make 276.
    out.u32le(276);
    out.u16le(static_cast<unsigned>(song.order.size()));
    out.u16le(0);  // restart position: the song flows back into its start
    out.u16le(song.channels);
    out.u16le(static_cast<unsigned>(song.patterns.size()));
    out.u16le(static_cast<unsigned>(song.instruments.size()));
    out.u16le(1);  // linear frequency table
    out.u16le(song.speed);
    out.u16le(song.bpm);
    // The order table always takes 256 bytes, with unused slots set to 0.
    for (int i = 0; i < 256; ++i)
        out.u8(i < static_cast<int>(song.order.size()) ? song.order[i] : 0);

    for (const Pattern& pattern : song.patterns) {
        // Every pattern must use the song's channel count and have 1 to 256 rows.
        if (pattern.channels != song.channels || pattern.rows < 1 || pattern.rows > 256)
            return fail(path, "pattern shape does not match the song");
        Bytes packed;
        for (const Cell& cell : pattern.cells) {
            // MIDI 60 becomes XM note 60 - 11 = 49, note off becomes 97, and an empty note stays
            // 0.
            int note = 0;
            if (cell.note == NOTE_OFF)
                note = 97;
            else if (cell.note != NO_NOTE)
                note = cell.note - 11;  // XM note 1 is C-0, MIDI 12
            if (note < 0 || note > 97)
                return fail(path, "note out of the XM range");
            // Volume column bytes 0x10..0x50 set volume 0..64, so a volume of 0 is still written
            // as 0x10, while -1 leaves the column empty.
            int volume = cell.volume >= 0 ? 0x10 + std::min(64, cell.volume) : 0;
            // Bit 7 marks a packed cell, and bits 0-4 say which of the note, instrument, volume,
            // effect and parameter bytes follow, in that order. An empty cell is the single byte
            // 0x80.
            uint8_t flags = 0x80;
            if (note)
                flags |= 1;
            if (cell.instrument)
                flags |= 2;
            if (volume)
                flags |= 4;
            if (cell.effect)
                flags |= 8;
            if (cell.param)
                flags |= 16;
            packed.u8(flags);
            if (note)
                packed.u8(note);
            if (cell.instrument)
                packed.u8(cell.instrument);
            if (volume)
                packed.u8(volume);
            if (cell.effect)
                packed.u8(cell.effect);
            if (cell.param)
                packed.u8(cell.param);
        }
        // Pattern header: its length of 9, packing type 0, row count and packed data size.
        out.u32le(9);
        out.u8(0);
        out.u16le(pattern.rows);
        out.u16le(static_cast<unsigned>(packed.data.size()));
        out.data.insert(out.data.end(), packed.data.begin(), packed.data.end());
    }

    for (const Instrument& instrument : song.instruments) {
        if (instrument.envelope.points.size() > 12)
            return fail(path, "envelope has more than 12 points");
        // Relative note and finetune put the nominal note at the data's rate.
        // With the linear table, real note 48 (C-4, MIDI 60) plays at 8363 Hz.
        double shift = 12.0 * std::log2(instrument.rate / 8363.0) + 60 - instrument.nominalNote;
        int relative = static_cast<int>(std::lround(shift));
        int finetune = static_cast<int>(std::lround((shift - relative) * 128.0));
        finetune = std::max(-128, std::min(127, finetune));

        // Instrument header size of 263 counted from this field, then the name, type 0, one sample
        // and a sample header size of 40.
        out.u32le(263);
        out.text(instrument.name, 22);
        out.u8(0);
        out.u16le(1);
        out.u32le(40);
        out.zeros(96);  // every note plays sample 0
        const Envelope& env = instrument.envelope;
        // The volume envelope always fills 12 (tick, level) word pairs; unused pairs are zero and
        // levels clamp to 64.
        for (int i = 0; i < 12; ++i) {
            if (i < static_cast<int>(env.points.size())) {
                out.u16le(env.points[i].first);
                out.u16le(std::min(64, env.points[i].second));
            } else {
                out.u16le(0);
                out.u16le(0);
            }
        }
        out.zeros(48);  // no panning envelope
        // Only the volume point count and sustain are set; loop points and all panning fields stay
        // 0.
        out.u8(static_cast<unsigned>(env.points.size()));
        out.u8(0);
        out.u8(env.sustain >= 0 ? env.sustain : 0);
        out.u8(0);
        out.u8(0);
        out.u8(0);
        out.u8(0);
        out.u8(0);
        // Bit 0 turns the volume envelope on and bit 1 adds sustain; an empty envelope stays off.
        out.u8(env.points.empty() ? 0 : (1 | (env.sustain >= 0 ? 2 : 0)));
        out.u8(0);
        out.u8(0);  // sine vibrato
        out.u8(0);
        out.u8(instrument.vibratoDepth);
        out.u8(instrument.vibratoRate);
        out.u16le(instrument.fadeout);
        out.u16le(0);
        out.zeros(20);  // pads the header to 263 bytes

        const uint32_t length = static_cast<uint32_t>(instrument.data.size());
        // Length and loop values are in bytes, so each 16-bit frame counts twice; a one-shot gets
        // loop start 0.
        out.u32le(length * 2);
        out.u32le(instrument.loopLength ? instrument.loopStart * 2 : 0);
        out.u32le(instrument.loopLength * 2);
        out.u8(std::min(64, instrument.volume));
        out.u8(static_cast<uint8_t>(static_cast<int8_t>(finetune)));
        out.u8((instrument.loopLength ? 1 : 0) | 0x10);  // forward loop, 16-bit
        out.u8(std::min(255, instrument.panning));
        out.u8(static_cast<uint8_t>(static_cast<int8_t>(relative)));
        out.u8(0);
        out.text(instrument.name, 22);
        // Each sample is stored as its difference from the previous one, starting from 0 and
        // wrapping in 16 bits.
        int16_t previous = 0;
        for (float v : instrument.data) {
            int16_t s = to16(v);
            out.u16le(static_cast<uint16_t>(static_cast<int16_t>(s - previous)));
            previous = s;
        }
    }
    return save(path, out);
}

bool writeMod(const std::string& path, const Song& song)
{
    // Amiga periods, finetune 0, C-1 to B-3 (MIDI 48 to 83).
    static const int periods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    // MOD needs exactly 4 channels, 1 to 128 order entries and at most 31 instruments.
    if (song.channels != 4 || song.order.empty() || song.order.size() > 128 || song.instruments.size() > 31)
        return fail(path, "song does not fit the MOD format");
    // ProTracker plays C-2 (MIDI 60) at 8363 Hz and has no transpose: a
    // sample whose rate sits whole semitones away is played that many
    // semitones higher or lower in the patterns instead.
    std::vector<double> shifts;
    for (const Instrument& instrument : song.instruments) {
        // atC2 is the rate at which MIDI 60 would sound true: rate 8363 with nominal note 48 gives
        // 16726 and a shift of 12.
        double atC2 = instrument.rate * std::pow(2.0, (60 - instrument.nominalNote) / 12.0);
        shifts.push_back(12.0 * std::log2(atC2 / 8363.0));
    }
    Bytes out;
    out.text(song.title, 20);
    for (size_t i = 0; i < 31; ++i) {
        // Unused slots of the 31 still take 30 bytes: an empty name, zero length, and repeat
        // length 1 as for a one-shot.
        if (i >= song.instruments.size()) {
            out.zeros(22);
            out.u16be(0);
            out.u8(0);
            out.u8(0);
            out.u16be(0);
            out.u16be(1);
            continue;
        }
        const Instrument& instrument = song.instruments[i];
        // Offsets of up to 0.1 semitone from a whole number are rounded away; larger fractions
        // cannot be expressed.
        if (std::fabs(shifts[i] - std::lround(shifts[i])) > 0.1)
            return fail(path, "sample rate is not a whole number of semitones from the ProTracker C-2 rate");
        // Lengths are in 16-bit words rounded up: 5 samples give 3 words, and the sixth byte is
        // written as 0.
        size_t words = (instrument.data.size() + 1) / 2;
        if (words > 65535)
            return fail(path, "sample too long for MOD");
        out.text(instrument.name, 22);
        out.u16be(static_cast<unsigned>(words));
        out.u8(0);
        out.u8(std::min(64, instrument.volume));
        if (instrument.loopLength) {
            // Loop points are halved into words; a one-shot uses start 0 and length 1.
            out.u16be(instrument.loopStart / 2);
            out.u16be(instrument.loopLength / 2);
        } else {
            out.u16be(0);
            out.u16be(1);
        }
    }
    out.u8(static_cast<unsigned>(song.order.size()));
    out.u8(0);  // restart at the first position
    // Unused order slots stay 0: the pattern count comes from all 128.
    for (int i = 0; i < 128; ++i)
        out.u8(i < static_cast<int>(song.order.size()) ? song.order[i] : 0);
    // This tag marks a 31-instrument, 4-channel module.
    out.text("M.K.", 4);
    for (const Pattern& pattern : song.patterns) {
        // Every MOD pattern must be exactly 64 rows by 4 channels.
        if (pattern.rows != 64 || pattern.channels != 4)
            return fail(path, "MOD patterns have 64 rows of 4 channels");
        for (const Cell& cell : pattern.cells) {
            int period = 0;
            // Only real notes (0 or above) get a period, so a note off or an empty note leaves
            // period 0.
            if (cell.note >= 0) {
                if (cell.instrument < 1 || cell.instrument > static_cast<int>(song.instruments.size()))
                    return fail(path, "a MOD note needs its instrument");
                // With a shift of 12, MIDI 60 uses index 60 + 12 - 48 = 24, which is period 214.
                int index = cell.note + static_cast<int>(std::lround(shifts[cell.instrument - 1])) - 48;
                if (index < 0 || index >= 36)
                    return fail(path, "note out of the ProTracker range");
                period = periods[index];
            }
            // An effect already in the cell wins, and the cell's volume or note off is then
            // dropped.
            int effect = cell.effect;
            int param = cell.param;
            // No volume column: a volume becomes Cxx, a note off C00.
            if (effect == 0 && param == 0) {
                if (cell.note == NOTE_OFF) {
                    effect = 0xC;
                    param = 0;
                } else if (cell.volume >= 0) {
                    effect = 0xC;
                    param = std::min(64, cell.volume);
                }
            }
            // Four bytes per cell: the instrument's high nibble with the 12-bit period, then its
            // low nibble with the effect, then the parameter.
            out.u8((cell.instrument & 0xF0) | (period >> 8));
            out.u8(period & 0xFF);
            out.u8(((cell.instrument & 0x0F) << 4) | (effect & 0x0F));
            out.u8(param);
        }
    }
    // Sample data follows the patterns in instrument order as signed 8-bit bytes, padded with a
    // zero to the word count.
    for (const Instrument& instrument : song.instruments) {
        size_t words = (instrument.data.size() + 1) / 2;
        for (size_t i = 0; i < words * 2; ++i)
            out.u8(static_cast<uint8_t>(i < instrument.data.size() ? to8(instrument.data[i]) : 0));
    }
    return save(path, out);
}

}  // namespace tracker
