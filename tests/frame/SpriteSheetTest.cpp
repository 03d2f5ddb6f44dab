/*
 * Checks how SpriteSheet fills its slots and draws them, using 24-bit BMPs that SetUp writes into
 * a temporary folder and pixels read back after each draw. The sheet loaders cut one image into a
 * grid of slots, while addImage appends single images up to 100. Failures are judged by the
 * message lines they leave and by the slots they leave untouched. The drawing tests clear the
 * frame, draw one slot as a unit quad at the origin, and compare pixel colours for mirroring,
 * rotation, size, tint, colour-key transparency, blending and the flash mode.
 */
#include "frame/SpriteSheet.h"

#include "support/Display.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

// Colour key: texels of exactly this colour are expected to draw as transparent, so the background
// shows through them.
const uint32_t MAGENTA = 0xff00ff;

// Each 32x32 cell of the sheet gets its own colour from its row and column.
uint32_t cellColour(int row, int col) { return (static_cast<uint32_t>(40 + row * 25) << 16) | ((40 + col * 25) << 8) | 200; }

class SpriteSheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        // The 256-pixel sheet is an 8 by 8 grid of 32-pixel cells. Cell row 1, column 1, for
        // example, gets (65, 65, 200), and the largest channel, 40 + 7 * 25 = 215, still fits in a
        // byte.
        writeBmp24(dir.file("cells.bmp"), 256, 256, [](int x, int y) { return cellColour(y / 32, x / 32); });
        // Left half red, right half green; top half lighter than the bottom.
        writeBmp24(dir.file("halves.bmp"), 32, 32, [](int x, int y) {
            uint32_t shade = y < 16 ? 0x40 : 0x00;
            // The red side is (ff, 40, 40) on top and (ff, 00, 00) below, and the green side is
            // (40, ff, 40) then (00, ff, 00); the upright and turned checks tell corners apart by
            // these shades.
            return x < 16 ? (0xff0000u | (shade << 8) | shade) : (0x00ff00u | (shade << 16) | shade);
        });
        writeBmp24(dir.file("white.bmp"), 32, 32, [](int, int) { return 0xffffffu; });
        // The left half is the colour key and the right half is plain red.
        writeBmp24(dir.file("maskedLeft.bmp"), 32, 32, [](int x, int) { return x < 16 ? MAGENTA : 0xff0000u; });
    }

    // Draws one slot over a cleared frame, the quad 1.0 world units square at the origin.
    void drawOver(SpriteSheet& sheet, int slot, Rgb background, int orientation, float angle, int texEnvMode,
                  float r, float g, float b, float a, int additive)
    {
        // Clearing first means each reading shows only this one draw over a known background.
        clearBackBuffer(background.r, background.g, background.b);
        sheet.drawSprite(0.0f, 0.0f, slot, orientation, 1.0f, 1.0f, angle, texEnvMode, r, g, b, a, additive);
    }

    TempDir dir;
};

// Compares each channel within a tolerance, 3 by default, which absorbs rounding such as 0.5 * 255
// landing on 127 or 128.
void expectColour(Rgb got, int r, int g, int b, int tolerance = 3)
{
    EXPECT_NEAR(got.r, r, tolerance);
    EXPECT_NEAR(got.g, g, tolerance);
    EXPECT_NEAR(got.b, b, tolerance);
}

TEST_F(SpriteSheetTest, CellsOf32FillSlots0To63InReadingOrder)
{
    SpriteSheet sheet;
    MessageLog boxes;
    ASSERT_EQ(sheet.loadCells32(dir.file("cells.bmp").c_str()), 1);
    EXPECT_TRUE(boxes.lines().empty());
    // A sheet load fills slots but leaves count at 0; only addImage advances it.
    EXPECT_EQ(sheet.count, 0);
    // Exactly the 64 slots of the 8 x 8 grid get a texture, and slots 64 to 127 stay 0.
    for (int slot = 0; slot < 128; ++slot)
        EXPECT_EQ(sheet.slots[slot].texture != 0, slot < 64) << slot;

    for (int slot : {0, 7, 9, 63}) {
        drawOver(sheet, slot, {0, 0, 0}, 1, 0.0f, 0, 1, 1, 1, 1, 0);
        // Slot 9, for example, is row 1, column 1, and is expected to draw as (65, 65, 200).
        uint32_t c = cellColour(slot / 8, slot % 8);
        expectColour(readWorldPixel(0.0f, 0.0f), c >> 16, (c >> 8) & 0xff, c & 0xff);
    }
}

TEST_F(SpriteSheetTest, CellsOf64LeaveTheRightHalfOfEachSlotRowEmpty)
{
    SpriteSheet sheet;
    ASSERT_EQ(sheet.loadCells64(dir.file("cells.bmp").c_str()), 1);
    for (int slot = 0; slot < 128; ++slot) {
        // A 256-pixel sheet holds 4 x 4 cells of 64 pixels, but slot rows stay 8 wide, so only
        // slots 0-3, 8-11, 16-19 and 24-27 are filled.
        bool filled = slot < 32 && slot % 8 < 4;
        EXPECT_EQ(sheet.slots[slot].texture != 0, filled) << slot;
    }
    // Slot 9 is row 1, column 1 of the 64-pixel grid: its top-left 32 pixels
    // are the 32-pixel cell at row 2, column 2.
    drawOver(sheet, 9, {0, 0, 0}, 1, 0.0f, 0, 1, 1, 1, 1, 0);
    uint32_t c = cellColour(2, 2);
    // (-0.25, 0.25) is the middle of the quad's top-left quarter, which shows the upright image's
    // top-left 32 x 32 pixels.
    expectColour(readWorldPixel(-0.25f, 0.25f), c >> 16, (c >> 8) & 0xff, c & 0xff);
}

TEST_F(SpriteSheetTest, MissingCellSheetShowsItsPathAndChangesNothing)
{
    SpriteSheet sheet;
    ASSERT_EQ(sheet.loadCells32(dir.file("cells.bmp").c_str()), 1);
    unsigned before = sheet.slots[5].texture;
    // Constructed after the good load, so only the two failures' messages are expected.
    MessageLog boxes;
    // The "%s" in the path checks that the message shows the path as written rather than using it
    // as a format.
    std::string missing = dir.file("Art/no such %s sheet.bmp");
    EXPECT_EQ(sheet.loadCells32(missing.c_str()), 0);
    EXPECT_EQ(sheet.loadCells64(missing.c_str()), 0);
    // Each loader reports one line with the path and returns 0, and slot 5 keeps its earlier
    // texture.
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap: " + missing, "Error Loading Bitmap: " + missing}));
    EXPECT_EQ(sheet.slots[5].texture, before);
}

TEST_F(SpriteSheetTest, AddImageNumbersSlotsAndReusesAFailedOnesSlot)
{
    SpriteSheet sheet;
    MessageLog boxes;
    EXPECT_EQ(sheet.addImage(dir.file("white.bmp").c_str()), 0);
    EXPECT_EQ(sheet.addImage(dir.file("halves.bmp").c_str()), 1);
    std::string missing = dir.file("gone %d.bmp");
    // A failed add returns -1 and shows two lines, the fixed message and then the path. It does
    // not raise count or fill slot 2, and the next successful add takes that slot.
    EXPECT_EQ(sheet.addImage(missing.c_str()), -1);
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap!", missing}));
    EXPECT_EQ(sheet.count, 2);
    EXPECT_EQ(sheet.slots[2].texture, 0u);
    EXPECT_EQ(sheet.addImage(dir.file("white.bmp").c_str()), 2);
    EXPECT_EQ(sheet.count, 3);
}

TEST_F(SpriteSheetTest, AHundredImagesFillTheSheetAndTheNextIsRefusedUnread)
{
    SpriteSheet sheet;
    // Each successful add returns its slot, which equals the count before the call, so this fills
    // slots 0 to 99.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(sheet.addImage(dir.file("white.bmp").c_str()), i);
    MessageLog boxes;
    // The file does not exist, yet only the room message appears, so the limit is checked before
    // any file is read.
    EXPECT_EQ(sheet.addImage(dir.file("does not exist.bmp").c_str()), -1);
    EXPECT_EQ(boxes.lines(), std::vector<std::string>{"No room for more sprites!"});
    EXPECT_EQ(sheet.count, 100);
    EXPECT_EQ(sheet.slots[100].texture, 0u);
}

TEST_F(SpriteSheetTest, OrientationOneDrawsAsLoadedAnyOtherMirrors)
{
    SpriteSheet sheet;
    sheet.addImage(dir.file("halves.bmp").c_str());
    struct Case {
        int orientation;
        bool mirrored;
    } const cases[] = {{1, false}, {0, true}, {2, true}};
    for (const Case& c : cases) {
        drawOver(sheet, 0, {0, 0, 0}, c.orientation, 0.0f, 0, 1, 1, 1, 1, 0);
        // y = -0.3 reads the bottom half of the picture, where both sides have shade 0.
        Rgb left = readWorldPixel(-0.3f, -0.3f);
        Rgb right = readWorldPixel(0.3f, -0.3f);
        EXPECT_EQ(left.r > 200, !c.mirrored) << c.orientation;
        EXPECT_EQ(right.g > 200, !c.mirrored) << c.orientation;
        EXPECT_EQ(left.g > 200, c.mirrored) << c.orientation;
    }
}

TEST_F(SpriteSheetTest, PictureIsUprightAndAQuarterTurnIsCounterClockwise)
{
    SpriteSheet sheet;
    sheet.addImage(dir.file("halves.bmp").c_str());
    // Upright: the picture's top rows (lighter) are at +y.
    drawOver(sheet, 0, {0, 0, 0}, 1, 0.0f, 0, 1, 1, 1, 1, 0);
    expectColour(readWorldPixel(-0.3f, 0.3f), 255, 0x40, 0x40);
    expectColour(readWorldPixel(-0.3f, -0.3f), 255, 0, 0);

    // Turned by 90: the top goes to -x, the left edge to -y.
    drawOver(sheet, 0, {0, 0, 0}, 1, 90.0f, 0, 1, 1, 1, 1, 0);
    // Counter-clockwise means the picture's top-left moves from (-0.3, 0.3) to (-0.3, -0.3), its
    // bottom-left to (0.3, -0.3), and its top-right to (-0.3, 0.3).
    expectColour(readWorldPixel(-0.3f, -0.3f), 255, 0x40, 0x40);
    expectColour(readWorldPixel(0.3f, -0.3f), 255, 0, 0);
    expectColour(readWorldPixel(-0.3f, 0.3f), 0x40, 255, 0x40);

    // w and h are the full extent: a 1.0-wide quad ends at x = 0.5.
    clearBackBuffer(0, 0, 0);
    // With w 1.0 and h 0.5 the quad spans x -0.5 to 0.5 and y -0.25 to 0.25. So (0.45, 0.2) lies
    // inside the green half, while (0.55, 0) and (0.3, 0.3) lie outside it.
    sheet.drawSprite(0.0f, 0.0f, 0, 1, 1.0f, 0.5f, 0.0f, 0, 1, 1, 1, 1, 0);
    EXPECT_GT(readWorldPixel(0.45f, 0.2f).g, 200);
    EXPECT_EQ(readWorldPixel(0.55f, 0.0f).g, 0);
    EXPECT_EQ(readWorldPixel(0.3f, 0.3f).g, 0);
}

TEST_F(SpriteSheetTest, TintMultipliesAndMagentaIsTransparent)
{
    SpriteSheet sheet;
    sheet.addImage(dir.file("white.bmp").c_str());
    sheet.addImage(dir.file("maskedLeft.bmp").c_str());
    drawOver(sheet, 0, {0, 0, 0}, 1, 0.0f, 0, 1.0f, 0.5f, 0.0f, 1.0f, 0);
    // A white texel times the tint (1, 0.5, 0) gives (255, 128, 0).
    expectColour(readWorldPixel(0.0f, 0.0f), 255, 128, 0);

    // The blue background lets the magenta half show through.
    drawOver(sheet, 1, {0, 0, 255}, 1, 0.0f, 0, 1, 1, 1, 1, 0);
    expectColour(readWorldPixel(-0.3f, 0.0f), 0, 0, 255);
    expectColour(readWorldPixel(0.3f, 0.0f), 255, 0, 0);
}

TEST_F(SpriteSheetTest, AdditiveAddsWeightedByAlphaNormalMixes)
{
    SpriteSheet sheet;
    sheet.addImage(dir.file("white.bmp").c_str());
    struct Case {
        int additive;
        float a;
        int expected;
    } const cases[] = {{1, 1.0f, 100 + 128}, {1, 0.5f, 100 + 64}, {0, 1.0f, 128}, {0, 0.5f, 114}};
    for (const Case& c : cases) {
        drawOver(sheet, 0, {100, 100, 100}, 1, 0.0f, 0, 0.5f, 0.5f, 0.5f, c.a, c.additive);
        expectColour(readWorldPixel(0.0f, 0.0f), c.expected, c.expected, c.expected);
    }
}

TEST_F(SpriteSheetTest, FlashModeDrawsAWhiteSilhouette)
{
    SpriteSheet sheet;
    sheet.addImage(dir.file("maskedLeft.bmp").c_str());
    // texEnvMode 1 paints every non-key texel white, while magenta stays clear.
    drawOver(sheet, 0, {0, 0, 0}, 1, 0.0f, 1, 1, 1, 1, 1.0f, 0);
    expectColour(readWorldPixel(0.3f, 0.0f), 255, 255, 255);
    expectColour(readWorldPixel(-0.3f, 0.0f), 0, 0, 0);

    // Alpha still weights the silhouette: half white over black is 128.
    drawOver(sheet, 0, {0, 0, 0}, 1, 0.0f, 1, 1, 1, 1, 0.5f, 0);
    expectColour(readWorldPixel(0.3f, 0.0f), 128, 128, 128);

    // Back to tinting: the red picture shows again.
    drawOver(sheet, 0, {0, 0, 0}, 1, 0.0f, 0, 1, 1, 1, 1.0f, 0);
    expectColour(readWorldPixel(0.3f, 0.0f), 255, 0, 0);
}

} // namespace
