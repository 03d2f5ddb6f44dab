#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

const Rgb MASK_COLOUR = {255, 0, 255};

// A 24-bit picture, rows from the top.
class Image {
public:
    Image(int width, int height, Rgb fill = MASK_COLOUR);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    Rgb at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Copies another picture in with its top-left at (x, y).
    void paste(const Image& part, int x, int y);

    // Moves every non-mask colour out of the box that a 5-6-5 display turns
    // into the mask colour, so no hole appears in 16-bit colour.
    // With noMask set, exact mask pixels move too (pictures without holes).
    void keepOutOfMaskBox(bool noMask = false);

    // Windows BMP with the 40-byte info header, 24 bits, uncompressed, bottom-up.
    bool writeBmp(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};
