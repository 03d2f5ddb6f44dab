#pragma once

#include <string>
#include <utility>
#include <vector>

// A song in tracker terms, written out as FastTracker 2 XM or 4-channel
// ProTracker MOD. Notes are MIDI numbers (60 = middle C).
namespace tracker {

const int NO_NOTE = -1;
const int NOTE_OFF = -2;

struct Cell {
    int note = NO_NOTE;
    int instrument = 0;  // 1-based; 0 = none
    int volume = -1;     // 0..64, -1 = none
    int effect = 0;      // ProTracker effect number 0x0..0xF
    int param = 0;
};

struct Pattern {
    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells;

    Pattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(static_cast<size_t>(rowCount) * channelCount)
    {
    }
    Cell& at(int row, int channel) { return cells[static_cast<size_t>(row) * channels + channel]; }
    const Cell& at(int row, int channel) const { return cells[static_cast<size_t>(row) * channels + channel]; }
};

struct Envelope {
    std::vector<std::pair<int, int>> points;  // (tick, level 0..64), at most 12
    int sustain = -1;                         // point index held until key off, -1 = none
};

struct Instrument {
    std::string name;
    std::vector<float> data;  // -1..1
    int loopStart = 0;
    int loopLength = 0;       // 0 = one shot
    double rate = 8363.0;     // playback rate at which data sounds its nominal note
    int nominalNote = 60;
    int volume = 64;
    int panning = 128;
    Envelope envelope;        // XM only
    int fadeout = 0;          // XM only
    int vibratoDepth = 0;     // XM auto-vibrato
    int vibratoRate = 0;
};

struct Song {
    std::string title;
    int channels = 4;
    int speed = 6;
    int bpm = 125;
    std::vector<Pattern> patterns;
    std::vector<int> order;
    std::vector<Instrument> instruments;
};

// Both return false and print why when the song does not fit the format or
// the file cannot be written.
bool writeXm(const std::string& path, const Song& song);
bool writeMod(const std::string& path, const Song& song);

}  // namespace tracker
