// Damaged picture files: each is refused before Allegro reads it, with the
// same boxes and the same empty sheet as a missing file; sound variants of
// the format still load.
#include "frame/CheckedBitmap.h"
#include "frame/SpriteSheet.h"

#include "support/Display.h"
#include "support/Fixtures.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const uint32_t GREEN = 0x00c000;
// 30 pixels of 3 bytes make 90; each row is padded to 92.
const int WIDTH = 30;
const int HEIGHT = 20;

void set16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = v & 0xff;
    b[at + 1] = (v >> 8) & 0xff;
}

void set32(Bytes& b, size_t at, uint32_t v)
{
    set16(b, at, v & 0xffff);
    set16(b, at + 2, v >> 16);
}

const size_t SIGNATURE = 0, PIXEL_OFFSET = 10, INFO_SIZE = 14, WIDTH_AT = 18, HEIGHT_AT = 22, BITS_AT = 28,
             COMPRESSION_AT = 30, HEADERS = 54;

// Keeps the headers and replaces the pixels by w x h green ones of the given
// depth, every row padded; the header fields follow.
void reshape(Bytes& b, int w, int h, int bits)
{
    size_t rowBytes = (static_cast<size_t>(w) * bits / 8 + 3) / 4 * 4;
    b.resize(HEADERS);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            b.push_back(GREEN & 0xff);
            b.push_back((GREEN >> 8) & 0xff);
            b.push_back((GREEN >> 16) & 0xff);
            if (bits == 32)
                b.push_back(0);
        }
        while ((b.size() - HEADERS) % rowBytes != 0)
            b.push_back(0);
    }
    set32(b, 2, static_cast<uint32_t>(b.size()));
    set32(b, WIDTH_AT, w);
    set32(b, HEIGHT_AT, h);
    set16(b, BITS_AT, bits);
    set32(b, 34, static_cast<uint32_t>(rowBytes * h));
}

struct PictureCase {
    const char* what;
    std::function<void(Bytes&)> change;
    bool loads;
};

class BadPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        dir.makeDir("Art");
        writeBmp24(dir.file("good.bmp"), WIDTH, HEIGHT, [](int, int) { return GREEN; });
        good = readFileBytes(dir.file("good.bmp"));
        writeWav16(dir.file("sound.wav"), 22050, std::vector<int16_t>(2000, 1200));
        wav = readFileBytes(dir.file("sound.wav"));
    }

    std::vector<PictureCase> cases()
    {
        return {
            {"as written", [](Bytes&) {}, true},
            {"pixels after a gap that the offset skips",
             [](Bytes& b) {
                 b.insert(b.begin() + HEADERS, 6, 0xee);
                 set32(b, PIXEL_OFFSET, HEADERS + 6);
             },
             true},
            {"32 bits per pixel", [](Bytes& b) { reshape(b, WIDTH, HEIGHT, 32); }, true},
            {"widest accepted", [](Bytes& b) { reshape(b, MAX_PICTURE_SIDE, 1, 24); }, true},
            {"tallest accepted", [](Bytes& b) { reshape(b, 1, MAX_PICTURE_SIDE, 24); }, true},

            {"header claims 40000 x 40000",
             [](Bytes& b) {
                 set32(b, WIDTH_AT, 40000);
                 set32(b, HEIGHT_AT, 40000);
             },
             false},
            {"one pixel wider than accepted, all rows present", [](Bytes& b) { reshape(b, MAX_PICTURE_SIDE + 1, 1, 24); },
             false},
            {"one pixel taller than accepted, all rows present", [](Bytes& b) { reshape(b, 1, MAX_PICTURE_SIDE + 1, 24); },
             false},
            {"zero width", [](Bytes& b) { set32(b, WIDTH_AT, 0); }, false},
            {"zero height", [](Bytes& b) { set32(b, HEIGHT_AT, 0); }, false},
            {"negative width", [](Bytes& b) { set32(b, WIDTH_AT, static_cast<uint32_t>(-WIDTH)); }, false},
            {"negative height (rows top down)", [](Bytes& b) { set32(b, HEIGHT_AT, static_cast<uint32_t>(-HEIGHT)); },
             false},
            {"cut to half its bytes", [](Bytes& b) { b.resize(b.size() / 2); }, false},
            {"last row's padding missing", [](Bytes& b) { b.pop_back(); }, false},
            {"pixel offset past the end", [](Bytes& b) { set32(b, PIXEL_OFFSET, static_cast<uint32_t>(b.size())); },
             false},
            {"pixel offset inside the headers", [](Bytes& b) { set32(b, PIXEL_OFFSET, 14); }, false},
            {"headers cut short", [](Bytes& b) { b.resize(40); }, false},
            {"empty file", [](Bytes& b) { b.clear(); }, false},
            {"wrong signature", [](Bytes& b) {
                 b[SIGNATURE] = 'M';
                 b[SIGNATURE + 1] = 'B';
             }, false},
            {"124-byte info header", [](Bytes& b) { set32(b, INFO_SIZE, 124); }, false},
            {"8 bits per pixel", [](Bytes& b) { set16(b, BITS_AT, 8); }, false},
            {"run-length compressed", [](Bytes& b) { set32(b, COMPRESSION_AT, 1); }, false},
            {"a sound renamed .bmp", [this](Bytes& b) { b = wav; }, false},
        };
    }

    // Writes each case's file at path, within the test folder, and checks it.
    void forEachCase(const std::string& path, const std::function<void(const PictureCase&)>& check)
    {
        ScopedChdir inDir(dir.path());
        for (const PictureCase& c : cases()) {
            SCOPED_TRACE(c.what);
            Bytes bytes = good;
            c.change(bytes);
            writeFileBytes(path, bytes);
            check(c);
        }
    }

    TempDir dir;
    Bytes good;
    Bytes wav;
};

TEST_F(BadPictureTest, ASheetThatFailsItsChecksIsReportedLikeAMissingOne)
{
    forEachCase("Art/Grunt.bmp", [](const PictureCase& c) {
        SpriteSheet sheet;
        MessageLog boxes;
        EXPECT_EQ(sheet.loadCells32("./Art/Grunt.bmp"), c.loads ? 1 : 0);
        if (c.loads) {
            EXPECT_TRUE(boxes.lines().empty());
            EXPECT_NE(sheet.slots[0].texture, 0u);
        } else {
            EXPECT_EQ(boxes.lines(), std::vector<std::string>{"Error Loading Bitmap: ./Art/Grunt.bmp"});
            for (int slot = 0; slot < SpriteSheet::SLOT_COUNT; ++slot)
                ASSERT_EQ(sheet.slots[slot].texture, 0u) << slot;
        }
    });
}

TEST_F(BadPictureTest, AWholeImageThatFailsItsChecksIsReportedLikeAMissingOne)
{
    forEachCase("Art/GameOver.bmp", [](const PictureCase& c) {
        SpriteSheet sheet;
        MessageLog boxes;
        if (c.loads) {
            EXPECT_EQ(sheet.addImage("./Art/GameOver.bmp"), 0);
            EXPECT_TRUE(boxes.lines().empty());
            clearBackBuffer(0, 0, 0);
            sheet.drawSprite(0.0f, 0.0f, 0, 1, 1.0f, 1.0f, 0.0f, 0, 1, 1, 1, 1, 0);
            Rgb centre = readWorldPixel(0.0f, 0.0f);
            EXPECT_EQ(centre.r, 0);
            EXPECT_NEAR(centre.g, 0xc0, 3);
            EXPECT_EQ(centre.b, 0);
        } else {
            EXPECT_EQ(sheet.addImage("./Art/GameOver.bmp"), -1);
            EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap!", "./Art/GameOver.bmp"}));
            EXPECT_EQ(sheet.count, 0);
            EXPECT_EQ(sheet.slots[0].texture, 0u);
        }
    });
}

} // namespace
