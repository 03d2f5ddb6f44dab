// A font whose glyphs differ in height by more than a few rows draws wrong
// text once converted to a GL font, printed from the glyph table's batch and
// through AllegroGL's printf alike; the checked loader takes exactly the
// fonts that draw right. Each case's text is drawn both ways, one font pixel
// to a window pixel, read back, and compared with the text Allegro itself
// draws with the unconverted font.
#include "frame/GlTransform.h"
#include "frame/GlyphTable.h"
#include "frame/Text.h"
#include "frame/checked/CheckedDatafile.h"
#include "game/Startup.h"

#include "support/DatafileBytes.h"
#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/FrameCapture.h"

#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace datafile_bytes;

const int W = 640;
const int H = 480;
// Under a modelview that scales x by 1.875 and y by 2.5, a font converted at
// the game's scale (600 font pixels to the unit) puts one font pixel on one
// window pixel, and the print position (-0.4, 0.2) on the corner of window
// pixel (80, 120).
const float SCALE = 600.0f;
const float X_SCALE = 1.875f, Y_SCALE = 2.5f;
const float PRINT_X = -0.4f, PRINT_Y = 0.2f;
const int PIXEL_X = 80, PIXEL_Y = 120;

struct HeightCase {
    const char* name;
    Bytes (*datafile)();
    int font; // the object drawn
    const char* text;
    bool drawsRight; // and so is loaded
};

Bytes asGenerated() { return generated(); }

// The generated fonts with one more HUD glyph after '~', never printed.
template <uint32_t w, uint32_t h>
Bytes withHudGlyph()
{
    Bytes b = generated();
    addHudGlyphs(b, 1, w, h);
    return b;
}

// A font of speckled glyphs of 12 x height but for the one of character c,
// of w x h.
template <uint32_t depth, uint32_t height, char c, uint32_t w, uint32_t h>
Bytes speckled()
{
    return fontDatafile({rangesFont(depth, {glyphRange(' ', '~', {12, height}, c, {w, h})})});
}

// The same font, all 12x20, with a second range of glyphs h tall.
template <uint32_t h>
Bytes speckledWithSecondRange()
{
    return fontDatafile({rangesFont(24, {glyphRange(' ', '~', {12, 20}), glyphRange(0x100, 0x10f, {12, h})})});
}

const HeightCase CASES[] = {
    {"GeneratedHudFont", asGenerated, 0, "Score : 1234 Lives : 3", true},
    {"GeneratedMenuFont", asGenerated, 1, "start game", true},
    {"HudGlyph3RowsTaller", withHudGlyph<20, 31>, 0, "Score : 1234", true},
    // One tall glyph that is never printed garbles every text of its font.
    {"HudGlyph20x64", withHudGlyph<20, 64>, 0, "Score : 1234", false},
    {"HudGlyph128x128", withHudGlyph<128, 128>, 0, "Score : 1234", false},
    {"Colour12x20", speckled<24, 20, 'S', 12, 20>, 0, "Score", true},
    {"ColourS3RowsTaller", speckled<24, 20, 'S', 12, 23>, 0, "Score", true},
    {"ColourS4RowsTaller", speckled<24, 20, 'S', 12, 24>, 0, "Score", false},
    {"ColourC3RowsShorter", speckled<24, 20, 'c', 12, 17>, 0, "Score", true},
    {"ColourC4RowsShorter", speckled<24, 20, 'c', 12, 16>, 0, "Score", false},
    {"MonoS3RowsTaller", speckled<1, 20, 'S', 12, 23>, 0, "Score", true},
    {"MonoS4RowsTaller", speckled<1, 20, 'S', 12, 24>, 0, "Score", false},
    // The largest glyphs a font may have.
    {"ColourS256Wide", speckled<24, 20, 'S', 256, 20>, 0, "Score", true},
    {"Colour256TallC3RowsShorter", speckled<24, 256, 'c', 12, 253>, 0, "Score", true},
    {"Mono256TallC4RowsShorter", speckled<1, 256, 'c', 12, 252>, 0, "Score", false},
    {"SecondRange3RowsTaller", speckledWithSecondRange<23>, 0, "Score", true},
    {"SecondRange4RowsTaller", speckledWithSecondRange<24>, 0, "Score", false},
};

// Test names carry the case's name; so do messages that show a case.
void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

// Window pixels whose red differs by more than a quarter of full scale
// between a frame read back and Allegro's own drawing.
int wrongPixels(const std::vector<unsigned char>& frame, BITMAP* expected)
{
    int wrong = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            int drawn = frame[((H - 1 - y) * W + x) * 4];
            wrong += std::abs(drawn - getr32(getpixel(expected, x, y))) > 64;
        }
    }
    return wrong;
}

class GlyphHeights : public testing::TestWithParam<HeightCase> {
protected:
    void SetUp() override { startTestDisplay(); }
    void TearDown() override
    {
        if (textFont)
            destroyTextFont(textFont);
        if (data)
            unload_datafile(data);
        if (expected)
            destroy_bitmap(expected);
        GlTransform::setBatching(true);
        setWorldGlState();
    }

    TempDir dir;
    DATAFILE* data = nullptr;
    FONT* textFont = nullptr;
    BITMAP* expected = nullptr;
};

TEST_P(GlyphHeights, TheCheckedLoaderTakesExactlyTheFontsThatDrawRight)
{
    const HeightCase& c = GetParam();
    Bytes bytes = c.datafile();
    ASSERT_GT(bytes.size(), 1000u) << "the run folder holds the generated data";
    std::string path = dir.file("res.dat");
    writeFileBytes(path, bytes);

    DATAFILE* checked = loadCheckedDatafile(path.c_str());
    EXPECT_EQ(checked != nullptr, c.drawsRight) << (checked ? "loaded" : "refused");
    if (checked)
        unload_datafile(checked);

    // Allegro's reader takes every case as it is.
    data = load_datafile(path.c_str());
    ASSERT_NE(data, nullptr);
    FONT* source = static_cast<FONT*>(data[c.font].dat);
    expected = create_bitmap_ex(32, W, H);
    clear_to_color(expected, makecol32(0, 0, 0));
    // Colour glyphs are drawn in their own colours, mono ones in the one given.
    textout_ex(expected, source, c.text, PIXEL_X, PIXEL_Y, is_color_font(source) ? -1 : makecol32(255, 255, 255),
               -1);
    ASSERT_GT(wrongPixels(std::vector<unsigned char>(W * H * 4, 0), expected), 100) << "Allegro draws the text";
    textFont = makeTextFont(source, SCALE);
    ASSERT_NE(textFont, nullptr);

    glLoadIdentity();
    glScalef(X_SCALE, Y_SCALE, 1.0f);
    clearBackBuffer(0, 0, 0);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The glyph table draws fonts of one texture, which those of one range
    // are; the others go to printf.
    const TextCopy copy = {PRINT_X, PRINT_Y, makecol(255, 255, 255)};
    bool batched = GlyphTable::draw(textFont, c.text, &copy, 1);
    EXPECT_EQ(batched, get_font_ranges(source) == 1);
    int batchWrong = batched ? wrongPixels(readWholeFrame(), expected) : -1;

    GlTransform::setBatching(false);
    clearBackBuffer(0, 0, 0);
    printPlain(textFont, PRINT_X, PRINT_Y, makecol(255, 255, 255), "%s", c.text);
    int printfWrong = wrongPixels(readWholeFrame(), expected);

    if (c.drawsRight) {
        EXPECT_TRUE(!batched || batchWrong == 0) << batchWrong << " pixels wrong";
        EXPECT_EQ(printfWrong, 0);
    } else {
        EXPECT_TRUE(!batched || batchWrong > 0);
        EXPECT_GT(printfWrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphHeights, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

} // namespace
