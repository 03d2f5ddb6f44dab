#pragma once

// Shared helpers of the generated-data tests: paths in the run folder and
// pictures read back through Allegro's own loader.
#include <cstdint>
#include <string>
#include <vector>

std::string runPath(const std::string& relative);
std::vector<uint8_t> readBytes(const std::string& path);

// A picture as load_bitmap delivers it, as 0xRRGGBB per pixel.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};
const uint32_t MAGENTA = 0xFF00FF;

// Loads with load_bitmap; false when Allegro cannot read it.
bool loadPicture(const std::string& path, Picture& picture);
