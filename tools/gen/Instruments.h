#pragma once

#include "Tracker.h"

// Synthesised instrument samples. samplesPerCycle sets the quality: 64 for
// XM, 32 for MOD (whose C-2 rate is 8363 Hz).
namespace instruments {

enum class Timbre { Flute, Bell, ElectricPiano, Square, Saw, Pluck, Bass, Pad };

tracker::Instrument pitched(Timbre timbre, int samplesPerCycle, bool withEnvelope);
tracker::Instrument kick(double rate, int nominalNote);
tracker::Instrument snare(double rate, int nominalNote);
tracker::Instrument hat(double rate, int nominalNote, bool open);
tracker::Instrument crash(double rate, int nominalNote);

}  // namespace instruments
