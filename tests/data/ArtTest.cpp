// The generated pictures, read the way the game reads them.
#include "DataFiles.h"

#include <gtest/gtest.h>

#include "frame/SpriteSheet.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// How a cell is checked: BODY cells are masked sprites with a margin, SHADOW cells are black
// masked silhouettes, and GLOW cells are unmasked grey images fading to a black rim.
enum Kind { BODY, SHADOW, GLOW };

// Expectation for one 32-pixel cell of a sheet, picked by its index in the 8-by-8 grid.
struct CellRule {
    int cell;
    Kind kind;
    int silhouetteOf;  // for a shadow: the body cell it must match, or -1
};

// A sprite sheet file and the cells it is expected to use; any cell not listed must be empty.
struct SheetRule {
    const char* file;
    std::vector<CellRule> cells;
};

// Lays out the bodies followed by one shadow per body; for 3 poses, cells 0-2 are bodies and cells
// 3-5 their shadows, cell 3 matching cell 0.
std::vector<CellRule> bodiesAndShadows(int poses)
{
    std::vector<CellRule> cells;
    for (int i = 0; i < poses; ++i)
        cells.push_back({i, BODY, -1});
    for (int i = 0; i < poses; ++i)
        cells.push_back({poses + i, SHADOW, i});
    return cells;
}

std::vector<SheetRule> sheetRules()
{
    // The copter has twenty body cells, 0-19, and a single shadow in cell 20 that matches none of
    // them.
    std::vector<CellRule> copter;
    for (int i = 0; i < 20; ++i)
        copter.push_back({i, BODY, -1});
    copter.push_back({20, SHADOW, -1});
    // Pickups take cells 0-5 as three bodies with matching shadows, a glow in cell 6 and three
    // more bodies in cells 7-9.
    std::vector<CellRule> pickups = bodiesAndShadows(3);
    pickups.push_back({6, GLOW, -1});
    for (int i = 7; i <= 9; ++i)
        pickups.push_back({i, BODY, -1});
    return {
        {"Art/Player Mk3.bmp",
         {{0, BODY, -1}, {1, BODY, -1}, {2, SHADOW, 0}, {3, BODY, -1}, {4, BODY, -1}, {5, BODY, -1},
          {6, SHADOW, 5}, {7, GLOW, -1}}},
        {"Art/pBullets.bmp", {{0, GLOW, -1}, {1, BODY, -1}}},
        {"Art/Particles.bmp", {{0, GLOW, -1}}},
        {"Art/eBullets.bmp", {{0, BODY, -1}, {1, GLOW, -1}, {2, BODY, -1}}},
        {"Art/MiniCopter.bmp", copter},
        {"Art/Grunt.bmp", bodiesAndShadows(3)},
        {"Art/Brain.bmp", bodiesAndShadows(3)},
        {"Art/Zombie.bmp", bodiesAndShadows(1)},
        {"Art/Mine.bmp", bodiesAndShadows(1)},
        {"Art/MineDropper.bmp", bodiesAndShadows(1)},
        {"Art/Pinky.bmp", bodiesAndShadows(1)},
        {"Art/Tank.bmp", bodiesAndShadows(2)},
        // The gun's shadow is the round housing only, so it matches nothing.
        {"Art/Turret.bmp", {{0, BODY, -1}, {1, BODY, -1}, {2, SHADOW, 0}, {3, SHADOW, -1}}},
        {"Art/Pickups.bmp", pickups},
    };
}

// Pictures shown whole rather than cut into cells; they skip the 256-by-256 size check and must
// contain no mask colour at all.
const char* const WHOLE_IMAGES[] = {"Art/Title.bmp", "Art/Splash640.bmp", "Art/GameOver.bmp", "Art/Black.bmp"};

// The cell's pixels that are not the mask colour.
std::set<int> opaquePixels(const Picture& sheet, int cell, int size = 32)
{
    std::set<int> opaque;
    // The sheet is taken as 256 pixels wide: 8 cells per row for 32-pixel cells, 4 for 64-pixel
    // ones, so cell 10 at size 32 starts at (64, 32).
    int perRow = 256 / size;
    int x0 = (cell % perRow) * size;
    int y0 = (cell / perRow) * size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (sheet.at(x0 + x, y0 + y) != MAGENTA)
                opaque.insert(y * size + x);
    // Indices are cell-local, y * size + x, so sets from different cells compare directly.
    return opaque;
}

uint32_t cellPixel(const Picture& sheet, int cell, int x, int y)
{
    // Fixed to the 32-pixel grid with 8 cells per row, the same layout opaquePixels uses by
    // default.
    return sheet.at((cell % 8) * 32 + x, (cell / 8) * 32 + y);
}

bool onRim(int i, int size = 32)
{
    // For example i = 31 is x 31, y 0 and on the rim; i = 33 is x 1, y 1 and inside.
    int x = i % size;
    int y = i / size;
    return x == 0 || y == 0 || x == size - 1 || y == size - 1;
}

class ArtTest : public testing::Test {
protected:
    void SetUp() override { startTestDisplay(); }
};

}  // namespace

TEST_F(ArtTest, EveryBmpHasTheHeaderAllegroReads)
{
    // Four whole pictures, the floor and the fourteen sheets make the 19 files checked.
    std::vector<std::string> files(std::begin(WHOLE_IMAGES), std::end(WHOLE_IMAGES));
    files.push_back("Art/Set1.bmp");
    for (const SheetRule& rule : sheetRules())
        files.push_back(rule.file);
    EXPECT_EQ(files.size(), 19u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes = readBytes(runPath(file));
        // 54 bytes is the 14-byte BMP file header plus the 40-byte info header, enough for every
        // field read below.
        ASSERT_GE(bytes.size(), 54u);
        // Reads a little-endian 32-bit field at a byte offset, the byte order BMP uses.
        auto u32 = [&bytes](int at) {
            return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // Offsets follow the BMP info header: 22 is the signed height, 28 the bits per pixel, 30
        // the compression; a positive height means rows are stored bottom-up.
        EXPECT_EQ(u32(14), 40u) << "info header size";
        EXPECT_EQ(bytes[28] | bytes[29] << 8, 24) << "bits per pixel";
        EXPECT_EQ(u32(30), 0u) << "compression";
        EXPECT_GT(static_cast<int32_t>(u32(22)), 0) << "rows must run bottom-up";

        Picture picture;
        ASSERT_TRUE(loadPicture(runPath(file), picture));
        // Anything not a whole picture, the floor Set1.bmp included, is a sheet and must be 256 by
        // 256.
        bool sheet = file.find("Title") == std::string::npos && file.find("Splash") == std::string::npos &&
                     file.find("GameOver") == std::string::npos && file.find("Black") == std::string::npos;
        if (sheet) {
            EXPECT_EQ(picture.w, 256);
            EXPECT_EQ(picture.h, 256);
        }
        // In 16-bit colour these would turn into the mask colour: holes.
        int nearMask = 0;
        for (uint32_t p : picture.pixels) {
            int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Cutting red and blue to 5 bits sends 248-255 to the top value, and green 0-3 drops
            // to zero at 5 or 6 bits; the exact mask colour itself is excluded.
            if (p != MAGENTA && r >= 248 && g <= 3 && b >= 248)
                ++nearMask;
        }
        EXPECT_EQ(nearMask, 0);
    }
}

TEST_F(ArtTest, SheetCellsFollowTheirKind)
{
    for (const SheetRule& rule : sheetRules()) {
        SCOPED_TRACE(rule.file);
        Picture sheet;
        ASSERT_TRUE(loadPicture(runPath(rule.file), sheet));
        std::set<int> used;
        for (const CellRule& cell : rule.cells) {
            SCOPED_TRACE("cell " + std::to_string(cell.cell));
            used.insert(cell.cell);
            // Computed before the kind check; glow cells do not use it, since they have no mask
            // and every pixel is checked.
            std::set<int> opaque = opaquePixels(sheet, cell.cell);
            if (cell.kind == GLOW) {
                // Additive: grey fading to pure black before the rim, no mask.
                int brightest = 0;
                // Checks all 1024 pixels, stops at the first non-grey pixel or non-black rim
                // pixel, and needs the brightest grey to reach at least 220.
                for (int i = 0; i < 32 * 32; ++i) {
                    uint32_t p = cellPixel(sheet, cell.cell, i % 32, i / 32);
                    int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    ASSERT_TRUE(r == g && g == b) << "not grey at " << i % 32 << "," << i / 32;
                    if (onRim(i)) {
                        ASSERT_EQ(p, 0u) << "rim not black at " << i % 32 << "," << i / 32;
                    }
                    brightest = std::max(brightest, r);
                }
                EXPECT_GE(brightest, 220);
                continue;
            }
            // A body or shadow needs at least 30 drawn pixels, none on the cell's outer ring,
            // leaving a one-pixel margin.
            EXPECT_GE(opaque.size(), 30u) << "too little drawn";
            for (int i : opaque) {
                ASSERT_FALSE(onRim(i)) << "no margin at " << i % 32 << "," << i / 32;
            }
            if (cell.kind == SHADOW) {
                for (int i : opaque) {
                    ASSERT_EQ(cellPixel(sheet, cell.cell, i % 32, i / 32), 0u) << "shadow pixel not black";
                }
                // A shadow naming a body cell must cover exactly that body's pixels; -1 skips the
                // comparison.
                if (cell.silhouetteOf >= 0) {
                    EXPECT_EQ(opaque, opaquePixels(sheet, cell.silhouetteOf)) << "shadow is not the body's outline";
                }
            }
        }
        // 64 cells is the whole 8-by-8 grid of a 256-pixel sheet; every cell not named in the rule
        // must be all mask colour.
        for (int cell = 0; cell < 64; ++cell) {
            if (!used.count(cell)) {
                EXPECT_TRUE(opaquePixels(sheet, cell).empty()) << "unused cell " << cell << " is not empty";
            }
        }
    }
}

TEST_F(ArtTest, BodyCellsHaveNoPinkFringe)
{
    // Edges must darken toward the outline: a pixel next to the mask that is
    // mostly magenta would show as a pink fringe once the mask is cut.
    for (const SheetRule& rule : sheetRules()) {
        SCOPED_TRACE(rule.file);
        Picture sheet;
        ASSERT_TRUE(loadPicture(runPath(rule.file), sheet));
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                uint32_t p = sheet.at(x, y);
                if (p == MAGENTA)
                    continue;
                int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Red and blue above 160 with green under 60 counts as pink; every non-mask pixel
                // of the sheet is scanned, not only those at edges, so no pixel anywhere may be
                // that colour.
                bool pinkish = r > 160 && b > 160 && g < 60;
                EXPECT_FALSE(pinkish) << "pink fringe pixel at " << x << "," << y;
            }
        }
    }
}

TEST_F(ArtTest, WholePicturesAndTheFloorHaveNoHoles)
{
    for (const char* file : WHOLE_IMAGES) {
        SCOPED_TRACE(file);
        Picture picture;
        ASSERT_TRUE(loadPicture(runPath(file), picture));
        // These are drawn without a mask, so any mask-colour pixel would show as a hole.
        EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), MAGENTA), 0);
    }
    Picture black;
    ASSERT_TRUE(loadPicture(runPath("Art/Black.bmp"), black));
    EXPECT_EQ(black.w, 32);
    EXPECT_EQ(black.h, 32);
    // Black.bmp must be 32 by 32 with all 1024 pixels zero.
    EXPECT_EQ(std::count(black.pixels.begin(), black.pixels.end(), 0u), 32 * 32);

    Picture floor;
    ASSERT_TRUE(loadPicture(runPath("Art/Set1.bmp"), floor));
    // The floor uses the 64-pixel grid, 4 by 4 cells in 256 pixels: cell 0 must be fully opaque,
    // all 4096 pixels, and cells 1-15 empty.
    EXPECT_EQ(opaquePixels(floor, 0, 64).size(), 64u * 64u) << "floor tile has holes";
    for (int cell = 1; cell < 16; ++cell)
        EXPECT_TRUE(opaquePixels(floor, cell, 64).empty()) << "unused floor cell " << cell;
}

TEST_F(ArtTest, FloorTileWrapsWithoutASeamStep)
{
    // The step across the tile's wrap (last column to first, last row to
    // first) is no larger than the steepest step inside the tile.
    Picture floor;
    ASSERT_TRUE(loadPicture(runPath("Art/Set1.bmp"), floor));
    auto level = [&floor](int x, int y) {
        uint32_t p = floor.at(x, y);
        // Brightness as the sum of the three channels, from 0 to 765.
        return static_cast<int>((p >> 16) + ((p >> 8) & 0xFF) + (p & 0xFF));
    };
    int inside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x + 1 < 64; ++x)
            inside = std::max({inside, std::abs(level(x, y) - level(x + 1, y)), std::abs(level(y, x) - level(y, x + 1))});
    for (int i = 0; i < 64; ++i) {
        // Compares column 63 with column 0 and row 63 with row 0 for each of the 64 lines.
        EXPECT_LE(std::abs(level(63, i) - level(0, i)), inside) << "row " << i;
        EXPECT_LE(std::abs(level(i, 63) - level(i, 0)), inside) << "column " << i;
    }
    // Mid-dark and low in contrast, so text, shadows and glows read on it.
    long total = 0;
    int darkest = 765, lightest = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            total += level(x, y);
            darkest = std::min(darkest, level(x, y));
            lightest = std::max(lightest, level(x, y));
        }
    // Dividing by three more gives a per-channel mean, so 35-110 sits in the dark half of 0-255;
    // the range check likewise caps the spread at 80 per channel on average.
    double mean = total / (64.0 * 64.0 * 3.0);
    EXPECT_GT(mean, 35.0);
    EXPECT_LT(mean, 110.0);
    EXPECT_LT((lightest - darkest) / 3, 80);
}

TEST_F(ArtTest, TitleIsLightBehindTheMenu)
{
    Picture title;
    ASSERT_TRUE(loadPicture(runPath("Art/Title.bmp"), title));
    // The menu's black text covers x 6-56 % and y 50-91 % of the picture.
    int x0 = title.w * 6 / 100, x1 = title.w * 56 / 100;
    int y0 = title.h * 50 / 100, y1 = title.h * 91 / 100;
    double sum = 0.0;
    int dark = 0, count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t p = title.at(x, y);
            // Perceived brightness, weighting green most and blue least.
            double luminance = 0.299 * (p >> 16) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
            sum += luminance;
            dark += luminance < 120.0;
            ++count;
        }
    }
    EXPECT_GE(sum / count, 180.0);
    // Dark pixels, luminance under 120, must be fewer than 1 % of the region, on top of an average
    // of at least 180.
    EXPECT_LT(dark, count / 100) << "dark detail under the menu text";
}

TEST_F(ArtTest, SheetsCutIntoTexturesWithoutMessages)
{
    // The log is created before any loading and must stay empty at the end, so a sheet that loads
    // but reports a message still fails.
    MessageLog log;
    for (const SheetRule& rule : sheetRules()) {
        SCOPED_TRACE(rule.file);
        SpriteSheet sheet;
        // loadCells32 returning 1 is taken as success; every listed cell then needs a nonzero
        // texture.
        ASSERT_EQ(sheet.loadCells32(runPath(rule.file).c_str()), 1);
        for (const CellRule& cell : rule.cells)
            EXPECT_NE(sheet.slots[cell.cell].texture, 0u);
    }
    SpriteSheet floor;
    ASSERT_EQ(floor.loadCells64(runPath("Art/Set1.bmp").c_str()), 1);
    EXPECT_NE(floor.slots[0].texture, 0u);
    SpriteSheet pictures;
    // A negative result from addImage is the failure checked here; each whole picture must add.
    for (const char* file : WHOLE_IMAGES)
        EXPECT_GE(pictures.addImage(runPath(file).c_str()), 0) << file;
    EXPECT_TRUE(log.lines().empty());
}
