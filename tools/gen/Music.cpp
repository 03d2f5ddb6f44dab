// The five level-band tunes. Each is composed from a style: key, chords,
// tempo, instruments and rhythm patterns; a fixed-seed generator writes the
// melodies over the chords so every build makes the same notes.
#include "Music.h"

#include "Instruments.h"
#include "Rng.h"
#include "Tracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using instruments::Timbre;
using tracker::Cell;
using tracker::NO_NOTE;
using tracker::NOTE_OFF;
using tracker::Pattern;
using tracker::Song;

namespace {

const int ROWS = 64;
const int STEPS_PER_BAR = 16;
const int BARS = 4;

const int MAJOR[7] = {0, 2, 4, 5, 7, 9, 11};
const int MINOR[7] = {0, 2, 3, 5, 7, 8, 10};
const int DORIAN[7] = {0, 2, 3, 5, 7, 9, 10};
const int HARMONIC_MINOR[7] = {0, 2, 3, 5, 7, 8, 11};

enum Instrument { LEAD = 1, BASS, PAD, ARP, KICK, SNARE, HAT, OPEN_HAT, CRASH };

struct Style {
    const char* file;
    const char* title;
    bool mod;
    int bpm;
    int root;  // pitch class of the key, 0 = C
    const int* scale;
    int chordsA[4], chordsB[4], chordsC[4];  // scale degrees, 0 = tonic
    Timbre lead;
    bool sevenths;
    bool pad;
    int arpSteps;  // 0 = no arpeggio, else one note every that many steps
    const char* bass;
    const char* kick;
    const char* snare;
    const char* hat;
    int rhythmSet;  // melody busyness 0..2
    uint32_t seed;
};

// Bass codes: R root, O octave, F fifth, T third, A approach to the next
// root, '-' hold, '.' release.
// Drum codes: x hit, o open hat, '-' nothing.
const Style STYLES[] = {
    {"shopping.XM", "Shopping Spree", false, 112, 5, MAJOR, {0, 5, 3, 4}, {3, 4, 2, 5}, {1, 4, 0, 3},
     Timbre::Flute, false, true, 0, "R---.-R-R---F---", "x-------x-------", "----x-------x---",
     "x-x-x-x-x-x-x-x-", 0, 101},
    {"memories.XM", "Memories", false, 120, 9, MINOR, {0, 5, 2, 6}, {3, 0, 4, 0}, {5, 6, 2, 4},
     Timbre::Bell, false, true, 4, "R-.RR-.RR-.RF-O-", "x-----x-x-------", "----x-------x---",
     "x-xxx-x-x-xxx-xo", 1, 202},
    {"lounge.XM", "Lounge Lizard", false, 128, 2, DORIAN, {1, 4, 0, 5}, {3, 6, 2, 5}, {1, 4, 0, 0},
     Timbre::ElectricPiano, true, true, 0, "R---T---F---A---", "x---------x-----", "----x-------x---",
     "x--xx--xx--xx--x", 1, 303},
    {"vivamine.mod", "Viva Mine", true, 138, 4, MINOR, {0, 6, 5, 6}, {3, 4, 0, 0}, {5, 3, 6, 4},
     Timbre::Square, false, false, 2, "R-O-R-O-R-O-R-O-", "x---x---x---x---", "----x-------x---",
     "x-o-x-o-x-o-x-o-", 1, 404},
    {"exp4a.XM", "Experiment 4a", false, 150, 2, HARMONIC_MINOR, {0, 5, 3, 4}, {0, 3, 5, 4}, {5, 3, 0, 4},
     Timbre::Saw, false, true, 1, "R-RO-RR-R-ROFRO-", "x--x--x-x-x--x--", "----x-------x--x",
     "xxxxxxxxxxxxxxxx", 2, 505},
};

// Melody rhythms, one bar each: x note, '-' hold, '.' release.
const char* const RHYTHMS[3][4] = {
    {"x---x---x-x-x---", "x-----x-x---x---", "x---x-x-x-------", "x-x-x---x---x-.-"},
    {"x-x-x-xx--x-x---", "x--x--x-x-x-x---", "x-x---x-x-x-xx--", "x-.-x-x-x--x--x-"},
    {"x-xxx-x-x-xxx-x-", "xx-x-xx-x-x-xx-x", "x-x-x-xxx-x-x-x-", "x-xx-xx-x-xx-x-x"},
};
const char* const CADENCES[3] = {"x---x---x-------", "x-x-x---x-------", "x-x-x-x-x-------"};

struct Section {
    int chords[4];
    bool lead;
    int melody;      // which melody; sections sharing one share the first half
    int variant;     // the second half differs by variant
    int drums;       // 0 light, 1 normal, 2 full
    bool fill;       // drum fill in the last bar
    bool crash;
    bool breakdown;  // sparse drums, arpeggio forward
    bool toDominant; // the last chord becomes the dominant to lead back to the start
};

int noteOfDegree(const Style& style, int degree, int base)
{
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int index = degree - octave * 7;
    return base + style.root + octave * 12 + style.scale[index];
}

bool isChordTone(int degree, int chord, bool sevenths)
{
    int d = ((degree - chord) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4 || (sevenths && d == 6);
}

struct MelodyNote {
    int step;  // 0..63
    int degree;
    bool release;  // a release, not a note
};

// Writes one four-bar melody over the chords. The first two bars make a
// motif; bar 3 answers with the motif moved to its chord; bar 4 cadences.
std::vector<MelodyNote> composeMelody(const Style& style, const int chords[4], uint32_t motifSeed,
                                      uint32_t variantSeed)
{
    const int low = 0;   // degrees relative to the tonic at the melody's base
    const int high = 11;
    std::vector<MelodyNote> notes;
    Rng motifRng(motifSeed);
    Rng variantRng(variantSeed);
    const char* rhythm[4];
    rhythm[0] = RHYTHMS[style.rhythmSet][motifRng.below(4)];
    rhythm[1] = RHYTHMS[style.rhythmSet][motifRng.below(4)];
    rhythm[2] = rhythm[0];
    rhythm[3] = CADENCES[style.rhythmSet];
    int previous = 4 + motifRng.below(3);
    std::vector<int> firstBar;
    for (int bar = 0; bar < BARS; ++bar) {
        Rng& rng = bar < 2 ? motifRng : variantRng;
        int chord = chords[bar];
        int motifIndex = 0;
        for (int step = 0; step < STEPS_PER_BAR; ++step) {
            char c = rhythm[bar][step];
            int at = bar * STEPS_PER_BAR + step;
            if (c == '.') {
                notes.push_back({at, 0, true});
                continue;
            }
            if (c != 'x')
                continue;
            int degree = previous;
            if (bar == 2 && motifIndex < static_cast<int>(firstBar.size())) {
                // The motif again, moved by the distance between the chords.
                int shift = chords[2] - chords[0];
                if (shift > 3)
                    shift -= 7;
                if (shift < -3)
                    shift += 7;
                degree = firstBar[motifIndex] + shift;
                if (step % 4 == 0 && !isChordTone(degree, chord, style.sevenths))
                    degree += isChordTone(degree + 1, chord, style.sevenths) ? 1 : -1;
            } else if (bar == 3 && rhythm[3][step + 1 < STEPS_PER_BAR ? step + 1 : step] != 'x' &&
                       std::string(rhythm[3]).find('x', step + 1) == std::string::npos) {
                // The last note rests on the tonic (or the chord's root).
                int target = chords[3] == 4 ? 4 : 0;
                int best = previous;
                int bestDistance = 99;
                for (int d = low; d <= high; ++d) {
                    if (((d - target) % 7 + 7) % 7 != 0)
                        continue;
                    if (std::abs(d - previous) < bestDistance) {
                        bestDistance = std::abs(d - previous);
                        best = d;
                    }
                }
                degree = best;
            } else if (step % 4 == 0) {
                // Strong beat: the nearest chord tone in the phrase's direction.
                float lean = bar < 2 ? 1.2f : -1.2f;
                int best = previous;
                float bestScore = 1e9f;
                for (int d = low; d <= high; ++d) {
                    if (!isChordTone(d, chord, style.sevenths))
                        continue;
                    float score = std::fabs(d - previous - lean) + rng.unit() * 1.5f;
                    if (d == previous)
                        score += 0.8f;
                    if (score < bestScore) {
                        bestScore = score;
                        best = d;
                    }
                }
                degree = best;
            } else {
                // Off the beat: a step or a skip, mostly following the phrase's arch.
                int direction = (bar < 2) ? 1 : -1;
                if (rng.unit() < 0.35f)
                    direction = -direction;
                int size = rng.unit() < 0.75f ? 1 : 2;
                degree = previous + direction * size;
            }
            if (degree < low)
                degree = low + (low - degree);
            if (degree > high)
                degree = high - (degree - high);
            if (bar == 0)
                firstBar.push_back(degree);
            ++motifIndex;
            notes.push_back({at, degree, false});
            previous = degree;
        }
    }
    return notes;
}

// Chord tones voiced near the previous voicing, inside [low, high].
std::array<int, 3> voiceChord(const Style& style, int chord, const std::array<int, 3>& previous, int low, int high)
{
    // Triads in root position or, with sevenths, third, fifth and seventh.
    int tones[3];
    for (int i = 0; i < 3; ++i)
        tones[i] = chord + (style.sevenths ? 2 + 2 * i : 2 * i);
    std::array<int, 3> voicing{};
    for (int i = 0; i < 3; ++i) {
        int pitchClassNote = noteOfDegree(style, tones[i], 0);
        int best = 0;
        int bestDistance = 999;
        for (int note = low; note <= high; ++note) {
            if ((note - pitchClassNote) % 12 != 0)
                continue;
            int distance = std::abs(note - previous[i]);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = note;
            }
        }
        voicing[i] = best;
    }
    std::sort(voicing.begin(), voicing.end());
    return voicing;
}

struct Channels {
    int lead, bass, pad[3], arp, kick, snare, hat, crash, count;
};

const Channels XM_CHANNELS = {0, 1, {2, 3, 4}, 5, 6, 7, 8, 9, 10};
// ProTracker: drums share one channel, no pad, no crash.
const Channels MOD_CHANNELS = {2, 1, {-1, -1, -1}, 3, 0, 0, 0, -1, 4};

void put(Pattern& pattern, int row, int channel, int note, int instrument, int volume)
{
    if (channel < 0)
        return;
    Cell& cell = pattern.at(row, channel);
    cell.note = note;
    cell.instrument = note >= 0 ? instrument : 0;
    cell.volume = volume;
}

Pattern composeSection(const Style& style, const Section& section, const Channels& ch,
                       const tracker::Song& song)
{
    Pattern pattern(ROWS, ch.count);
    int chords[4];
    std::copy(section.chords, section.chords + 4, chords);
    if (section.toDominant)
        chords[3] = 4;
    const int bassBase = 36;
    // The melody's tonic sits between G3 and F#4.
    const int leadBase = style.root > 6 ? 48 : 60;
    const int drumNote = song.instruments[KICK - 1].nominalNote;

    // Lead melody.
    if (section.lead) {
        std::vector<MelodyNote> melody =
            composeMelody(style, chords, style.seed * 31 + section.melody, style.seed * 77 + section.melody * 13 +
                                                                               section.variant);
        for (const MelodyNote& n : melody) {
            if (n.release) {
                put(pattern, n.step, ch.lead, NOTE_OFF, 0, -1);
                continue;
            }
            int volume = (n.step % 4 == 0) ? 54 : 46;
            put(pattern, n.step, ch.lead, noteOfDegree(style, n.degree, leadBase), LEAD, volume);
        }
        // Release the last note before the next section starts.
        if (pattern.at(ROWS - 2, ch.lead).note == NO_NOTE)
            put(pattern, ROWS - 2, ch.lead, NOTE_OFF, 0, -1);
    }

    // Bass line.
    for (int bar = 0; bar < BARS; ++bar) {
        int root = noteOfDegree(style, chords[bar], bassBase);
        if (root >= bassBase + 12)
            root -= 12;
        int nextRoot = noteOfDegree(style, chords[(bar + 1) % BARS], bassBase);
        if (nextRoot >= bassBase + 12)
            nextRoot -= 12;
        for (int step = 0; step < STEPS_PER_BAR; ++step) {
            int row = bar * STEPS_PER_BAR + step;
            char c = style.bass[step];
            int note = NO_NOTE;
            switch (c) {
            case 'R': note = root; break;
            case 'O': note = root + 12; break;
            case 'F': note = noteOfDegree(style, chords[bar] + 4, bassBase); break;
            case 'T': note = noteOfDegree(style, chords[bar] + 2, bassBase); break;
            case 'A': note = nextRoot + (nextRoot > root ? -1 : 1); break;
            case '.': put(pattern, row, ch.bass, NOTE_OFF, 0, -1); continue;
            default: continue;
            }
            while (note >= bassBase + 19)
                note -= 12;
            put(pattern, row, ch.bass, note, BASS, step == 0 ? 60 : 52);
        }
    }

    // Held chords, voice-led from bar to bar.
    if (style.pad && ch.pad[0] >= 0) {
        std::array<int, 3> voicing = {60, 64, 67};
        for (int bar = 0; bar < BARS; ++bar) {
            std::array<int, 3> next = voiceChord(style, chords[bar], voicing, 53, 72);
            for (int i = 0; i < 3; ++i) {
                if (bar == 0 || next[i] != voicing[i])
                    put(pattern, bar * STEPS_PER_BAR, ch.pad[i], next[i], PAD, 30);
            }
            voicing = next;
        }
    }

    // Arpeggio over the chord tones, rising then falling.
    int arpSteps = style.arpSteps;
    if (section.breakdown && arpSteps == 0)
        arpSteps = 2;
    if (arpSteps > 0 && (section.drums > 0 || section.breakdown)) {
        static const int shape[8] = {0, 1, 2, 3, 4, 3, 2, 1};
        for (int row = 0; row < ROWS; row += arpSteps) {
            int bar = row / STEPS_PER_BAR;
            int index = shape[(row / arpSteps) % 8];
            int degree = chords[bar] + 2 * index;
            int volume = (row % 4 == 0) ? 34 : 26;
            put(pattern, row, ch.arp, noteOfDegree(style, degree, 48), ARP, volume);
        }
    }

    // Drums.
    for (int bar = 0; bar < BARS; ++bar) {
        bool lastBar = bar == BARS - 1;
        bool fill = section.fill && lastBar;
        for (int step = 0; step < STEPS_PER_BAR; ++step) {
            int row = bar * STEPS_PER_BAR + step;
            bool kick = style.kick[step] == 'x';
            bool snare = style.snare[step] == 'x';
            char hat = style.hat[step];
            int snareVolume = style.lead == Timbre::ElectricPiano ? 40 : 52;
            if (section.drums == 0 && bar < 2) {
                snare = false;
                if (section.breakdown)
                    kick = step == 0;
            }
            if (section.breakdown && bar < 3)
                hat = (step % 4 == 2) ? 'x' : '-';
            if (fill) {
                static const char fillPattern[] = "----x---x-x-xxxx";
                snare = fillPattern[step] == 'x';
                snareVolume = 34 + step * 2;
                kick = step == 0 || step == 8;
            }
            bool crash = section.crash && row == 0;
            int hatVolume = (step % 4 == 0) ? 30 : 22;
            if (ch.kick == ch.snare) {
                // One shared drum channel: kick, then snare, then hat.
                if (kick && !(fill && snare))
                    put(pattern, row, ch.kick, drumNote, KICK, 64);
                else if (snare)
                    put(pattern, row, ch.snare, drumNote, SNARE, snareVolume);
                else if (hat == 'x' || hat == 'o')
                    put(pattern, row, ch.hat, drumNote, hat == 'o' ? OPEN_HAT : HAT, hat == 'o' ? 26 : hatVolume);
                continue;
            }
            if (kick)
                put(pattern, row, ch.kick, drumNote, KICK, 64);
            if (snare)
                put(pattern, row, ch.snare, drumNote, SNARE, snareVolume);
            if (crash)
                put(pattern, row, ch.crash, drumNote, CRASH, 40);
            else if (hat == 'x' || hat == 'o')
                put(pattern, row, ch.hat, drumNote, hat == 'o' ? OPEN_HAT : HAT, hat == 'o' ? 26 : hatVolume);
        }
    }
    return pattern;
}

Song composeSong(const Style& style)
{
    Song song;
    song.title = style.title;
    song.bpm = style.bpm;
    song.speed = 6;
    const Channels& ch = style.mod ? MOD_CHANNELS : XM_CHANNELS;
    song.channels = ch.count;
    const int samplesPerCycle = style.mod ? 32 : 64;
    const bool envelopes = !style.mod;
    using namespace instruments;
    song.instruments.push_back(pitched(style.lead, samplesPerCycle, envelopes));
    song.instruments.push_back(pitched(Timbre::Bass, 64, envelopes));
    song.instruments.push_back(pitched(Timbre::Pad, samplesPerCycle, envelopes));
    song.instruments.push_back(pitched(Timbre::Pluck, samplesPerCycle, envelopes));
    // Drums: XM plays them at middle C from 32 kHz data; ProTracker at C-3,
    // whose rate is 16726 Hz.
    double drumRate = style.mod ? 16726.0 : 32000.0;
    int drumNote = style.mod ? 72 : 60;
    song.instruments.push_back(kick(drumRate, drumNote));
    song.instruments.push_back(snare(drumRate, drumNote));
    song.instruments.push_back(hat(drumRate, drumNote, false));
    song.instruments.push_back(hat(drumRate, drumNote, true));
    song.instruments.push_back(crash(drumRate, drumNote));
    if (style.mod) {
        // No envelopes: the lead and arpeggio hold full level, so leave headroom.
        song.instruments[LEAD - 1].volume = 40;
        song.instruments[ARP - 1].volume = 48;
    }
    song.instruments[PAD - 1].panning = 100;
    song.instruments[ARP - 1].panning = 168;
    song.instruments[HAT - 1].panning = 150;
    song.instruments[OPEN_HAT - 1].panning = 150;

    const int* A = style.chordsA;
    const int* B = style.chordsB;
    const int* C = style.chordsC;
    auto section = [](const int* chords, bool lead, int melody, int variant, int drums, bool fill, bool crash,
                      bool breakdown, bool toDominant) {
        Section s{};
        std::copy(chords, chords + 4, s.chords);
        s.lead = lead;
        s.melody = melody;
        s.variant = variant;
        s.drums = drums;
        s.fill = fill;
        s.crash = crash;
        s.breakdown = breakdown;
        s.toDominant = toDominant;
        return s;
    };
    const Section sections[] = {
        section(A, false, 0, 0, 0, true, false, false, false),  // 0 intro
        section(A, true, 1, 0, 1, false, true, false, false),   // 1 theme
        section(A, true, 1, 1, 1, true, false, false, false),   // 2 theme answered
        section(B, true, 2, 0, 2, false, true, false, false),   // 3 second theme
        section(B, true, 2, 1, 2, true, false, false, false),   // 4 second theme answered
        section(C, true, 3, 0, 0, true, true, true, false),     // 5 bridge
        section(B, true, 2, 2, 2, true, false, false, true),    // 6 turnaround to the start
    };
    for (const Section& s : sections)
        song.patterns.push_back(composeSection(style, s, ch, song));
    song.order = {0, 1, 2, 3, 4, 5, 1, 2, 3, 6};

    if (style.mod) {
        // ProTracker has no tempo in its header: set it where the song starts.
        Cell& first = song.patterns[0].at(0, ch.lead);
        first.effect = 0xF;
        first.param = style.bpm;
    }
    return song;
}

}  // namespace

bool writeMusic(const std::string& musicDir)
{
    for (const Style& style : STYLES) {
        Song song = composeSong(style);
        std::string path = musicDir + "/" + style.file;
        bool ok = style.mod ? tracker::writeMod(path, song) : tracker::writeXm(path, song);
        if (!ok)
            return false;
    }
    return true;
}
