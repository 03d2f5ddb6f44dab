#include "support/BmpEncoder.h"

#include "frame/checked/ByteWriter.h"

#include <map>

namespace {

using Bytes = std::vector<uint8_t>;

struct Format {
    int bits;
    uint32_t compression; // 0 plain, 1 runs of bytes, 2 runs of nibbles, 3 bit masks
    bool os2;
    int greenBits; // of a 16-bit pixel
};

Format formatOf(BmpEncoding encoding)
{
    switch (encoding) {
    case BmpEncoding::Rgb24: return {24, 0, false, 0};
    case BmpEncoding::Rgb32: return {32, 0, false, 0};
    case BmpEncoding::Rgb16: return {16, 0, false, 5};
    case BmpEncoding::Masks555: return {16, 3, false, 5};
    case BmpEncoding::Masks565: return {16, 3, false, 6};
    case BmpEncoding::Masks32: return {32, 3, false, 0};
    case BmpEncoding::Palette8: return {8, 0, false, 0};
    case BmpEncoding::Palette4: return {4, 0, false, 0};
    case BmpEncoding::Palette1: return {1, 0, false, 0};
    case BmpEncoding::Runs8: return {8, 1, false, 0};
    case BmpEncoding::Runs4: return {4, 2, false, 0};
    case BmpEncoding::Os2Rgb24: return {24, 0, true, 0};
    case BmpEncoding::Os2Palette8: return {8, 0, true, 0};
    case BmpEncoding::Os2Palette4: return {4, 0, true, 0};
    case BmpEncoding::Os2Palette1: return {1, 0, true, 0};
    }
    return {24, 0, false, 0};
}

void put16(Bytes& out, uint32_t v) { ByteWriter(out).le16(v); }

void put32(Bytes& out, uint32_t v) { ByteWriter(out).le32(v); }

void set32(Bytes& out, size_t at, uint32_t v) { ByteWriter(out).le32At(at, v); }

// The top bits of an 8-bit channel, and the channel they stand for.
uint32_t topBits(uint32_t channel, int bits) { return channel >> (8 - bits); }
uint32_t widened(uint32_t top, int bits) { return (top << (8 - bits)) | (top >> (2 * bits - 8)); }

uint32_t distance(uint32_t a, uint32_t b)
{
    uint32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        sum += d * d;
    }
    return sum;
}

// One palette index per pixel, rows from the top.
std::vector<uint8_t> toPalette(const std::vector<uint32_t>& colours, size_t room, std::vector<uint32_t>& palette)
{
    std::map<uint32_t, uint8_t> known;
    std::vector<uint8_t> index;
    for (uint32_t c : colours) {
        auto found = known.find(c);
        if (found == known.end() && palette.size() < room) {
            found = known.emplace(c, static_cast<uint8_t>(palette.size())).first;
            palette.push_back(c);
        }
        if (found != known.end()) {
            index.push_back(found->second);
            continue;
        }
        size_t nearest = 0;
        for (size_t i = 1; i < palette.size(); ++i) {
            if (distance(palette[i], c) < distance(palette[nearest], c))
                nearest = i;
        }
        index.push_back(static_cast<uint8_t>(nearest));
    }
    return index;
}

void padRow(Bytes& out, size_t rowStart)
{
    while ((out.size() - rowStart) % 4 != 0)
        out.push_back(0);
}

// One row of run-length data: runs of one index, stretches of three or more
// differing pixels as they are (padded to a whole number of 16-bit words).
void runRow(Bytes& out, const uint8_t* row, int w, bool nibbles, bool last)
{
    int x = 0;
    while (x < w) {
        int run = 1;
        while (x + run < w && run < 255 && row[x + run] == row[x])
            ++run;
        if (run >= 2) {
            out.push_back(run);
            out.push_back(nibbles ? (row[x] << 4) | row[x] : row[x]);
            x += run;
            continue;
        }
        int end = x;
        while (end < w && end - x < 255 && !(end + 1 < w && row[end + 1] == row[end]))
            ++end;
        int n = end - x;
        if (n < 3) {
            for (int i = x; i < end; ++i) {
                out.push_back(1);
                out.push_back(nibbles ? row[i] << 4 : row[i]);
            }
        } else {
            out.push_back(0);
            out.push_back(n);
            Bytes literal;
            for (int i = 0; i < n; ++i) {
                if (!nibbles)
                    literal.push_back(row[x + i]);
                else if (i % 2 == 0)
                    literal.push_back(row[x + i] << 4);
                else
                    literal.back() |= row[x + i];
            }
            if (literal.size() % 2 != 0)
                literal.push_back(0);
            out.insert(out.end(), literal.begin(), literal.end());
        }
        x = end;
    }
    out.push_back(0);
    out.push_back(last ? 1 : 0);
}

} // namespace

EncodedBmp encodeBmp(BmpEncoding encoding, int w, int h, const std::function<uint32_t(int x, int y)>& pixel)
{
    const Format format = formatOf(encoding);
    EncodedBmp result;
    std::vector<uint32_t>& stored = result.stored;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            stored.push_back(pixel(x, y) & 0xffffff);
    }
    std::vector<uint32_t> palette;
    std::vector<uint8_t> index;
    if (format.bits <= 8) {
        index = toPalette(stored, size_t(1) << format.bits, palette);
        for (size_t i = 0; i < stored.size(); ++i)
            stored[i] = palette[index[i]];
        if (format.os2)
            palette.resize(size_t(1) << format.bits, 0);
    } else if (format.bits == 16) {
        for (uint32_t& c : stored) {
            uint32_t r = widened(topBits(c >> 16, 5), 5);
            uint32_t g = widened(topBits((c >> 8) & 0xff, format.greenBits), format.greenBits);
            uint32_t b = widened(topBits(c & 0xff, 5), 5);
            c = (r << 16) | (g << 8) | b;
        }
    }

    Bytes pixels;
    for (int y = h - 1; y >= 0; --y) {
        const size_t rowStart = pixels.size();
        const uint32_t* colours = &stored[static_cast<size_t>(y) * w];
        const uint8_t* indexes = format.bits <= 8 ? &index[static_cast<size_t>(y) * w] : nullptr;
        if (format.compression == 1 || format.compression == 2) {
            runRow(pixels, indexes, w, format.compression == 2, y == 0);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            uint32_t c = colours[x];
            if (format.bits == 24 || format.bits == 32) {
                pixels.push_back(c & 0xff);
                pixels.push_back((c >> 8) & 0xff);
                pixels.push_back((c >> 16) & 0xff);
                if (format.bits == 32)
                    pixels.push_back(0);
            } else if (format.bits == 16) {
                int g = format.greenBits;
                put16(pixels, (topBits(c >> 16, 5) << (5 + g)) | (topBits((c >> 8) & 0xff, g) << 5) |
                                  topBits(c & 0xff, 5));
            } else {
                int perByte = 8 / format.bits;
                if (x % perByte == 0)
                    pixels.push_back(0);
                pixels.back() |= indexes[x] << (8 - format.bits * (x % perByte + 1));
            }
        }
        padRow(pixels, rowStart);
    }

    Bytes& out = result.bytes;
    out = {'B', 'M'};
    put32(out, 0); // the file's size, set below
    put32(out, 0);
    put32(out, 0); // the pixel offset, set below
    if (format.os2) {
        put32(out, 12);
        put16(out, w);
        put16(out, h);
        put16(out, 1);
        put16(out, format.bits);
    } else {
        put32(out, 40);
        put32(out, w);
        put32(out, h);
        put16(out, 1);
        put16(out, format.bits);
        put32(out, format.compression);
        put32(out, static_cast<uint32_t>(pixels.size()));
        put32(out, 2835);
        put32(out, 2835);
        put32(out, static_cast<uint32_t>(palette.size()));
        put32(out, 0);
    }
    if (format.compression == 3) {
        if (format.bits == 32) {
            put32(out, 0xff0000);
            put32(out, 0x00ff00);
            put32(out, 0x0000ff);
        } else {
            int g = format.greenBits;
            put32(out, 0x1fu << (5 + g));
            put32(out, ((1u << g) - 1) << 5);
            put32(out, 0x1f);
        }
    }
    for (uint32_t c : palette) {
        out.push_back(c & 0xff);
        out.push_back((c >> 8) & 0xff);
        out.push_back((c >> 16) & 0xff);
        if (!format.os2)
            out.push_back(0);
    }
    set32(out, 10, static_cast<uint32_t>(out.size()));
    out = withPixelData(out, pixels);
    return result;
}

std::vector<uint8_t> withPixelData(std::vector<uint8_t> file, const std::vector<uint8_t>& data)
{
    uint32_t offset = file[10] | (file[11] << 8) | (file[12] << 16) | (static_cast<uint32_t>(file[13]) << 24);
    file.resize(offset);
    file.insert(file.end(), data.begin(), data.end());
    set32(file, 2, static_cast<uint32_t>(file.size()));
    return file;
}
