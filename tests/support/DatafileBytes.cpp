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

void addHudProperties(Bytes& b, uint32_t count)
{
    Bytes property = {'p', 'r', 'o', 'p', 'E', 'M', 'P', 'T', 0, 0, 0, 0};
    Bytes properties;
    properties.reserve(property.size() * count);
    for (uint32_t i = 0; i < count; ++i)
        properties.insert(properties.end(), property.begin(), property.end());
    b.insert(b.begin() + COUNT + 4, properties.begin(), properties.end());
}

void addEmptyObjects(Bytes& b, uint32_t count, uint32_t propertiesEach)
{
    Bytes object;
    for (uint32_t i = 0; i < propertiesEach; ++i)
        object.insert(object.end(), {'p', 'r', 'o', 'p', 'E', 'M', 'P', 'T', 0, 0, 0, 0});
    object.insert(object.end(), {'D', 'A', 'T', 'A', 0, 0, 0, 0, 0, 0, 0, 0});
    b.reserve(b.size() + object.size() * count);
    for (uint32_t i = 0; i < count; ++i)
        b.insert(b.end(), object.begin(), object.end());
    set32(b, COUNT, get32(b, COUNT) + count);
}

GlyphRange glyphRange(uint32_t first, uint32_t last, GlyphSize size, uint32_t other, GlyphSize otherSize)
{
    GlyphRange range{first, {}};
    for (uint32_t c = first; c <= last; ++c)
        range.glyphs.push_back(c == other ? otherSize : size);
    return range;
}

namespace {

// Pixel (x, y) of the glyph of character c: a hash of the three, lit for
// about three pixels in eight.
bool speckled(uint32_t c, uint32_t x, uint32_t y)
{
    uint32_t h = c * 2654435761u ^ x * 40503u ^ y * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (h & 7) < 3;
}

} // namespace

Bytes rangesFont(uint32_t depth, const std::vector<GlyphRange>& ranges)
{
    Bytes b;
    ByteWriter out(b);
    out.be16(0);
    out.be16(static_cast<uint32_t>(ranges.size()));
    for (const GlyphRange& range : ranges) {
        out.u8(depth);
        out.be32(range.first);
        out.be32(range.first + static_cast<uint32_t>(range.glyphs.size()) - 1);
        uint32_t c = range.first;
        for (const GlyphSize& size : range.glyphs) {
            out.be16(size.w);
            out.be16(size.h);
            for (uint32_t y = 0; y < size.h; ++y) {
                if (depth == 1) {
                    // Rows of whole bytes, the leftmost pixel in the top bit.
                    for (uint32_t x = 0; x < size.w; x += 8) {
                        uint8_t bits = 0;
                        for (uint32_t k = 0; k < 8 && x + k < size.w; ++k)
                            bits |= speckled(c, x + k, y) ? 0x80 >> k : 0;
                        b.push_back(bits);
                    }
                } else {
                    for (uint32_t x = 0; x < size.w; ++x)
                        b.insert(b.end(), 3, speckled(c, x, y) ? 0xff : 0);
                }
            }
            ++c;
        }
    }
    return b;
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

void LzssStream::item(bool asIs)
{
    if (items_ == 8) {
        flags_ = packed_.size();
        packed_.push_back(0);
        items_ = 0;
    }
    if (asIs)
        packed_[flags_] |= static_cast<uint8_t>(1u << items_);
    ++items_;
}

void LzssStream::bytes(const Bytes& b)
{
    for (uint8_t byte : b) {
        item(true);
        packed_.push_back(byte);
    }
}

void LzssStream::copy(uint32_t ringAt, uint32_t length)
{
    EXPECT_TRUE(ringAt < 4096 && length >= 3 && length <= 18) << ringAt << " " << length;
    item(false);
    packed_.push_back(static_cast<uint8_t>(ringAt));
    packed_.push_back(static_cast<uint8_t>((ringAt >> 4 & 0xf0) | (length - 3)));
}

Bytes countFromUnwrittenRing()
{
    // Unpacked byte k goes to ring position (4078 + k) mod 4096: the count,
    // bytes 4 to 7, is copied from positions 4082 to 4085 as they stand
    // before the unpacking writes them, and bytes 4100 to 4103 are the last
    // written there.
    const uint32_t COUNT_RING_AT = 4082, COUNT_AGAIN_AT = 4100;
    Bytes objects;
    // A 16-bit run-length sprite of 1x1 pixels in 4 bytes, whose one row is
    // a run of 2000 pixels.
    Bytes sprite;
    ByteWriter spriteOut(sprite);
    spriteOut.be16(16);
    spriteOut.be16(1);
    spriteOut.be16(1);
    spriteOut.be32(4);
    spriteOut.le16(2000);
    sprite.resize(sprite.size() + 2 * 2000, 0x11);
    objects.insert(objects.end(), {'R', 'L', 'E', ' '});
    ByteWriter(objects).be32(static_cast<uint32_t>(sprite.size()));
    ByteWriter(objects).be32(static_cast<uint32_t>(sprite.size()));
    objects.insert(objects.end(), sprite.begin(), sprite.end());
    objects.insert(objects.end(), {'D', 'A', 'T', 'A', 0, 0, 0, 0, 0, 0, 0, 0});

    LzssStream stream;
    stream.bytes({'A', 'L', 'L', '.'});
    stream.copy(COUNT_RING_AT, 4);
    stream.bytes(objects);
    EXPECT_LT(8 + objects.size(), COUNT_AGAIN_AT);
    stream.bytes(Bytes(COUNT_AGAIN_AT - 8 - objects.size(), 0));
    stream.bytes({0, 0, 0, 2});
    Bytes file = {'s', 'l', 'h', '!'};
    file.insert(file.end(), stream.packed().begin(), stream.packed().end());
    return file;
}

Bytes packedDataObject(const LzssStream& stream, uint32_t size)
{
    Bytes b = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.', 0, 0, 0, 1, 'D', 'A', 'T', 'A'};
    ByteWriter out(b);
    out.be32(static_cast<uint32_t>(stream.packed().size()));
    out.be32(0u - size);
    b.insert(b.end(), stream.packed().begin(), stream.packed().end());
    return b;
}

} // namespace datafile_bytes
