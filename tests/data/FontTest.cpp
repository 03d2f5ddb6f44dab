// The two fonts of resources/res.dat: order, character range, the sizes the
// layouts need, and the textured conversion the game makes.
#include "DataFiles.h"

#include <gtest/gtest.h>

#include "frame/Text.h"
#include "support/Display.h"

#include <allegro.h>
#include <alleggl.h>

#include <algorithm>
#include <cstring>

namespace {

class FontTest : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        data = load_datafile(runPath("resources/res.dat").c_str());
        ASSERT_NE(data, nullptr);
    }
    void TearDown() override
    {
        if (data)
            unload_datafile(data);
    }
    FONT* font(int index) { return static_cast<FONT*>(data[index].dat); }

    DATAFILE* data = nullptr;
};

const int HUD_FONT = 0;
const int MENU_FONT = 1;

struct Limit {
    int font;
    const char* text;
    int maxWidth;  // font pixels
};

// Where each text is printed fixes how wide it may be (600 font px = 1 wu).
const Limit LIMITS[] = {
    {HUD_FONT, "Level : 50", 145},
    {HUD_FONT, "Score : 1234567", 600},
    {HUD_FONT, "Lives : 9", 600},
    {HUD_FONT, "+5000", 600},
    {MENU_FONT, "Music", 240},
    {MENU_FONT, "SFX", 240},
    {MENU_FONT, "start level", 540},
    {MENU_FONT, "difficulty", 540},
    {MENU_FONT, "Level Up! Choose an upgrade:", 1140},
    {MENU_FONT, "extra Life", 1020},
    {MENU_FONT, "+1 level to weapon", 1020},
    {MENU_FONT, "+1 level to drones", 1020},
    {MENU_FONT, "+200,000 to score", 1020},
    {MENU_FONT, "+1 missile drone", 1020},
    {MENU_FONT, "+1 shot drone", 1020},
};

}  // namespace

TEST_F(FontTest, HudFontComesFirstThenTheMenuFont)
{
    ASSERT_EQ(data[0].type, DAT_FONT);
    ASSERT_EQ(data[1].type, DAT_FONT);
    EXPECT_EQ(data[2].type, DAT_END);
    EXPECT_STREQ(get_datafile_property(&data[0], DAT_NAME), "HUD_FONT_BMP");
    EXPECT_STREQ(get_datafile_property(&data[1], DAT_NAME), "MENU_FONT_BMP");
    EXPECT_LT(text_height(font(HUD_FONT)), text_height(font(MENU_FONT)));
}

TEST_F(FontTest, EachFontHoldsPrintableAsciiAsOneRange)
{
    for (int index : {HUD_FONT, MENU_FONT}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(get_font_ranges(font(index)), 1);
        EXPECT_EQ(get_font_range_begin(font(index), 0), 32);
        EXPECT_EQ(get_font_range_end(font(index), 0), 126);
    }
}

TEST_F(FontTest, TextsFitTheirLayouts)
{
    for (int index : {HUD_FONT, MENU_FONT})
        EXPECT_LE(text_height(font(index)), 60) << "rows are 0.1 wu apart";
    // A bold HUD_FONT face of about 22-24 px, a menu face of about 36-44 px.
    EXPECT_GE(text_height(font(HUD_FONT)), 22);
    EXPECT_GE(text_height(font(MENU_FONT)), 38);
    for (const Limit& limit : LIMITS) {
        SCOPED_TRACE(limit.text);
        int width = text_length(font(limit.font), limit.text);
        EXPECT_LE(width, limit.maxWidth);
        EXPECT_GT(width, static_cast<int>(std::strlen(limit.text)) * 4) << "glyphs missing";
    }
}

TEST_F(FontTest, ConvertedFontsPrintBrightCrispText)
{
    // The game's conversion; the white text must come out at full strength
    // (a font that converts through a palette comes out dim).
    for (int index : {HUD_FONT, MENU_FONT}) {
        SCOPED_TRACE(index);
        FONT* textured = allegro_gl_convert_allegro_font_ex(font(index), AGL_FONT_TYPE_TEXTURED, 600.0f, GL_ALPHA8);
        ASSERT_NE(textured, nullptr);
        clearBackBuffer(0, 0, 0);
        printPlain(textured, -1.0f, 0.5f, makecol(255, 255, 255), "%s", "HUD MENU WWW");
        int brightest = 0;
        int lit = 0;
        int px0, py0, px1, py1;
        worldToPixel(-1.0f, 0.5f, &px0, &py0);
        worldToPixel(0.2f, 0.3f, &px1, &py1);
        for (int y = py0; y <= py1; ++y) {
            for (int x = px0; x <= px1; ++x) {
                Rgb p = readPixel(x, y);
                brightest = std::max(brightest, p.r);
                lit += p.r > 128;
            }
        }
        EXPECT_GE(brightest, 230);
        EXPECT_GT(lit, 30);
        allegro_gl_destroy_font(textured);
    }
}
