#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The ways of storing a BMP's pixels that the tests write: direct colour of
// 24 and 32 bits, 16 bits (5 bits a channel), bit masks for 5-5-5, 5-6-5
// and 8-8-8; palettes of 8, 4 and 1 bits, plain or run-length (8 and 4
// bits); and the OS/2 header with 24 bits or a palette.
enum class BmpEncoding {
    Rgb24,
    Rgb32,
    Rgb16,
    Masks555,
    Masks565,
    Masks32,
    Palette8,
    Palette4,
    Palette1,
    Runs8,
    Runs4,
    Os2Rgb24,
    Os2Palette8,
    Os2Palette4,
    Os2Palette1,
};

// A picture written in one encoding: the file's bytes, and the colour each
// pixel holds in the file (0xRRGGBB, rows from the top): its palette's
// colour, or its channels cut to 5 or 6 bits and widened again.
struct EncodedBmp {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> stored;
};

// Encodes w x h pixels; pixel(x, y) gives 0xRRGGBB, y counted from the top.
// Rows are stored bottom up. A palette takes the colours met first, row by
// row, while it has room, and gives every other pixel the nearest of them;
// the Windows header names the colours it holds, the OS/2 one holds all
// 2^bits. Run-length rows repeat runs of one index, store three or more
// differing pixels as they are, and end with an end of row; the last one
// with the end of the picture.
EncodedBmp encodeBmp(BmpEncoding encoding, int w, int h, const std::function<uint32_t(int x, int y)>& pixel);

// The file with every byte from its pixel offset on replaced by data, its
// size field to match.
std::vector<uint8_t> withPixelData(std::vector<uint8_t> file, const std::vector<uint8_t>& data);
