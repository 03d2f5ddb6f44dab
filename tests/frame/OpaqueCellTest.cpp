// Cells without a transparent pixel are drawn without blending, the alpha
// test or a multiply by white: which cells qualify is decided once, when
// they are loaded, and every draw gives the same pixels as the blended,
// tinted draw it replaces.
#include "frame/SpriteSheet.h"

#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/FrameCapture.h"

#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

namespace {

const uint32_t MAGENTA = 0xff00ff;

class OpaqueCells : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        // Cell 0 is a solid gradient; cell 1 the same with one magenta pixel
        // in its corner; every other cell is half magenta.
        writeBmp24(dir.file("cells.bmp"), 256, 256, [](int x, int y) {
            int cx = x % 32, cy = y % 32;
            int cell = (y / 32) * 8 + x / 32;
            if (cell == 1 && cx == 31 && cy == 0)
                return MAGENTA;
            if (cell > 1 && cx < 16)
                return MAGENTA;
            return (static_cast<uint32_t>(cx * 8) << 16) | (static_cast<uint32_t>(cy * 8) << 8) | 0x30u;
        });
        writeBmp24(dir.file("solid.bmp"), 40, 24, [](int x, int y) { return (static_cast<uint32_t>(x * 6) << 16) | (y * 10); });
        writeBmp24(dir.file("dotted.bmp"), 40, 24, [](int x, int y) { return x == 3 && y == 20 ? MAGENTA : 0x808080u; });
    }

    TempDir dir;
};

TEST_F(OpaqueCells, OnlyPicturesWithoutAMaskPixelAreOpaque)
{
    SpriteSheet cells;
    ASSERT_EQ(cells.loadCells32(dir.file("cells.bmp").c_str()), 1);
    EXPECT_TRUE(cells.slots[0].opaque);
    EXPECT_FALSE(cells.slots[1].opaque) << "one magenta pixel makes a cell transparent";
    EXPECT_FALSE(cells.slots[2].opaque);

    SpriteSheet whole;
    ASSERT_EQ(whole.addImage(dir.file("solid.bmp").c_str()), 0);
    ASSERT_EQ(whole.addImage(dir.file("dotted.bmp").c_str()), 1);
    EXPECT_TRUE(whole.slots[0].opaque);
    EXPECT_FALSE(whole.slots[1].opaque);
}

// Each draw of an opaque slot, over a busy background, gives the same whole
// frame as the same draw with blending, and the transparent cell drawn next
// is blended again.
TEST_F(OpaqueCells, UnblendedDrawsGiveTheBlendedPixels)
{
    SpriteSheet cells;
    ASSERT_EQ(cells.loadCells32(dir.file("cells.bmp").c_str()), 1);
    SpriteSheet whole;
    ASSERT_EQ(whole.addImage(dir.file("solid.bmp").c_str()), 0);
    ASSERT_TRUE(cells.slots[0].opaque);

    struct Case {
        SpriteSheet* sheet;
        int orientation;
        float w, h, angle;
        int texEnvMode;
        float r, g, b, a;
        int additive;
    };
    const Case cases[] = {
        {&cells, 1, 0.2f, 0.15f, 0.0f, 0, 1, 1, 1, 1, 0},       // a floor tile
        {&cells, 0, 0.37f, 0.23f, 33.0f, 0, 1, 1, 1, 1, 0},     // mirrored, turned, scaled
        {&cells, 1, 0.5f, 0.5f, 0.0f, 0, 0.5f, 0.8f, 0.3f, 1, 0}, // tinted
        {&cells, 1, 0.5f, 0.5f, 0.0f, 0, 1, 0.6f, 1, 1, 0},     // tinted in green alone
        {&cells, 1, 0.5f, 0.5f, 10.0f, 1, 1, 1, 1, 1, 0},       // flashed white
        {&cells, 1, 0.5f, 0.5f, 0.0f, 0, 1, 1, 1, 0.5f, 0},     // half alpha still mixes
        {&cells, 1, 0.5f, 0.5f, 0.0f, 0, 1, 1, 1, 1, 1},        // additive still adds
        {&whole, 1, 2.44f, 1.9f, 0.0f, 0, 1, 1, 1, 1, 0},       // a whole picture
    };
    SpriteSheet masked;
    ASSERT_EQ(masked.loadCells32(dir.file("cells.bmp").c_str()), 1);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<unsigned char> frames[2];
        for (int reference = 0; reference < 2; ++reference) {
            c.sheet->slots[0].opaque = reference == 0;
            clearBackBuffer(30, 200, 90);
            // A half-masked cell under and over the drawn one makes the
            // background busy and shows whether blending is back on after it;
            // the one over it is tinted in the mode the drawn one left set.
            masked.drawSprite(0.1f, 0.05f, 2, 1, 0.6f, 0.6f, 20.0f, 0, 1, 1, 1, 1, 0);
            c.sheet->drawSprite(0.03f, -0.02f, 0, c.orientation, c.w, c.h, c.angle, c.texEnvMode, c.r, c.g, c.b,
                                c.a, c.additive);
            masked.drawSprite(-0.05f, 0.0f, 2, 0, 0.3f, 0.3f, -15.0f, 2, 0.4f, 0.7f, 1, 0.8f, 0);
            frames[reference] = readWholeFrame();
        }
        c.sheet->slots[0].opaque = true;
        EXPECT_EQ(differentPixels(frames[0], frames[1]), 0) << "case " << i;
    }
}

} // namespace
