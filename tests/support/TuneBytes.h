#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Tracker modules made from scratch for the music tests, the places where
// tests change an XM or a MOD, and a reading of what an XM hands DUMB.
// XM fields are little-endian, MOD fields big-endian.
namespace tune_bytes {

using Bytes = std::vector<uint8_t>;

// One cell of an XM pattern; -1 leaves a field out. An unpacked cell holds
// all five fields, 0 for those left out.
struct XmCell {
    int note = -1;  // 1..96 = C-0..B-7, 97 = key off
    int instrument = -1;
    int effect = -1;
    int param = 0;
    bool unpacked = false;
};

const int C4 = 49, D4 = 51, KEY_OFF = 97;

// An instrument of one 8-bit or 16-bit sample.
struct XmInstrument {
    // Sample slot of each of the 96 notes.
    std::vector<uint8_t> map = std::vector<uint8_t>(96, 0);
    // The sample's frames, -128..127 (scaled by 256 when 16-bit); empty for
    // a square wave of `frames` frames.
    std::vector<int> wave;
    int frames = 64;
    int loopStart = 0;
    int loopFrames = 64;  // 0 plays it once
    bool pingPong = false;
    bool sixteenBit = false;
    int relativeNote = 0;
    int finetune = 0;
    int panning = 128;
};

struct XmTune {
    std::string title = "fixture";
    int channels = 4;
    int speed = 6;
    int bpm = 125;
    std::vector<int> order = {0};
    // Each pattern's rows of `channels` cells.
    std::vector<std::vector<std::vector<XmCell>>> patterns;
    std::vector<XmInstrument> instruments;

    // Adds a pattern of empty cells and returns its number.
    int addPattern(int rows);
};

Bytes xmBytes(const XmTune& tune);
// An XM of one empty pattern and no instruments.
Bytes emptyXm(const std::string& title);
// A four-channel "M.K." module: one pattern with a looped square-wave
// sample struck on its first row.
Bytes modBytes(const std::string& title);

// Where an XM keeps its fields: the header's size, song length, channel,
// pattern and instrument counts, speed and BPM; the first pattern; and in
// an instrument, its sample count and note-to-sample map.
const size_t XM_HEADER_SIZE = 60, XM_SONG_LENGTH = 64, XM_CHANNELS = 68, XM_PATTERNS = 70, XM_INSTRUMENTS = 72,
             XM_SPEED = 76, XM_BPM = 78, XM_FIRST_PATTERN = 336, XM_PATTERN_HEADER = 9;
const size_t XM_SAMPLE_COUNT = 27, XM_SAMPLE_MAP = 33;
// In an instrument with samples: its envelopes' points (a 16-bit tick and a
// 16-bit value each), their point counts and types (bit 0 on), and its
// auto-vibrato's wave form.
const size_t XM_VOLUME_ENVELOPE = 129, XM_PANNING_ENVELOPE = 177, XM_VOLUME_POINTS = 225, XM_PANNING_POINTS = 226,
             XM_VOLUME_ENVELOPE_TYPE = 233, XM_PANNING_ENVELOPE_TYPE = 234, XM_VIBRATO_TYPE = 235;
// The same in a MOD: song length, order table, tag and the end of the header.
const size_t MOD_SONG_LENGTH = 950, MOD_ORDERS = 952, MOD_TAG = 1080, MOD_HEADER = 1084;

// Where an XM's instrument (0 for the first) starts: after every pattern's
// header and packed data, and the instruments before it.
size_t xmInstrumentAt(const Bytes& xm, uint32_t instrument);
// Gives an XM's first pattern `rows` rows and the packed data given.
void replaceFirstPattern(Bytes& xm, uint32_t rows, const Bytes& packed);
// Packed cells that are all empty (one byte each).
Bytes emptyCells(size_t count);
// The older MOD layout: 15 samples and no tag. A tune whose samples all fit
// in it.
void toFifteenSamples(Bytes& mod);

// The first number in an XM that DUMB would take as an index and that
// names nothing the file holds, or that DUMB would leave unset: a cell's
// note past key off (1..97) or instrument outside 1..count, an instrument's
// sample map entry past its samples, or an instrument of no samples, whose
// envelope flags DUMB never sets. "" when there is none.
std::string xmIndexFault(const Bytes& xm);

} // namespace tune_bytes
