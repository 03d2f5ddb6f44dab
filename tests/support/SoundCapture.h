#pragma once

// What Allegro's sound output played, read back while it plays: ALSA's
// default device is routed into a WAV file (44 100 Hz, 16-bit stereo) that
// grows at about real time. The route is read from $HOME/.asoundrc when the
// sound is installed.

#include "support/Fixtures.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SoundCapture {
public:
    // The one capture of the test program; installs the sound through it
    // (again, if it was installed without it) with the digital volume full.
    static SoundCapture& get();

    bool active() const { return active_; }

    // Where the output has got to: a byte offset into the file, on a frame
    // boundary.
    size_t position() const;
    // Seconds of output written since the position `from`.
    double secondsSince(size_t from) const;
    // The offset `seconds` of output after the position `from`.
    static size_t after(size_t from, double seconds);
    // Left channel of the output between two positions.
    std::vector<int16_t> left(size_t from, size_t to) const;

    // Left channel of what was mixed from `action` on, `ms` of output or more.
    // The wait follows the output written rather than the clock, so a busy
    // machine cannot cut a sound short.
    std::vector<int16_t> record(const std::function<void()>& action, int ms = 150);

private:
    SoundCapture();

    TempDir dir_;
    std::string wavPath_;
    bool active_ = false;
};

// Root mean square of samples, 0 for none.
double rms(const std::vector<int16_t>& samples);
