/*
 * Scales float sounds to a chosen peak and writes them as 16-bit mono PCM WAV files, building the
 * whole file in memory before a single write.
 */
#include "Wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

void normalise(Sound& sound, float peak)
{
    float most = 0.0f;
    for (float s : sound.samples)
        most = std::max(most, std::fabs(s));
    // A silent sound is left unchanged rather than divided by zero.
    if (most <= 0.0f)
        return;
    // A peak of 0.9 over a loudest sample of 0.45 doubles every sample.
    float scale = peak / most;
    for (float& s : sound.samples)
        s *= scale;
}

static void put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

static void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool writeWav(const std::string& path, const Sound& sound)
{
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes, so it is 36 header bytes plus the data.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, sound.rate);
    // Byte rate is the rate times 2 bytes per frame, and the block align is 2.
    put32(out, sound.rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (float s : sound.samples) {
        // Clamped like the header says, so out-of-range floats saturate instead of wrapping.
        long v = std::lround(std::min(1.0f, std::max(-1.0f, s)) * 32767.0f);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}
