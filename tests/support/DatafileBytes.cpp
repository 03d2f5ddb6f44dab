#include "support/DatafileBytes.h"

#include "frame/checked/ByteReader.h"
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

void set32(Bytes& b, size_t at, uint32_t v)
{
    set16(b, at, v >> 16);
    set16(b, at + 2, v & 0xffff);
}

void set16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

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
    // and sizes, then the font's format, range count, depth and first
    // character.
    size_t menu = HUD_FONT + get32(b, HUD_SIZE);
    size_t type = menu + 12 + get32(b, menu + 8);
    set32(b, type + 12 + LAST - HUD_FONT, last);
}

} // namespace datafile_bytes
