#pragma once

struct SAMPLE;

// Rates a sample may have, in Hz. Allegro's mixer steps a voice by
// rate x 256 / mixing rate per output frame: below 1/256 of the mixing rate
// (172 Hz at 44.1 kHz) the step is 0 and the voice never ends. It keeps a
// voice's frequency in 1/4096 Hz in an int, which overflows from 524 288 Hz
// on, and a rate read as negative stalls the voice as well. 1000 Hz leaves
// room for mixing rates up to 256 kHz and lies below any rate recorded sound
// uses; 192 kHz is the highest rate audio files use.
const int MIN_SAMPLE_RATE = 1000;
const int MAX_SAMPLE_RATE = 192000;

// Loads a WAV with Allegro's reader once its chunks, walked as the reader
// walks them, show a plain PCM sample it can take: 8 or 16 bits, mono or
// stereo, a rate from MIN_SAMPLE_RATE to MAX_SAMPLE_RATE, and one data chunk
// that lies wholly inside the file. Anything else gives nullptr, as a
// missing file does. The file is read whole, once, and the reader takes the
// checked bytes from memory, so the file cannot change in between.
SAMPLE* loadCheckedSample(const char* path);
