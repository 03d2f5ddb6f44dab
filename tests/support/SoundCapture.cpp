/*
 * Records what the game plays by routing Allegro's sound through ALSA into a growing WAV file,
 * then reads that file back. One capture is created on first use and kept for the whole test
 * program. Positions are byte offsets into the WAV: a caller takes position() before an action and
 * reads the samples from there up to a later position.
 */
#include "support/SoundCapture.h"

#include "support/SoundRoute.h"

#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

const size_t WAV_HEADER = 44;
// 16-bit stereo: 4 bytes per frame, the left sample first.
const size_t FRAME_BYTES = 4;
const double FRAMES_PER_SECOND = 44100.0;

} // namespace

SoundCapture& SoundCapture::get()
{
    // A function-local static is built once on first call, so the sound system is installed only
    // once.
    static SoundCapture capture;
    return capture;
}

SoundCapture::SoundCapture()
{
    wavPath_ = dir_.file("played.wav");
    // Small fragments keep the null device near real time.
    active_ = installSoundThroughAlsa(dir_.makeDir("home"), alsaRouteToWav(wavPath_), 441);
    // Digital volume at full; -1 leaves the MIDI volume as it is.
    set_volume(255, -1);
}

size_t SoundCapture::position() const
{
    std::ifstream in(wavPath_, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size < static_cast<std::streamoff>(WAV_HEADER))
        return WAV_HEADER;
    // Rounds down to whole frames so a half-written frame is never read: size 54 gives 44 + 10/4*4
    // = 52.
    return WAV_HEADER + (static_cast<size_t>(size) - WAV_HEADER) / FRAME_BYTES * FRAME_BYTES;
}

double SoundCapture::secondsSince(size_t from) const
{
    size_t now = position();
    // Example: 176400 bytes ahead is 44100 frames, which is 1.0 second.
    return now > from ? (now - from) / FRAME_BYTES / FRAMES_PER_SECOND : 0.0;
}

size_t SoundCapture::after(size_t from, double seconds)
{
    return from + static_cast<size_t>(seconds * FRAMES_PER_SECOND) * FRAME_BYTES;
}

std::vector<int16_t> SoundCapture::left(size_t from, size_t to) const
{
    std::ifstream in(wavPath_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Trimmed to to-from bytes, or to nothing when to is not past from.
    bytes.resize(std::min(bytes.size(), to > from ? to - from : 0));
    std::vector<int16_t> samples;
    for (size_t i = 0; i + FRAME_BYTES <= bytes.size(); i += FRAME_BYTES) {
        uint16_t lo = static_cast<uint8_t>(bytes[i]);
        uint16_t hi = static_cast<uint8_t>(bytes[i + 1]);
        // Little-endian: low byte first, left channel only.
        samples.push_back(static_cast<int16_t>(lo | (hi << 8)));
    }
    return samples;
}

std::vector<int16_t> SoundCapture::record(const std::function<void()>& action, int ms)
{
    size_t start = position();
    action();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The 5-second cap keeps a stalled device from hanging the test; the result may then be
    // shorter than ms.
    while (secondsSince(start) < ms / 1000.0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return left(start, position());
}

double rms(const std::vector<int16_t>& samples)
{
    // No samples means silence, and avoids dividing by zero.
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / samples.size());
}
