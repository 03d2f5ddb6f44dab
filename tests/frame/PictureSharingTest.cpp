// A picture file that several sheets load is read once: later sheets take
// the textures the first one made, the textures outlive any one holder and go
// with the last, and a missing file is reported to every owner as before.
#include "frame/SpriteSheet.h"

#include "support/Display.h"
#include "support/FileReads.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include <memory>
#include <string>

namespace {

uint32_t cellColour(int row, int col) { return (static_cast<uint32_t>(40 + row * 25) << 16) | ((40 + col * 25) << 8) | 90; }

class PictureSharing : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        cells = dir.file("Player Mk3.bmp");
        black = dir.file("Black.bmp");
        writeBmp24(cells, 256, 256, [](int x, int y) { return cellColour(y / 32, x / 32); });
        writeBmp24(black, 32, 32, [](int, int) { return 0x204060u; });
        reads = std::make_unique<FileReads>(dir.path());
    }

    // The colour a slot draws at the middle of a cleared frame.
    static Rgb drawn(SpriteSheet& sheet, int slot)
    {
        clearBackBuffer(0, 0, 0);
        sheet.drawSprite(0.0f, 0.0f, slot, 1, 1.0f, 1.0f, 0.0f, 0, 1, 1, 1, 1, 0);
        return readWorldPixel(0.0f, 0.0f);
    }

    TempDir dir;
    std::string cells;
    std::string black;
    std::unique_ptr<FileReads> reads;
};

TEST_F(PictureSharing, SecondOwnerTakesTheFirstOnesTexturesAndTheyLastUntilTheLastOwnerGoes)
{
    auto squadSheet = std::make_unique<SpriteSheet>();
    auto fadeSheet = std::make_unique<SpriteSheet>();
    ASSERT_EQ(squadSheet->loadCells32(cells.c_str()), 1);
    ASSERT_EQ(fadeSheet->addImage(black.c_str()), 0);

    auto menuShipsOwner = std::make_unique<SpriteSheet>();
    SpriteSheet& menuShips = *menuShipsOwner;
    SpriteSheet menuBlack;
    ASSERT_EQ(menuShips.loadCells32(cells.c_str()), 1);
    ASSERT_EQ(menuBlack.addImage(black.c_str()), 0);
    EXPECT_EQ(reads->of(cells), 1);
    EXPECT_EQ(reads->of(black), 1);
    for (int slot = 0; slot < 64; ++slot)
        EXPECT_EQ(menuShips.slots[slot].texture, squadSheet->slots[slot].texture) << slot;
    EXPECT_EQ(menuBlack.slots[0].texture, fadeSheet->slots[0].texture);

    unsigned shared = menuShips.slots[9].texture;
    squadSheet.reset();
    fadeSheet.reset();
    ASSERT_TRUE(glIsTexture(shared));
    Rgb c = drawn(menuShips, 9);
    EXPECT_EQ(c.r, 40 + 1 * 25);
    EXPECT_EQ(c.g, 40 + 1 * 25);
    c = drawn(menuBlack, 0);
    EXPECT_EQ(c.b, 0x60);

    // A third owner still shares; the texture goes with the last holder.
    {
        SpriteSheet third;
        ASSERT_EQ(third.loadCells32(cells.c_str()), 1);
        EXPECT_EQ(third.slots[9].texture, shared);
        EXPECT_EQ(reads->of(cells), 1);
    }
    EXPECT_TRUE(glIsTexture(shared));

    // Once the last holder has gone the textures are deleted, and the next
    // load reads the file again.
    menuShipsOwner.reset();
    EXPECT_FALSE(glIsTexture(shared));
    SpriteSheet again;
    ASSERT_EQ(again.loadCells32(cells.c_str()), 1);
    EXPECT_EQ(reads->of(cells), 2);
    EXPECT_EQ(drawn(again, 9).r, 40 + 25);
}

TEST_F(PictureSharing, AnotherCutOrAChangedFileIsReadAgain)
{
    SpriteSheet first;
    ASSERT_EQ(first.loadCells32(cells.c_str()), 1);

    SpriteSheet bigCells;
    ASSERT_EQ(bigCells.loadCells64(cells.c_str()), 1);
    EXPECT_EQ(reads->of(cells), 2);

    // The file is written anew while the first sheet still holds its cells.
    writeBmp24(cells, 256, 256, [](int, int) { return 0xc0c0c0u; });
    SpriteSheet later;
    ASSERT_EQ(later.loadCells32(cells.c_str()), 1);
    EXPECT_EQ(reads->of(cells), 3);
    EXPECT_EQ(drawn(later, 9).r, 0xc0);
    EXPECT_EQ(drawn(first, 9).r, 40 + 25);
}

TEST_F(PictureSharing, ASlotReloadedWithThePictureItHoldsKeepsItsTexture)
{
    auto owner = std::make_unique<SpriteSheet>();
    SpriteSheet& sheet = *owner;
    ASSERT_EQ(sheet.loadCells32(cells.c_str()), 1);
    unsigned cell = sheet.slots[9].texture;
    ASSERT_EQ(sheet.loadCells32(cells.c_str()), 1);
    EXPECT_EQ(sheet.slots[9].texture, cell);
    EXPECT_EQ(reads->of(cells), 1);

    // A whole image added again over the slot that holds it.
    ASSERT_EQ(sheet.addImage(black.c_str()), 0);
    unsigned image = sheet.slots[0].texture;
    sheet.count = 0;
    ASSERT_EQ(sheet.addImage(black.c_str()), 0);
    EXPECT_EQ(sheet.slots[0].texture, image);
    EXPECT_EQ(reads->of(black), 1);
    ASSERT_TRUE(glIsTexture(image));
    EXPECT_EQ(drawn(sheet, 0).b, 0x60);
    ASSERT_TRUE(glIsTexture(cell));
    EXPECT_EQ(drawn(sheet, 9).r, 40 + 25);

    // The sheet is still their only holder: they go with it.
    owner.reset();
    EXPECT_FALSE(glIsTexture(cell));
    EXPECT_FALSE(glIsTexture(image));
}

TEST_F(PictureSharing, AMissingFileGivesEveryOwnerItsBoxes)
{
    std::string missing = dir.file("Art/Black.bmp");
    MessageLog boxes;
    SpriteSheet fadeSheet;
    SpriteSheet menuBlack;
    SpriteSheet squadSheet;
    SpriteSheet menuShips;
    EXPECT_EQ(fadeSheet.addImage(missing.c_str()), -1);
    EXPECT_EQ(menuBlack.addImage(missing.c_str()), -1);
    EXPECT_EQ(squadSheet.loadCells32(missing.c_str()), 0);
    EXPECT_EQ(menuShips.loadCells32(missing.c_str()), 0);
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap!", missing, "Error Loading Bitmap!", missing,
                                                       "Error Loading Bitmap: " + missing,
                                                       "Error Loading Bitmap: " + missing}));
    EXPECT_EQ(menuBlack.slots[0].texture, 0u);
    EXPECT_EQ(menuShips.slots[5].texture, 0u);
}

} // namespace
