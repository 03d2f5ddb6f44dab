// Tiles drawn with drawTiles, those wholly within the window in one batch,
// give the pixels drawSprite gives tile by tile: the game's floor, and tiles
// of other sizes and places (overlapping, and reaching past every edge) of
// an opaque cell and of a half transparent one, under the game's matrix and
// other matrices that only scale and move, in windows of the game's sizes.
#include "frame/GlTransform.h"
#include "frame/SpriteSheet.h"
#include "game/Startup.h"

#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/FrameCapture.h"

#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include <random>
#include <vector>

namespace {

const uint32_t MAGENTA = 0xff00ff;

class TileBatches : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        ASSERT_EQ(floor.loadCells64(DRAXELON_RUN_DIR "/Art/Set1.bmp"), 1);
        ASSERT_TRUE(floor.slots[0].opaque) << "the floor cell";
        // Cell 0 a solid gradient, cell 1 the same with its left half masked.
        writeBmp24(dir.file("cells.bmp"), 256, 256, [](int x, int y) {
            int cx = x % 32, cy = y % 32;
            if (y / 32 == 0 && x / 32 == 1 && cx < 16)
                return MAGENTA;
            return (static_cast<uint32_t>(cx * 8) << 16) | (static_cast<uint32_t>(cy * 8) << 8) | 0x30u;
        });
        ASSERT_EQ(cells.loadCells32(dir.file("cells.bmp").c_str()), 1);
        ASSERT_FALSE(cells.slots[1].opaque);
    }
    void TearDown() override
    {
        GlTransform::setBatching(true);
        glViewport(0, 0, 640, 480);
        setWorldGlState();
    }

    SpriteSheet floor;
    SpriteSheet cells;
    TempDir dir;
};

struct Tiles {
    SpriteSheet* sheet;
    int slot;
    float w, h;
    std::vector<float> xs, ys;
};

// The game's floor: 13 columns of 14 tiles, column by column.
Tiles gameFloor(SpriteSheet* sheet)
{
    Tiles t{sheet, 0, 0.2f, 0.15f, {}, {}};
    for (float x = -1.25f; x < 1.25f; x += 0.2f) {
        for (float y = -1.0f; y < 1.0f; y += 0.15f) {
            t.xs.push_back(x);
            t.ys.push_back(y);
        }
    }
    return t;
}

Tiles randomTiles(SpriteSheet* sheet, int slot, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> size(0.013f, 0.21f), x(-1.5f, 1.5f), y(-1.15f, 1.15f);
    Tiles t{sheet, slot, size(rng), size(rng), {}, {}};
    for (int i = 0; i < 300; ++i) {
        t.xs.push_back(x(rng));
        t.ys.push_back(y(rng));
    }
    return t;
}

// Draws the tiles over a busy background; returns the frame and, through
// batched, how many tiles were batched.
std::vector<unsigned char> draw(const Tiles& t, bool batching, int* batched = nullptr)
{
    GlTransform::setBatching(batching);
    clearBackBuffer(40, 90, 140);
    for (int i = 0; i < 12; ++i)
        t.sheet->drawSprite(-1.0f + 0.17f * i, 0.3f - 0.05f * i, 0, 1, 0.4f, 0.3f, 17.0f * i, 0, 1, 1, 1, 1, 0);
    int n = t.sheet->drawTiles(t.xs.data(), t.ys.data(), static_cast<int>(t.xs.size()), t.slot, t.w, t.h);
    if (batched)
        *batched = n;
    return readWholeFrame();
}

TEST_F(TileBatches, BatchedTilesAreDrawSpritesTilesPixelForPixel)
{
    struct Window {
        const char* name;
        int x, y, w, h; // the viewport: a window of the game's size, part shown
    };
    const Window windows[] = {
        {"640x480", 0, 0, 640, 480},         {"1024x768", 0, 0, 1024, 768},       {"1024x768 right", -384, 0, 1024, 768},
        {"1024x768 top", 0, -288, 1024, 768}, {"800x600", -160, -120, 800, 600},  {"1280x1024", -320, -272, 1280, 1024},
    };
    struct Matrix {
        const char* name;
        float sx, sy, tx, ty;
    };
    const Matrix matrices[] = {
        {"game", 0.8f, 1.0f, 0.0f, 0.0f}, {"zoomed", 1.23f, 0.87f, 0.061f, -0.043f}, {"mirrored", -0.7f, -1.1f, 0.2f, 0.1f}};
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        glViewport(window.x, window.y, window.w, window.h);
        for (const Matrix& m : matrices) {
            SCOPED_TRACE(m.name);
            glLoadIdentity();
            glTranslatef(m.tx, m.ty, 0.0f);
            glScalef(m.sx, m.sy, 1.0f);
            std::vector<Tiles> cases = {gameFloor(&floor)};
            for (unsigned seed = 1; seed <= 3; ++seed) {
                cases.push_back(randomTiles(&floor, 0, seed));
                cases.push_back(randomTiles(&cells, 1, seed + 100));
            }
            for (size_t c = 0; c < cases.size(); ++c) {
                int batched = 0;
                std::vector<unsigned char> one = draw(cases[c], false);
                std::vector<unsigned char> batch = draw(cases[c], true, &batched);
                EXPECT_EQ(differentPixels(one, batch), 0) << "case " << c;
                // Most tiles lie within the window and are batched, so that
                // two ways really are compared.
                EXPECT_GT(batched, static_cast<int>(cases[c].xs.size()) / 3) << "case " << c;
            }
        }
    }
}

// The floor reaches past the window: its edge tiles are drawn on their own,
// the rest in batches; under a turning matrix, or with
// batching off, every tile is drawn on its own.
TEST_F(TileBatches, OnlyTilesWithinTheWindowAreBatched)
{
    Tiles t = gameFloor(&floor);
    int batched = 0;
    draw(t, true, &batched);
    // The left column and the bottom and top rows reach past the window;
    // the right column ends on its edge.
    EXPECT_EQ(batched, 12 * 12);
    glRotatef(5.0f, 0.0f, 0.0f, 1.0f);
    draw(t, true, &batched);
    EXPECT_EQ(batched, 0);
    setWorldGlState();
    draw(t, false, &batched);
    EXPECT_EQ(batched, 0);
}

} // namespace
