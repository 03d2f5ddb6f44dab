#pragma once

#include <string>
#include <vector>

// Mono sound as floats in -1..1.
struct Sound {
    int rate = 22050;
    std::vector<float> samples;
};

// Scales the sound so its peak sits at the given level.
void normalise(Sound& sound, float peak);
// RIFF/WAVE, PCM, 16-bit signed, mono.
bool writeWav(const std::string& path, const Sound& sound);
