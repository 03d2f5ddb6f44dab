// Where the black copies of an outlined text go: the wider rim (0.004) for
// the HUD and menus, the thinner one (0.001) for floating score texts, each
// position worked out in double precision and rounded to float once; and at
// the game's own font and scale the two rims look different.
#include "frame/Text.h"

#include "support/Display.h"
#include "support/FrameCapture.h"

#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Print {
    float x, y;
    int colour;
};
std::vector<Print> s_prints;

} // namespace

// Records where each copy is printed, then prints it for real. The printers
// always pass their finished text through "%s".
extern "C" int allegro_gl_printf(AL_CONST FONT* f, float x, float y, float z, int color, AL_CONST char* format, ...)
{
    using Printf = int (*)(AL_CONST FONT*, float, float, float, int, AL_CONST char*, ...);
    static Printf real = reinterpret_cast<Printf>(dlsym(RTLD_NEXT, "allegro_gl_printf"));
    char text[1024];
    va_list args;
    va_start(args, format);
    if (std::strcmp(format, "%s") == 0)
        std::snprintf(text, sizeof text, "%s", va_arg(args, const char*));
    else
        std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_prints.push_back(Print{x, y, color});
    return real(f, x, y, z, color, "%s", text);
}

namespace {

// A coordinate from start upwards where adding or subtracting the offset in
// float and in double rounds differently, so that the two ways can be told
// apart (only coordinates near 0 have such values); NaN if there is none.
float coordinateWhereRoundingDiffers(float start, double offset)
{
    float v = start;
    for (int i = 0; i < 1000000; ++i, v = std::nextafter(v, 2.0f)) {
        if (static_cast<float>(v - offset) != v - static_cast<float>(offset) ||
            static_cast<float>(v + offset) != v + static_cast<float>(offset))
            return v;
    }
    return std::nanf("");
}

class TextOutline : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startTestDisplay();
        s_resources = load_datafile(DRAXELON_RUN_DIR "/resources/res.dat");
        // Made by AllegroGL directly rather than by makeTextFont, so that
        // every copy goes through printf and is recorded (batched texts give
        // printf's pixels: GlyphTableTest).
        if (s_resources)
            s_hudFont = allegro_gl_convert_allegro_font_ex(static_cast<FONT*>(s_resources[0].dat),
                                                           AGL_FONT_TYPE_TEXTURED, 600.0f, GL_ALPHA8);
    }
    static void TearDownTestSuite()
    {
        if (s_hudFont)
            allegro_gl_destroy_font(s_hudFont);
        if (s_resources)
            unload_datafile(s_resources);
        s_hudFont = nullptr;
        s_resources = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_hudFont, nullptr) << "the run folder holds the generated data";
        s_prints.clear();
    }

    static DATAFILE* s_resources;
    static FONT* s_hudFont;
};

DATAFILE* TextOutline::s_resources = nullptr;
FONT* TextOutline::s_hudFont = nullptr;

TEST_F(TextOutline, CopiesGoToTheOffsetsRoundedOnceInTheirOrder)
{
    struct Case {
        const char* name;
        double offset;
    };
    for (const Case& c : {Case{"printOutlined", 0.004}, Case{"FloatingText", 0.001}}) {
        SCOPED_TRACE(c.name);
        float x = coordinateWhereRoundingDiffers(0.0031f, c.offset);
        float y = coordinateWhereRoundingDiffers(-0.0043f, c.offset);
        ASSERT_FALSE(std::isnan(x) || std::isnan(y));
        s_prints.clear();
        if (c.offset == 0.004) {
            printOutlined(s_hudFont, x, y, makecol(255, 255, 0), "Score : %i", 10);
        } else {
            FloatingTextList list(s_hudFont);
            list.add(Vec2().set(x, y), Vec2(), makecol(255, 255, 0), "+%i", 10);
            list.drawAll();
        }
        float left = static_cast<float>(x - c.offset), right = static_cast<float>(x + c.offset);
        float below = static_cast<float>(y - c.offset), above = static_cast<float>(y + c.offset);
        const Print expected[5] = {{left, below, 0}, {right, below, 0}, {left, above, 0}, {right, above, 0},
                                   {x, y, makecol(255, 255, 0)}};
        ASSERT_EQ(s_prints.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(s_prints[i].x, expected[i].x) << "copy " << i;
            EXPECT_EQ(s_prints[i].y, expected[i].y) << "copy " << i;
            EXPECT_EQ(s_prints[i].colour, expected[i].colour) << "copy " << i;
        }
    }
}

// Pixels clearly darker than the grey background: the black rim.
int darkPixels(const std::vector<unsigned char>& frame)
{
    int n = 0;
    for (size_t i = 0; i + 3 < frame.size(); i += 4)
        n += frame[i] + frame[i + 1] + frame[i + 2] < 3 * 128 - 90 ? 1 : 0;
    return n;
}

TEST_F(TextOutline, TheHudRimIsVisiblyWiderThanAFloatingTextsRim)
{
    const int white = makecol(255, 255, 255);
    clearBackBuffer(128, 128, 128);
    printOutlined(s_hudFont, -0.5f, 0.1f, white, "+%i", 1500);
    int hud = darkPixels(readWholeFrame());

    clearBackBuffer(128, 128, 128);
    FloatingTextList list(s_hudFont);
    list.add(Vec2().set(-0.5f, 0.1f), Vec2(), white, "+%i", 1500);
    list.drawAll();
    int floating = darkPixels(readWholeFrame());

    clearBackBuffer(128, 128, 128);
    printPlain(s_hudFont, -0.5f, 0.1f, white, "+%i", 1500);
    int plain = darkPixels(readWholeFrame());

    EXPECT_GT(hud, 2 * floating) << "HUD rim " << hud << " pixels, floating text rim " << floating;
    EXPECT_GT(floating, plain) << "the thinner rim still shows";
}

} // namespace
