#include "support/DatafileBytes.h"

#include "frame/checked/ByteReader.h"
#include "frame/checked/ByteWriter.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace datafile_bytes {

uint32_t get32(const Bytes& b, size_t at)
{
    uint32_t value = 0;
    EXPECT_TRUE(ByteReader(b).be32At(at, value)) << "no 32-bit field at " << at << " of " << b.size();
    return value;
}

uint32_t get16(const Bytes& b, size_t at)
{
    uint32_t value = 0;
    EXPECT_TRUE(ByteReader(b).be16At(at, value)) << "no 16-bit field at " << at << " of " << b.size();
    return value;
}

void set32(Bytes& b, size_t at, uint32_t v) { ByteWriter(b).be32At(at, v); }

void set16(Bytes& b, size_t at, uint32_t v) { ByteWriter(b).be16At(at, v); }

Bytes generated() { return readFileBytes(DRAXELON_RUN_DIR "/resources/res.dat"); }

void narrowHudSpace(Bytes& b)
{
    // 24-bit glyphs: three bytes a pixel.
    uint32_t pixels = get16(b, SPACE_WIDTH) * get16(b, SPACE_HEIGHT) * 3;
    b.erase(b.begin() + SPACE_PIXELS, b.begin() + SPACE_PIXELS + pixels);
    set16(b, SPACE_WIDTH, 0);
    set32(b, HUD_PACKED_SIZE, get32(b, HUD_PACKED_SIZE) - pixels);
    set32(b, HUD_SIZE, get32(b, HUD_SIZE) - pixels);
}

void endMenuRangeAt(Bytes& b, uint32_t last)
{
    // The menu font follows the HUD font: its name property, then its type
    // and sizes, then the font's format, range count, depth, first and last
    // character and its glyphs, 24-bit like the HUD font's.
    size_t menu = HUD_FONT + get32(b, HUD_SIZE);
    size_t type = menu + 12 + get32(b, menu + 8);
    size_t font = type + 12;
    size_t range = font + FIRST - HUD_FONT;
    size_t glyph = font + SPACE_WIDTH - HUD_FONT;
    for (uint32_t c = get32(b, range); c <= last; ++c)
        glyph += 4 + 3 * static_cast<size_t>(get16(b, glyph)) * get16(b, glyph + 2);
    size_t end = font + get32(b, type + 8);
    b.erase(b.begin() + glyph, b.begin() + end);
    set32(b, range + 4, last);
    set32(b, type + 4, static_cast<uint32_t>(glyph - font));
    set32(b, type + 8, static_cast<uint32_t>(glyph - font));
}

void appendToHud(Bytes& b, const Bytes& more)
{
    uint32_t size = get32(b, HUD_SIZE);
    b.insert(b.begin() + HUD_FONT + size, more.begin(), more.end());
    set32(b, HUD_PACKED_SIZE, size + static_cast<uint32_t>(more.size()));
    set32(b, HUD_SIZE, size + static_cast<uint32_t>(more.size()));
}

void addHudGlyphs(Bytes& b, uint32_t count, uint32_t w, uint32_t h)
{
    // 24-bit glyphs, like the rest of the font.
    Bytes glyph;
    ByteWriter(glyph).be16(w);
    ByteWriter(glyph).be16(h);
    glyph.resize(glyph.size() + 3 * static_cast<size_t>(w) * h, 0xff);
    Bytes glyphs;
    glyphs.reserve(glyph.size() * count);
    for (uint32_t i = 0; i < count; ++i)
        glyphs.insert(glyphs.end(), glyph.begin(), glyph.end());
    appendToHud(b, glyphs);
    set32(b, LAST, get32(b, LAST) + count);
}

Bytes fontDatafile(const std::vector<Bytes>& fonts)
{
    Bytes b = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.'};
    ByteWriter out(b);
    out.be32(static_cast<uint32_t>(fonts.size()));
    for (const Bytes& font : fonts) {
        out.bytes("FONT", 4);
        out.be32(static_cast<uint32_t>(font.size()));
        out.be32(static_cast<uint32_t>(font.size()));
        out.bytes(font.data(), font.size());
    }
    return b;
}

Bytes fixedFont(uint32_t height, int glyphs)
{
    Bytes b;
    ByteWriter(b).be16(height);
    // Every glyph a box: its top and bottom rows full, its sides in between.
    for (int glyph = 0; glyph < glyphs; ++glyph)
        for (uint32_t row = 0; row < height; ++row)
            b.push_back(row == 0 || row + 1 == height ? 0xff : 0x81);
    return b;
}

Bytes proportionalFont(uint32_t w, uint32_t h)
{
    Bytes b;
    ByteWriter out(b);
    out.be16(0xffff);
    for (int glyph = 0; glyph < 95; ++glyph) {
        out.be16(8);
        out.be16(8);
        out.fill(64, 1);
    }
    out.be16(w);
    out.be16(h);
    return b;
}

} // namespace datafile_bytes
