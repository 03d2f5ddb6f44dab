/*
 * Writes XM and MOD modules byte by byte through ByteWriter, finds and rewrites parts of an XM,
 * and walks an XM the way a loader does. xmBytes lays out the header, the order table, each
 * pattern packed into its own buffer so its size is known before its header, then each instrument
 * with one sample. xmInstrumentAt and xmIndexFault both step over patterns by the packed size at
 * header offset 7, then over instruments by header size plus their samples' data lengths.
 */
#include "support/TuneBytes.h"

#include "frame/checked/ByteWriter.h"
#include "support/Fixtures.h"

#include <algorithm>

namespace tune_bytes {

namespace {

// Writes exactly `width` bytes, cutting longer text and padding shorter text with zeros.
void putText(ByteWriter& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out.u8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// XM sample data is delta-coded: each frame is stored as its difference from the one before,
// wrapped to 8 or 16 bits. For the square wave, frame 0 stores 96, and frame 16 (value -96) stores
// -192, which & 0xff gives 64.
void putSampleFrames(ByteWriter& out, const XmInstrument& instrument)
{
    int previous = 0;
    for (int i = 0; i < instrument.frames; ++i) {
        // With no wave, the value flips between 96 and -96 every 16 frames; a given wave needs at
        // least `frames` entries.
        int value = instrument.wave.empty() ? ((i / 16) % 2 ? 96 : -96) : instrument.wave[i];
        if (instrument.sixteenBit) {
            value *= 256;
            out.le16(static_cast<uint32_t>(value - previous) & 0xffff);
        } else {
            out.u8(static_cast<uint32_t>(value - previous) & 0xff);
        }
        previous = value;
    }
}

} // namespace

int XmTune::addPattern(int rows)
{
    // The new rows use `channels` as it is at this call, with every field -1, so each cell packs
    // to a lone 0x80.
    patterns.emplace_back(static_cast<size_t>(rows), std::vector<XmCell>(static_cast<size_t>(channels)));
    return static_cast<int>(patterns.size()) - 1;
}

Bytes xmBytes(const XmTune& tune)
{
    Bytes bytes;
    ByteWriter out(bytes);
    putText(out, "Extended Module: ", 17);
    putText(out, tune.title, 20);
    out.u8(0x1a);
    putText(out, "fixture", 20);
    out.le16(0x0104);
    // The header size counts from offset 60, so 60 + 276 puts the first pattern at 336,
    // XM_FIRST_PATTERN.
    out.le32(276);
    out.le16(static_cast<uint32_t>(tune.order.size()));
    out.le16(0);  // restart position
    out.le16(static_cast<uint32_t>(tune.channels));
    out.le16(static_cast<uint32_t>(tune.patterns.size()));
    out.le16(static_cast<uint32_t>(tune.instruments.size()));
    out.le16(1);  // linear frequencies
    out.le16(static_cast<uint32_t>(tune.speed));
    out.le16(static_cast<uint32_t>(tune.bpm));
    for (size_t i = 0; i < 256; ++i)
        out.u8(i < tune.order.size() ? static_cast<uint8_t>(tune.order[i]) : 0);
    for (const auto& rows : tune.patterns) {
        Bytes packedBytes;
        ByteWriter packed(packedBytes);
        for (const auto& row : rows) {
            for (const XmCell& cell : row) {
                // The volume column (third field) is always left out, and the parameter is written
                // only with an effect.
                const int fields[5] = {cell.note, cell.instrument, -1, cell.effect, cell.effect >= 0 ? cell.param : -1};
                // Bit 7 marks a packed cell and bits 0 to 4 say which fields follow: note 49 with
                // instrument 1 and nothing else gives 0x83, then 49 and 1.
                uint8_t lead = 0x80;
                for (int f = 0; f < 5; ++f)
                    lead |= fields[f] >= 0 ? 1 << f : 0;
                // An unpacked cell has no lead byte and all five bytes, fields left out written as
                // 0 by the max.
                if (!cell.unpacked)
                    packed.u8(lead);
                for (int f = 0; f < 5; ++f) {
                    if (cell.unpacked || fields[f] >= 0)
                        packed.u8(static_cast<uint8_t>(std::max(fields[f], 0)));
                }
            }
        }
        // The pattern header is 9 bytes: its length, packing type 0, rows at offset 5 and packed
        // size at offset 7, the offsets the editing functions below rely on.
        out.le32(9);
        out.u8(0);
        out.le16(static_cast<uint32_t>(rows.size()));
        out.le16(static_cast<uint32_t>(packedBytes.size()));
        out.bytes(packedBytes.data(), packedBytes.size());
    }
    for (const XmInstrument& instrument : tune.instruments) {
        // The 243-byte header ends after the map (29 + 4 + 96), 110 envelope and vibrato bytes,
        // fadeout and two reserved bytes; xmInstrumentAt skips by this size.
        out.le32(243);
        putText(out, "instrument", 22);
        out.u8(0);
        out.le16(1);   // samples
        out.le32(40);  // sample header size
        out.bytes(instrument.map.data(), instrument.map.size());
        out.fill(48 + 48 + 14, 0);  // envelopes off
        out.le16(0);   // fadeout
        out.le16(0);
        // Lengths and loop points are in bytes, so 64 sixteen-bit frames give 128.
        uint32_t width = instrument.sixteenBit ? 2 : 1;
        out.le32(static_cast<uint32_t>(instrument.frames) * width);
        out.le32(static_cast<uint32_t>(instrument.loopStart) * width);
        out.le32(static_cast<uint32_t>(instrument.loopFrames) * width);
        out.u8(64);  // volume
        out.u8(static_cast<uint8_t>(instrument.finetune));
        // Loop type 0 plays once, 1 loops forward, 2 ping-pongs; bit 4 marks 16-bit data.
        uint8_t loop = instrument.loopFrames == 0 ? 0 : instrument.pingPong ? 2 : 1;
        out.u8(loop | (instrument.sixteenBit ? 0x10 : 0));
        out.u8(static_cast<uint8_t>(instrument.panning));
        out.u8(static_cast<uint8_t>(instrument.relativeNote));
        out.u8(0);
        putText(out, "sample", 22);
        putSampleFrames(out, instrument);
    }
    return bytes;
}

Bytes emptyXm(const std::string& title)
{
    XmTune tune;
    tune.title = title;
    tune.addPattern(64);
    return xmBytes(tune);
}

Bytes modBytes(const std::string& title)
{
    // MOD lengths count 2-byte words, so 128 words match the 256 data bytes written at the end.
    const uint32_t sampleWords = 128;
    Bytes bytes;
    ByteWriter out(bytes);
    putText(out, title, 20);
    for (int s = 0; s < 31; ++s) {
        putText(out, "", 22);
        bool used = s == 0;
        out.be16(used ? sampleWords : 0);
        out.u8(0);             // finetune
        out.u8(used ? 64 : 0); // volume
        out.be16(0);           // loop start
        // An unused sample gets a repeat length of 1 word; the used one loops over its whole
        // length.
        out.be16(used ? sampleWords : 1);
    }
    // Song length 1 and a restart byte, then all 128 order entries play pattern 0; the tag lands
    // at 20 + 31 * 30 + 130 = 1080.
    out.u8(1);
    out.u8(0);
    out.fill(128, 0);
    putText(out, "M.K.", 4);
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            if (row == 0 && channel == 0) {
                const uint32_t period = 428;  // C-2
                out.be16(period & 0x0fff);
                // Sample 1's low nibble goes in the high nibble of the cell's third byte; its high
                // nibble, 0, leaves the period's byte alone.
                out.u8(1 << 4);  // sample 1, no effect
                out.u8(0);
            } else {
                out.fill(4, 0);
            }
        }
    }
    // Alternates 16 bytes of -96 and 96 as signed 8-bit values, the same square wave as the XM
    // default.
    for (uint32_t i = 0; i < sampleWords * 2; ++i)
        out.u8((i / 16) % 2 ? 0x60 : 0xa0);
    return bytes;
}

size_t xmInstrumentAt(const Bytes& xm, uint32_t instrument)
{
    size_t at = XM_FIRST_PATTERN;
    for (uint32_t p = 0; p < getLe16(xm, XM_PATTERNS); ++p)
        at += XM_PATTERN_HEADER + getLe16(xm, at + 7);
    for (uint32_t i = 0; i < instrument; ++i) {
        uint32_t samples = getLe16(xm, at + XM_SAMPLE_COUNT);
        // Past the instrument header come its sample headers, 40 bytes each with the data length
        // first, then all their data.
        at += getLe32(xm, at);
        uint64_t sampleData = 0;
        for (uint32_t s = 0; s < samples; ++s, at += 40)
            sampleData += getLe32(xm, at);
        at += sampleData;
    }
    return at;
}

void replaceFirstPattern(Bytes& xm, uint32_t rows, const Bytes& packed)
{
    // The old size at offset 7 is read before erasing, and every byte after the pattern moves by
    // the difference in size.
    auto data = xm.begin() + XM_FIRST_PATTERN + XM_PATTERN_HEADER;
    data = xm.erase(data, data + getLe16(xm, XM_FIRST_PATTERN + 7));
    xm.insert(data, packed.begin(), packed.end());
    ByteWriter out(xm);
    out.le16At(XM_FIRST_PATTERN + 5, rows);
    out.le16At(XM_FIRST_PATTERN + 7, static_cast<uint32_t>(packed.size()));
}

Bytes emptyCells(size_t count) { return Bytes(count, 0x80); }

void toFifteenSamples(Bytes& mod)
{
    // Keeps the title and the first 15 sample headers (20 + 15 * 30 bytes), then song length and
    // orders, dropping samples 16 to 31 and the tag.
    Bytes old(mod.begin(), mod.begin() + 20 + 15 * 30);
    old.insert(old.end(), mod.begin() + MOD_SONG_LENGTH, mod.begin() + MOD_TAG);
    old.insert(old.end(), mod.begin() + MOD_HEADER, mod.end());
    mod = old;
}

std::string xmIndexFault(const Bytes& xm)
{
    uint32_t instruments = getLe16(xm, XM_INSTRUMENTS);
    size_t at = XM_FIRST_PATTERN;
    for (uint32_t p = 0; p < getLe16(xm, XM_PATTERNS); ++p) {
        size_t data = at + XM_PATTERN_HEADER;
        size_t end = data + getLe16(xm, at + 7);
        if (end > xm.size())
            return "pattern " + std::to_string(p) + " is cut";
        for (size_t cell = data, number = 0; cell < end; ++number) {
            std::string where = "pattern " + std::to_string(p) + ", cell " + std::to_string(number);
            // Without bit 7 the byte is not consumed: it is the note of a cell holding all five
            // fields.
            uint8_t mask = xm[cell] & 0x80 ? xm[cell++] & 31 : 31;
            uint8_t fields[5] = {};
            for (int f = 0; f < 5; ++f) {
                if ((mask >> f) & 1)
                    fields[f] = cell < end ? xm[cell++] : 0;
            }
            if ((mask & 1) && (fields[0] < 1 || fields[0] > 97))
                return where + " has note " + std::to_string(fields[0]);
            if ((mask & 2) && (fields[1] < 1 || fields[1] > instruments))
                return where + " names instrument " + std::to_string(fields[1]) + " of " + std::to_string(instruments);
        }
        at = end;
    }
    for (uint32_t i = 0; i < instruments; ++i) {
        // The sample count is read only if its bytes are there, and the whole note map must fit
        // when there are samples.
        uint32_t samples = at + XM_SAMPLE_COUNT + 2 <= xm.size() ? getLe16(xm, at + XM_SAMPLE_COUNT) : 0;
        if (at + (samples ? XM_SAMPLE_MAP + 96 : XM_SAMPLE_COUNT + 2) > xm.size())
            return "instrument " + std::to_string(i + 1) + " is cut";
        if (samples == 0)
            return "instrument " + std::to_string(i + 1) + " has no samples, so DUMB leaves its envelopes unset";
        for (size_t note = 0; note < 96; ++note) {
            if (xm[at + XM_SAMPLE_MAP + note] >= samples)
                return "instrument " + std::to_string(i + 1) + " maps a note to sample slot " +
                       std::to_string(xm[at + XM_SAMPLE_MAP + note]) + " of " + std::to_string(samples);
        }
        at += getLe32(xm, at);
        uint64_t sampleData = 0;
        for (uint32_t s = 0; s < samples; ++s, at += 40)
            sampleData += getLe32(xm, at);
        at += sampleData;
    }
    return "";
}

} // namespace tune_bytes
