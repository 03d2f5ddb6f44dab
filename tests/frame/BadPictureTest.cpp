// Damaged picture files: each is refused before Allegro reads it, with the
// same boxes and the same empty sheet as a missing file; intact files of
// every encoding that Allegro's reader reads right load, with the pixels it
// reads from them.
#include "frame/checked/CheckedBitmap.h"
#include "frame/SpriteSheet.h"

#include "support/BmpEncoder.h"
#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A green that 5- and 6-bit channels hold exactly.
const uint32_t GREEN = 0x00c600;
// 30 pixels of 3 bytes make 90; each row is padded to 92.
const int WIDTH = 30;
// With WIDTH, the 24-bit picture holds 20 rows of 92 bytes, so 1840 bytes of pixels.
const int HEIGHT = 20;

// Byte positions of fields in the usual BMP headers: a 14-byte file header and a 40-byte info
// header make the 54 of HEADERS, and the bit masks follow it, so the green mask sits at 58. The
// OS/2 form has a 12-byte info header, so 14 + 12 = 26. The file size at 2 and the image size at
// 34 are written by number below.
const size_t SIGNATURE = 0, PIXEL_OFFSET = 10, INFO_SIZE = 14, WIDTH_AT = 18, HEIGHT_AT = 22, BITS_AT = 28,
             COMPRESSION_AT = 30, COLOURS_AT = 46, HEADERS = 54, GREEN_MASK_AT = 58, OS2_HEADERS = 26;

// The green picture in another encoding.
Bytes green(BmpEncoding encoding)
{
    // The colour function ignores its position, so every pixel is GREEN whatever the encoding;
    // only the bytes of the returned file are kept.
    return encodeBmp(encoding, WIDTH, HEIGHT, [](int, int) { return GREEN; }).bytes;
}

// Puts count zero bytes at the position, moving the pixels with them.
void insertBeforePixels(Bytes& b, size_t at, size_t count)
{
    // The vector insert shifts every later byte along by count, so this only keeps the picture
    // whole when at lies at or before the pixel offset.
    b.insert(b.begin() + at, count, 0);
    // The offset grows by count so that it still points at the first pixel byte, now count bytes
    // further on.
    setLe32(b, PIXEL_OFFSET, getLe32(b, PIXEL_OFFSET) + static_cast<uint32_t>(count));
    // The file-size field is rewritten to the new length so that the file stays consistent.
    setLe32(b, 2, static_cast<uint32_t>(b.size()));
}

// Run-length data of the green picture (palette index 0) in the given rows,
// first row bottom-most: rows of 30 pixels ended by an end of row.
Bytes runRows(int rows, std::vector<uint8_t> first = {})
{
    // The bytes of first come before the plain rows, so a case can put its own encoding in the
    // bottom rows and let the rest follow. No end-of-picture mark (0, 1) is added after the last
    // row.
    Bytes data = first;
    for (int i = 0; i < rows; ++i)
        data.insert(data.end(), {WIDTH, 0, 0, 0});
    return data;
}

// Keeps the headers and replaces the pixels by w x h green ones of the given
// depth, every row padded; the header fields follow.
void reshape(Bytes& b, int w, int h, int bits)
{
    // Each row is rounded up to a multiple of 4 bytes. For 30 pixels of 24 bits, 90 becomes (90 +
    // 3) / 4 * 4 = 92; for one pixel it is 3 rounded to 4; 32 bits need no padding, so 30 pixels
    // give 120.
    size_t rowBytes = (static_cast<size_t>(w) * bits / 8 + 3) / 4 * 4;
    // This keeps only the file header and the 40-byte info header and drops every old pixel. It
    // presumes the source file has no palette or masks.
    b.resize(HEADERS);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels are stored blue, green, red. From GREEN that gives 0, 0xc6 and 0.
            b.push_back(GREEN & 0xff);
            b.push_back((GREEN >> 8) & 0xff);
            b.push_back((GREEN >> 16) & 0xff);
            // Only 24 and 32 bits are built here; 32 bits adds a fourth, zero byte to each pixel.
            if (bits == 32)
                b.push_back(0);
        }
        // Padding goes on until the pixel bytes fill a whole number of rows. With w = 1 at 24
        // bits, each row of 3 bytes gets 1 byte of padding.
        while ((b.size() - HEADERS) % rowBytes != 0)
            b.push_back(0);
    }
    setLe32(b, 2, static_cast<uint32_t>(b.size()));
    setLe32(b, WIDTH_AT, w);
    setLe32(b, HEIGHT_AT, h);
    setLe16(b, BITS_AT, bits);
    // The image-size field gets the padded row length times the row count, matching the bytes just
    // written.
    setLe32(b, 34, static_cast<uint32_t>(rowBytes * h));
}

// A case's change is applied to a fresh copy of the good file's bytes. loads says whether both
// loaders must accept the result.
struct PictureCase {
    const char* what;
    std::function<void(Bytes&)> change;
    bool loads;
};

class BadPictureTest : public testing::Test {
protected:
    // Every case starts from good, a 24-bit green picture whose pixels begin straight after the 54
    // header bytes; the field positions above presume that layout. The WAV bytes serve only the
    // case of a sound renamed .bmp.
    void SetUp() override
    {
        startTestDisplay();
        dir.makeDir("Art");
        writeBmp24(dir.file("good.bmp"), WIDTH, HEIGHT, [](int, int) { return GREEN; });
        good = readFileBytes(dir.file("good.bmp"));
        writeWav16(dir.file("sound.wav"), 22050, std::vector<int16_t>(2000, 1200));
        wav = readFileBytes(dir.file("sound.wav"));
    }

    // The list is built anew on each call, and the renamed-sound case reads wav through this, so
    // it can only run after SetUp.
    std::vector<PictureCase> cases()
    {
        return {
            {"as written", [](Bytes&) {}, true},
            {"pixels after a gap that the offset skips",
             [](Bytes& b) {
                 // Six filler bytes go in front of the pixels and the offset is moved past them.
                 // It still loads because the reader starts where the offset points, not where the
                 // headers end.
                 b.insert(b.begin() + HEADERS, 6, 0xee);
                 setLe32(b, PIXEL_OFFSET, HEADERS + 6);
             },
             true},
            {"32 bits per pixel", [](Bytes& b) { reshape(b, WIDTH, HEIGHT, 32); }, true},
            {"widest accepted", [](Bytes& b) { reshape(b, MAX_PICTURE_SIDE, 1, 24); }, true},
            {"tallest accepted", [](Bytes& b) { reshape(b, 1, MAX_PICTURE_SIDE, 24); }, true},

            {"header claims 40000 x 40000",
             [](Bytes& b) {
                 // Only the two header fields change. The file still holds 20 rows of 92 bytes,
                 // far fewer than 40000 rows of 120000 bytes would need.
                 setLe32(b, WIDTH_AT, 40000);
                 setLe32(b, HEIGHT_AT, 40000);
             },
             false},
            {"one pixel wider than accepted, all rows present", [](Bytes& b) { reshape(b, MAX_PICTURE_SIDE + 1, 1, 24); },
             false},
            {"one pixel taller than accepted, all rows present", [](Bytes& b) { reshape(b, 1, MAX_PICTURE_SIDE + 1, 24); },
             false},
            {"zero width", [](Bytes& b) { setLe32(b, WIDTH_AT, 0); }, false},
            {"zero height", [](Bytes& b) { setLe32(b, HEIGHT_AT, 0); }, false},
            {"negative width", [](Bytes& b) { setLe32(b, WIDTH_AT, static_cast<uint32_t>(-WIDTH)); }, false},
            {"negative height (rows top down)", [](Bytes& b) { setLe32(b, HEIGHT_AT, static_cast<uint32_t>(-HEIGHT)); },
             false},
            {"cut to half its bytes", [](Bytes& b) { b.resize(b.size() / 2); }, false},
            {"last row's padding missing", [](Bytes& b) { b.pop_back(); }, false},
            {"pixel offset past the end", [](Bytes& b) { setLe32(b, PIXEL_OFFSET, static_cast<uint32_t>(b.size())); },
             false},
            {"pixel offset inside the headers", [](Bytes& b) { setLe32(b, PIXEL_OFFSET, 14); }, false},
            {"headers cut short", [](Bytes& b) { b.resize(40); }, false},
            {"empty file", [](Bytes& b) { b.clear(); }, false},
            {"wrong signature", [](Bytes& b) {
                 // The two signature bytes are swapped, so the signature no longer reads as BMP.
                 b[SIGNATURE] = 'M';
                 b[SIGNATURE + 1] = 'B';
             }, false},
            {"124-byte info header", [](Bytes& b) { setLe32(b, INFO_SIZE, 124); }, false},
            {"108-byte info header", [](Bytes& b) { setLe32(b, INFO_SIZE, 108); }, false},
            {"8 bits per pixel with no room for a palette before the pixels", [](Bytes& b) { setLe16(b, BITS_AT, 8); },
             false},
            {"run-length compression on 24-bit pixels", [](Bytes& b) { setLe32(b, COMPRESSION_AT, 1); }, false},
            {"a sound renamed .bmp", [this](Bytes& b) { b = wav; }, false},

            // Palettes: one colour here, at index 0.
            {"8-bit palette", [](Bytes& b) { b = green(BmpEncoding::Palette8); }, true},
            {"4-bit palette", [](Bytes& b) { b = green(BmpEncoding::Palette4); }, true},
            {"1-bit palette", [](Bytes& b) { b = green(BmpEncoding::Palette1); }, true},
            {"8-bit palette of all 256 colours, counted as 0",
             [](Bytes& b) {
                 // Counting 0 colours means the full 256 at 8 bits. Putting 255 zeroed four-byte
                 // entries after the one real entry at HEADERS makes all 256 lie before the
                 // pixels, so the file loads.
                 b = green(BmpEncoding::Palette8);
                 setLe32(b, COLOURS_AT, 0);
                 insertBeforePixels(b, HEADERS + 4, 255 * 4);
             },
             true},
            {"8-bit palette counted as 0 (256 colours) holding one",
             [](Bytes& b) {
                 // With the count at 0, the 256 entries it implies would run 1020 bytes into the
                 // pixels, since only one entry lies before them.
                 b = green(BmpEncoding::Palette8);
                 setLe32(b, COLOURS_AT, 0);
             },
             false},
            {"8-bit palette counting more colours than lie before the pixels",
             [](Bytes& b) {
                 // A count of 2 asks for eight bytes of palette, but only the single four-byte
                 // entry lies before the pixel offset.
                 b = green(BmpEncoding::Palette8);
                 setLe32(b, COLOURS_AT, 2);
             },
             false},
            {"1-bit palette counting 3 colours, all in the file",
             [](Bytes& b) {
                 // Eight inserted bytes give three whole entries in the file. The case is still
                 // refused, since 1-bit pixels can pick only two colours.
                 b = green(BmpEncoding::Palette1);
                 setLe32(b, COLOURS_AT, 3);
                 insertBeforePixels(b, HEADERS + 4, 8);
             },
             false},
            {"8-bit palette with a pixel past its colours",
             [](Bytes& b) {
                 b = green(BmpEncoding::Palette8);
                 // Byte 7 of the 8-bit pixel data is pixel 7 of the bottom row; index 1 lies past
                 // the single palette entry.
                 b[getLe32(b, PIXEL_OFFSET) + 7] = 1;
             },
             false},
            {"4-bit palette with a pixel past its colours",
             [](Bytes& b) {
                 b = green(BmpEncoding::Palette4);
                 // A 4-bit row of 30 pixels takes 15 bytes padded to 16, so the last byte is
                 // padding and this one holds two pixels. The high nibble gives pixel 28 index 1.
                 b[b.size() - 2] = 0x10; // the top row's pixels 28 and 29
             },
             false},
            {"8-bit palette with the pixel offset inside the palette",
             [](Bytes& b) {
                 b = green(BmpEncoding::Palette8);
                 // The pixel offset now points two bytes into the four-byte palette entry.
                 setLe32(b, PIXEL_OFFSET, HEADERS + 2);
             },
             false},
            {"8-bit palette cut in its last row",
             [](Bytes& b) {
                 b = green(BmpEncoding::Palette8);
                 // An 8-bit row is 30 bytes padded to 32, so dropping 10 bytes removes the top
                 // row's 2 padding bytes and its last 8 pixels.
                 b.resize(b.size() - 10);
             },
             false},
            {"1-bit palette cut to half its bytes",
             [](Bytes& b) {
                 b = green(BmpEncoding::Palette1);
                 b.resize(b.size() / 2);
             },
             false},
            {"4-bit pixels under 8-bit run-length compression",
             [](Bytes& b) {
                 // Compression 1 is the 8-bit run-length form; 4-bit pixels use compression 2, so
                 // the two disagree.
                 b = green(BmpEncoding::Palette4);
                 setLe32(b, COMPRESSION_AT, 1);
             },
             false},

            // Run-length data: a run of 30 pixels and an end of row for each
            // row, the last one ended by the end of the picture.
            {"8-bit runs", [](Bytes& b) { b = green(BmpEncoding::Runs8); }, true},
            {"4-bit runs", [](Bytes& b) { b = green(BmpEncoding::Runs4); }, true},
            {"8-bit runs ended by the last row's end, with no end mark",
             [](Bytes& b) { b = withPixelData(green(BmpEncoding::Runs8), runRows(HEIGHT)); }, true},
            {"8-bit runs with a jump to the end of the next row",
             [](Bytes& b) {
                 // A run of 10 pixels of index 0 is followed by a jump of 20 right and 1 up, which
                 // lands at column 30, the end of the second row. The end of row then moves to the
                 // third row, and 18 plain rows fill the rest of the 20.
                 b = withPixelData(green(BmpEncoding::Runs8), runRows(HEIGHT - 2, {10, 0, 0, 2, 20, 1, 0, 0}));
             },
             true},
            {"8-bit runs with a run past the end of its row",
             [](Bytes& b) { b = withPixelData(green(BmpEncoding::Runs8), runRows(HEIGHT - 1, {31, 0, 0, 0})); },
             false},
            {"8-bit runs of 255 pixels with no end of row",
             [](Bytes& b) {
                 // 1000 runs of 255 give 255000 pixels with no end of row, far past the 30 x 20 =
                 // 600 the picture has.
                 Bytes data;
                 for (int i = 0; i < 1000; ++i)
                     data.insert(data.end(), {255, 0});
                 b = withPixelData(green(BmpEncoding::Runs8), data);
             },
             false},
            {"8-bit runs with stored pixels past the end of their row",
             [](Bytes& b) {
                 // The escape 0, 31 starts 31 stored pixels. These take 31 bytes plus one to reach
                 // an even count, hence 32 bytes after the two, then an end of row. 31 pixels
                 // overflow the 30-pixel row.
                 Bytes first = {0, 31};
                 first.resize(2 + 32, 0);
                 first.insert(first.end(), {0, 0});
                 b = withPixelData(green(BmpEncoding::Runs8), runRows(HEIGHT - 1, first));
             },
             false},
            {"8-bit runs with a jump past the end of its row",
             [](Bytes& b) {
                 // From column 10, a jump of 21 reaches column 31, one past the last column of a
                 // 30-pixel row.
                 b = withPixelData(green(BmpEncoding::Runs8), runRows(HEIGHT - 2, {10, 0, 0, 2, 21, 1, 0, 0}));
             },
             false},
            {"8-bit runs with a jump past the last row",
             [](Bytes& b) { b = withPixelData(green(BmpEncoding::Runs8), runRows(HEIGHT, {0, 2, 0, HEIGHT})); },
             false},
            {"8-bit runs with a pixel past the palette",
             [](Bytes& b) { b = withPixelData(green(BmpEncoding::Runs8), runRows(HEIGHT - 1, {30, 1, 0, 0})); },
             false},
            {"8-bit runs ending a row short of the picture",
             [](Bytes& b) { b = withPixelData(green(BmpEncoding::Runs8), runRows(HEIGHT - 1)); }, false},
            {"8-bit runs cut short",
             [](Bytes& b) {
                 // Dropping 40 bytes removes the last ten rows' runs and the end mark, so the
                 // picture's rows are not all given.
                 b = green(BmpEncoding::Runs8);
                 b.resize(b.size() - 40);
             },
             false},
            {"8-bit runs with rows top down",
             [](Bytes& b) {
                 b = green(BmpEncoding::Runs8);
                 // A negative height makes the rows top down, and that is refused here for
                 // run-length data.
                 setLe32(b, HEIGHT_AT, static_cast<uint32_t>(-HEIGHT));
             },
             false},
            {"4-bit runs with a run past the end of its row",
             [](Bytes& b) { b = withPixelData(green(BmpEncoding::Runs4), runRows(HEIGHT - 1, {31, 0, 0, 0})); },
             false},
            {"4-bit runs taking turns with a pixel past the palette",
             [](Bytes& b) { b = withPixelData(green(BmpEncoding::Runs4), runRows(HEIGHT - 1, {30, 0x01, 0, 0})); },
             false},
            {"4-bit runs cut short",
             [](Bytes& b) {
                 b = green(BmpEncoding::Runs4);
                 b.resize(b.size() - 3);
             },
             false},

            // Direct colour of 16 bits and bit masks.
            {"16 bits per pixel", [](Bytes& b) { b = green(BmpEncoding::Rgb16); }, true},
            {"16 bits with 5-5-5 masks", [](Bytes& b) { b = green(BmpEncoding::Masks555); }, true},
            {"16 bits with 5-6-5 masks", [](Bytes& b) { b = green(BmpEncoding::Masks565); }, true},
            {"32 bits with masks", [](Bytes& b) { b = green(BmpEncoding::Masks32); }, true},
            {"16 bits with masks all zero",
             [](Bytes& b) {
                 b = green(BmpEncoding::Masks565);
                 // The three four-byte masks after the 40-byte info header (red, green, blue) are
                 // all set to zero.
                 for (size_t at = HEADERS; at < HEADERS + 12; ++at)
                     b[at] = 0;
             },
             false},
            {"16 bits with no green mask",
             [](Bytes& b) {
                 b = green(BmpEncoding::Masks555);
                 setLe32(b, GREEN_MASK_AT, 0);
             },
             false},
            {"32 bits with 5-6-5 masks",
             [](Bytes& b) {
                 // The red, green and blue masks take the 16-bit 5-6-5 layout while the pixels
                 // stay 32 bits wide.
                 b = green(BmpEncoding::Masks32);
                 setLe32(b, HEADERS, 0xf800);
                 setLe32(b, GREEN_MASK_AT, 0x07e0);
                 setLe32(b, HEADERS + 8, 0x001f);
             },
             false},
            {"32 bits with masks and pixels after a gap that the offset skips",
             [](Bytes& b) {
                 b = green(BmpEncoding::Masks32);
                 // Four bytes go between the masks and the pixels, with the offset moved to match.
                 // Unlike the 24-bit gap case, this one must be refused.
                 insertBeforePixels(b, HEADERS + 12, 4);
             },
             false},
            {"16 bits with masks cut off",
             [](Bytes& b) {
                 b = green(BmpEncoding::Masks565);
                 // Only the first 6 of the 12 mask bytes are left, and no pixels.
                 b.resize(HEADERS + 6);
             },
             false},
            {"16 bits with masks cut in the last row",
             [](Bytes& b) {
                 b = green(BmpEncoding::Masks565);
                 // A 16-bit row of 30 pixels is 60 bytes and needs no padding, so dropping 10
                 // bytes removes 5 pixels of the top row.
                 b.resize(b.size() - 10);
             },
             false},

            // The OS/2 header: 12 bytes, palette entries of 3.
            {"OS/2 header, 24 bits", [](Bytes& b) { b = green(BmpEncoding::Os2Rgb24); }, true},
            {"OS/2 header, 8-bit palette", [](Bytes& b) { b = green(BmpEncoding::Os2Palette8); }, true},
            {"OS/2 header, palette past the pixel offset",
             [](Bytes& b) {
                 b = green(BmpEncoding::Os2Palette8);
                 // The offset is set to 126, 100 bytes past the 26 header bytes rather than where
                 // the encoder put the pixels.
                 setLe32(b, PIXEL_OFFSET, OS2_HEADERS + 100);
             },
             false},
            {"OS/2 header, 24 bits, cut to half its bytes",
             [](Bytes& b) {
                 b = green(BmpEncoding::Os2Rgb24);
                 b.resize(b.size() / 2);
             },
             false},
        };
    }

    // Writes each case's file at path, within the test folder, and checks it.
    void forEachCase(const std::string& path, const std::function<void(const PictureCase&)>& check)
    {
        // Work happens in the test folder so that the relative path written here and the ./Art/
        // paths the checks load name the same file.
        ScopedChdir inDir(dir.path());
        for (const PictureCase& c : cases()) {
            SCOPED_TRACE(c.what);
            // A fresh copy for each case keeps one case's changes from reaching the next.
            Bytes bytes = good;
            c.change(bytes);
            // Each case overwrites the same path, so the check only ever sees the bytes of its own
            // case.
            writeFileBytes(path, bytes);
            check(c);
        }
    }

    TempDir dir;
    Bytes good;
    Bytes wav;
};

// loadCells32 must return 1 for a good file and 0 for a refused one. A refused file must raise the
// same single box a missing file does and leave no cell with a texture.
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
            // An ASSERT inside the lambda returns only from the lambda, so it stops at the first
            // slot with a texture but the loop goes on to the next case.
            for (int slot = 0; slot < SpriteSheet::SLOT_COUNT; ++slot)
                ASSERT_EQ(sheet.slots[slot].texture, 0u) << slot;
        }
    });
}

// addImage returns 0 for the first image added and -1 on refusal, after a box of two lines, and
// then adds nothing.
TEST_F(BadPictureTest, AWholeImageThatFailsItsChecksIsReportedLikeAMissingOne)
{
    forEachCase("Art/GameOver.bmp", [](const PictureCase& c) {
        SpriteSheet sheet;
        MessageLog boxes;
        if (c.loads) {
            EXPECT_EQ(sheet.addImage("./Art/GameOver.bmp"), 0);
            EXPECT_TRUE(boxes.lines().empty());
            // The buffer is cleared to black and the image drawn, so the centre pixel shows the
            // picture's own colour. Green may drift by 3 from 198, while red and blue must stay 0.
            clearBackBuffer(0, 0, 0);
            sheet.drawSprite(0.0f, 0.0f, 0, 1, 1.0f, 1.0f, 0.0f, 0, 1, 1, 1, 1, 0);
            Rgb centre = readWorldPixel(0.0f, 0.0f);
            EXPECT_EQ(centre.r, 0);
            EXPECT_NEAR(centre.g, (GREEN >> 8) & 0xff, 3);
            EXPECT_EQ(centre.b, 0);
        } else {
            EXPECT_EQ(sheet.addImage("./Art/GameOver.bmp"), -1);
            EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap!", "./Art/GameOver.bmp"}));
            // The count staying 0 shows that a refused image takes no place in the sheet.
            EXPECT_EQ(sheet.count, 0);
            EXPECT_EQ(sheet.slots[0].texture, 0u);
        }
    });
}

// A generated sheet saved in another encoding.
struct EncodedSheet {
    // The label that SCOPED_TRACE puts on this row's failures.
    const char* what;
    const char* sheet; // under the run folder's Art/
    // Writes the sheet in its encoding at file, and the colours that file
    // holds as a 24-bit picture at stored.
    std::function<void(const std::string& sheet, const std::string& file, const std::string& stored)> make;
    // How far a loaded channel may lie from the stored one: Allegro keeps
    // palettes at 6 bits a channel, and takes plain 16-bit pixels through
    // 5-6-5 on their way to 32 bits.
    int tolerance;
};

using Picture = std::unique_ptr<BITMAP, void (*)(BITMAP*)>;

// destroy_bitmap frees the bitmap when the pointer goes. A null result stays null, which lets the
// test check a failed load with ASSERT_TRUE.
Picture loaded(BITMAP* picture) { return Picture(picture, destroy_bitmap); }

Rgb colourAt(BITMAP* picture, int x, int y)
{
    // getpixel gives a value laid out for the bitmap's depth, and the getr_depth family decodes it
    // into 8-bit channels for that depth.
    int c = getpixel(picture, x, y);
    int depth = bitmap_color_depth(picture);
    return Rgb{getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)};
}

// Bright magenta is Allegro's mask colour for bitmaps deeper than 8 bits, so it is compared
// exactly, not within a tolerance.
bool isMagenta(const Rgb& c) { return c.r == 255 && c.g == 0 && c.b == 255; }

bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    // Each channel must lie within tolerance on its own; one far channel fails the whole pixel.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Writes the sheet with our own encoder.
auto encodedAs(BmpEncoding encoding)
{
    // This fits EncodedSheet::make. A failed ASSERT returns only from this lambda, so the caller
    // must check HasFatalFailure afterwards.
    return [encoding](const std::string& sheet, const std::string& file, const std::string& stored) {
        Picture source = loaded(load_bitmap(sheet.c_str(), nullptr));
        ASSERT_TRUE(source) << sheet;
        BITMAP* s = source.get();
        // Each pixel reaches the encoder packed as 0xRRGGBB from the 8-bit channels read at the
        // sheet's depth.
        EncodedBmp encoded = encodeBmp(encoding, s->w, s->h, [s](int x, int y) {
            Rgb c = colourAt(s, x, y);
            return static_cast<uint32_t>((c.r << 16) | (c.g << 8) | c.b);
        });
        writeFileBytes(file, encoded.bytes);
        // encoded.stored holds, row by row, the colour each pixel ends up with in the chosen
        // encoding. Written as 24 bits, it is the reference the loaded file is checked against.
        writeBmp24(stored, s->w, s->h, [&](int x, int y) { return encoded.stored[static_cast<size_t>(y) * s->w + x]; });
    };
}

// Has ImageMagick save the sheet as a BMP with the 40-byte header, as someone
// editing the art would, and read it back as 24 bits.
auto savedByImageMagick(const std::string& options)
{
    return [options](const std::string& sheet, const std::string& file, const std::string& stored) {
        int status = -1;
        // The second convert runs only if the first succeeds. It reads back the file just made as
        // true colour, so stored holds what ImageMagick put in the file.
        runCommand("convert '" + sheet + "' " + options + " 'BMP3:" + file + "' && convert '" + file +
                       "' -type truecolor 'BMP3:" + stored + "'",
                   &status);
        ASSERT_EQ(status, 0) << "ImageMagick's convert is one of the test packages";
    };
}

TEST_F(BadPictureTest, EveryEncodingTheReaderReadsLoadsWithThePixelsItStores)
{
    const std::vector<EncodedSheet> sheets = {
        {"24 bits", "Grunt.bmp", encodedAs(BmpEncoding::Rgb24), 0},
        {"32 bits", "Grunt.bmp", encodedAs(BmpEncoding::Rgb32), 0},
        {"16 bits", "Grunt.bmp", encodedAs(BmpEncoding::Rgb16), 2},
        {"16 bits with 5-5-5 masks", "Grunt.bmp", encodedAs(BmpEncoding::Masks555), 0},
        {"16 bits with 5-6-5 masks", "Grunt.bmp", encodedAs(BmpEncoding::Masks565), 0},
        {"32 bits with masks", "Grunt.bmp", encodedAs(BmpEncoding::Masks32), 0},
        {"8-bit palette", "Grunt.bmp", encodedAs(BmpEncoding::Palette8), 3},
        {"4-bit palette", "Grunt.bmp", encodedAs(BmpEncoding::Palette4), 3},
        {"1-bit palette", "Grunt.bmp", encodedAs(BmpEncoding::Palette1), 3},
        {"8-bit runs", "Grunt.bmp", encodedAs(BmpEncoding::Runs8), 3},
        {"4-bit runs", "Grunt.bmp", encodedAs(BmpEncoding::Runs4), 3},
        {"OS/2 header, 24 bits", "Grunt.bmp", encodedAs(BmpEncoding::Os2Rgb24), 0},
        {"OS/2 header, 8-bit palette", "Grunt.bmp", encodedAs(BmpEncoding::Os2Palette8), 3},
        {"OS/2 header, 4-bit palette", "Grunt.bmp", encodedAs(BmpEncoding::Os2Palette4), 3},
        {"OS/2 header, 1-bit palette", "Grunt.bmp", encodedAs(BmpEncoding::Os2Palette1), 3},
        {"floor, 8-bit palette", "Set1.bmp", encodedAs(BmpEncoding::Palette8), 3},
        {"floor, 8-bit runs", "Set1.bmp", encodedAs(BmpEncoding::Runs8), 3},
        {"floor, 256 colours by ImageMagick (8-bit runs)", "Set1.bmp", savedByImageMagick("+dither -colors 256"), 3},
        {"256 dithered colours by ImageMagick (8-bit runs)", "Grunt.bmp", savedByImageMagick("-colors 256"), 3},
        {"16 colours by ImageMagick (4-bit palette)", "Grunt.bmp", savedByImageMagick("-colors 16"), 3},
        {"black and white by ImageMagick (1-bit palette)", "Grunt.bmp", savedByImageMagick("-monochrome"), 3},
    };
    for (size_t n = 0; n < sheets.size(); ++n) {
        const EncodedSheet& row = sheets[n];
        SCOPED_TRACE(row.what);
        // Each row writes its own numbered files, so no row reads another's output.
        std::string file = dir.file("Art/variant" + std::to_string(n) + ".bmp");
        std::string stored = dir.file("Art/stored" + std::to_string(n) + ".bmp");
        // DRAXELON_RUN_DIR names the folder holding the game's Art; the sheet is read from there
        // and the files are written to the test folder.
        row.make(std::string(DRAXELON_RUN_DIR) + "/Art/" + row.sheet, file, stored);
        // A fatal failure inside make stops the whole test here, not only this row.
        if (HasFatalFailure())
            return;

        // The picture as the game loads it, as Allegro's general loader
        // reads it, and as the file stores it.
        Picture checked = loaded(loadCheckedBitmap(file.c_str()));
        Picture general = loaded(load_bitmap(file.c_str(), nullptr));
        Picture reference = loaded(load_bitmap(stored.c_str(), nullptr));
        ASSERT_TRUE(checked && general && reference);
        // Only the depth is compared with the general loader. The size is checked against the
        // reference, whose depth may differ.
        ASSERT_EQ(bitmap_color_depth(checked.get()), bitmap_color_depth(general.get()));
        ASSERT_EQ(checked->w, reference->w);
        ASSERT_EQ(checked->h, reference->h);
        int unlike = 0, misread = 0, maskLost = 0;
        for (int y = 0; y < checked->h; ++y) {
            for (int x = 0; x < checked->w; ++x) {
                // Raw values are compared, so the checked loader must give exactly load_bitmap's
                // pixels, not merely close colours.
                unlike += getpixel(checked.get(), x, y) != getpixel(general.get(), x, y);
                Rgb got = colourAt(checked.get(), x, y);
                Rgb want = colourAt(reference.get(), x, y);
                misread += !near(got, want, row.tolerance);
                // The mask colour is counted apart because a colour near magenta would pass the
                // tolerance yet draw opaque.
                maskLost += isMagenta(got) != isMagenta(want);
            }
        }
        EXPECT_EQ(unlike, 0) << "pixels unlike load_bitmap's";
        EXPECT_EQ(misread, 0) << "pixels unlike the stored ones";
        EXPECT_EQ(maskLost, 0) << "pixels of the mask colour gained or lost";

        // Cut into cells, every cell is as opaque as the stored picture's and
        // draws as it does, its mask colour transparent.
        MessageLog boxes;
        SpriteSheet variantSheet;
        SpriteSheet storedSheet;
        // Both the variant and its 24-bit reference must cut into cells without raising a box.
        ASSERT_EQ(variantSheet.loadCells32(file.c_str()), 1);
        ASSERT_EQ(storedSheet.loadCells32(stored.c_str()), 1);
        EXPECT_TRUE(boxes.lines().empty());
        for (int slot = 0; slot < 64; ++slot)
            EXPECT_EQ(variantSheet.slots[slot].opaque, storedSheet.slots[slot].opaque) << slot;
        // A pure blue background shows wherever a cell's mask colour lets it through. Each
        // BackBuffer is made right after its draw and before the next clear.
        clearBackBuffer(0, 0, 255);
        variantSheet.drawSprite(0.0f, 0.0f, 0, 1, 1.0f, 1.0f, 0.0f, 0, 1, 1, 1, 1, 0);
        BackBuffer variantDrawn;
        clearBackBuffer(0, 0, 255);
        storedSheet.drawSprite(0.0f, 0.0f, 0, 1, 1.0f, 1.0f, 0.0f, 0, 1, 1, 1, 1, 0);
        BackBuffer storedDrawn;
        int left, top, right, bottom;
        // The world square from -0.5 to 0.5 is mapped to pixel corners, which bound where the cell
        // is looked for.
        worldToPixel(-0.5f, 0.5f, &left, &top);
        worldToPixel(0.5f, -0.5f, &right, &bottom);
        int drawnUnlike = 0, seenThrough = 0;
        for (int py = 0; py < 480; ++py) {
            for (int px = 0; px < 640; ++px) {
                Rgb c = variantDrawn.at(px, py);
                // Drawing gets one more step of tolerance than the loaded pixels do.
                drawnUnlike += !near(c, storedDrawn.at(px, py), row.tolerance + 1);
                // Only pixels strictly inside the square, one in from the right and bottom edges,
                // count, so edge pixels cannot add to the count.
                bool inCell = px > left && px < right - 1 && py > top && py < bottom - 1;
                seenThrough += inCell && c.r == 0 && c.g == 0 && c.b == 255;
            }
        }
        EXPECT_EQ(drawnUnlike, 0);
        // See-through pixels are required only when the reference cell is not opaque; an opaque
        // cell may show none.
        if (!storedSheet.slots[0].opaque) {
            EXPECT_GT(seenThrough, 0) << "the mask colour hides what lies below";
        }
    }
}

} // namespace
