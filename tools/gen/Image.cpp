/*
 * Keeps a 24-bit picture as one row-major pixel vector, so (x, y) sits at index y * width + x.
 * Smaller pictures are pasted in with clipping, colours near the mask colour are moved out of the
 * range a 16-bit display would turn into the mask, and the result is written as a 24-bit BMP
 * assembled in memory and saved with one write.
 */
#include "Image.h"

#include <cstdio>

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill)
{
}

void Image::paste(const Image& part, int x, int y)
{
    for (int py = 0; py < part.height(); ++py) {
        for (int px = 0; px < part.width(); ++px) {
            int tx = x + px;
            int ty = y + py;
            // Pixels that fall outside are dropped, so a part may hang over any edge or start at
            // negative coordinates.
            if (tx >= 0 && ty >= 0 && tx < width_ && ty < height_)
                at(tx, ty) = part.at(px, py);
        }
    }
}

void Image::keepOutOfMaskBox(bool noMask)
{
    for (Rgb& p : pixels_) {
        if (p == MASK_COLOUR && !noMask)
            continue;
        // A 5-6-5 display keeps red >> 3, green >> 2 and blue >> 3; r and b of 248 or more give 31
        // and g of 3 or less gives 0, which is the mask. Setting g to 8 gives green 2, outside
        // that box.
        if (p.r >= 248 && p.g <= 3 && p.b >= 248)
            p.g = 8;
    }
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

bool Image::writeBmp(const std::string& path) const
{
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width_) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * height_;
    std::vector<uint8_t> out;
    out.reserve(54 + dataBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + dataBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width_);
    put32(out, height_);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // BI_RGB
    put32(out, dataBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // Rows go out from the bottom up and each pixel in blue, green, red order, as the positive
    // height in the header requires.
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            Rgb p = at(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (uint32_t pad = width_ * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose is checked as well, because a buffered write can fail only when the file is closed.
    return std::fclose(file) == 0 && ok;
}
