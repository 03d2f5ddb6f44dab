#pragma once

// Sound in tests on a machine without a sound card: Allegro's ALSA driver
// plays into ALSA's default device, which a test routes over the null device
// (and into a file where it wants to measure what was played), and a look at
// Allegro's voices tells which samples are playing.

#include <allegro.h>

#include <string>
#include <vector>

// The default device as a plug into the null device: voices exist and play,
// nothing is kept.
std::string alsaRouteToNull();
// The default device as a plug into a WAV file (44 100 Hz, 16-bit stereo)
// written over the null device.
std::string alsaRouteToWav(const std::string& wavPath);

// Installs Allegro's sound with `route` as the default device, read from a
// .asoundrc written in `homeDir` while HOME points there. Sound installed
// before is removed first, and so is the configuration ALSA kept from then,
// so the route counts. `fragmentSize` above 0 sets the ALSA driver's fragment
// size (small ones keep the null device near real time). True when the ALSA
// driver came up.
bool installSoundThroughAlsa(const std::string& homeDir, const std::string& route, int fragmentSize = 0);

// Allegro's number of virtual voices (not in its public headers).
const int VOICE_SLOTS = 256;

// The samples that are playing now, one entry per voice in voice order.
std::vector<SAMPLE*> playingSamples();

// Stops every voice, so the next look sees only what plays afterwards.
void stopAllVoices();
