// Damaged datafiles, made from the generated res.dat or from scratch: each is
// refused before Allegro's reader takes it in, without a crash and without
// running away with memory; valid variants (fewer objects, packed files and
// objects, a nested datafile, a glyph as large as a font may hold) still
// load.
#include "frame/checked/CheckedDatafile.h"

#include "support/DatafileBytes.h"
#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/Process.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace datafile_bytes;

// The objects of a datafile (all but its file and datafile magic and its
// object count) wrapped as one nested datafile object.
Bytes nested(const Bytes& b, uint32_t count)
{
    Bytes inner(b.begin() + COUNT, b.end());
    set32(inner, 0, count);
    Bytes object = {'F', 'I', 'L', 'E', 0, 0, 0, 0, 0, 0, 0, 0};
    set32(object, 4, static_cast<uint32_t>(inner.size()));
    set32(object, 8, static_cast<uint32_t>(inner.size()));
    object.insert(object.end(), inner.begin(), inner.end());
    return object;
}

// A field of /proc/self/status given in kB, in bytes; 0 where it is missing.
uint64_t statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
    return 0;
}

// The memory this process holds now, and the most it has held since the
// peak was last reset to it. Each case is measured on its own: a sanitizer
// build keeps freed memory aside for a while, so the peak of the whole run
// grows with everything the earlier cases allocated.
uint64_t memoryNow() { return statusBytes("VmRSS"); }
uint64_t peakMemory() { return statusBytes("VmHWM"); }
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct DatafileCase {
    std::string what;
    std::function<void(Bytes&)> change;
    int objects; // objects loaded, or -1 for a refused file
};

class BadDatafileTest : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        good = generated();
        ASSERT_GT(good.size(), SPACE_PIXELS + 100) << "the run folder holds the generated data";
        ASSERT_EQ(get32(good, HUD_TYPE), static_cast<uint32_t>(DAT_FONT)) << "the layout these cases change";
        ASSERT_EQ(get32(good, FIRST), static_cast<uint32_t>(' '));
        // The same file packed whole, and packed object by object; and with
        // objects of the other kinds the reader decodes: bitmaps of two
        // depths and a sample made from the generated data, or a run-length
        // sprite.
        const std::string art = "'" DRAXELON_RUN_DIR "/Art/Black.bmp'", sheet = "'" DRAXELON_RUN_DIR "/Art/Grunt.bmp'",
                          sound = "'" DRAXELON_RUN_DIR "/sfx/pickup.wav'";
        packedWhole = changedBy({{"-c2", ""}});
        packedObjects = changedBy({{"-c1", ""}});
        withOthers =
            changedBy({{"-a -n0 -t BMP -bpp 16", sheet}, {"-a -n0 -t BMP -bpp 32", art}, {"-a -n0 -t SAMP", sound}});
        withSprite = changedBy({{"-a -n0 -t RLE -bpp 32", art}});
        ASSERT_FALSE(packedWhole.empty());
        ASSERT_FALSE(packedObjects.empty());
        ASSERT_FALSE(withOthers.empty());
        ASSERT_FALSE(withSprite.empty());
    }

    // The generated file changed by the dat tool, run once per step with its
    // options and files, and told to add none of its own records; empty if
    // the tool failed.
    Bytes changedBy(const std::vector<std::pair<std::string, std::string>>& steps)
    {
        std::string path = dir.file("changed.dat");
        writeFileBytes(path, good);
        for (const auto& step : steps) {
            int code = -1;
            runCommand("dat -s1 " + step.first + " '" + path + "' " + step.second + " >/dev/null 2>&1", &code);
            if (code != 0)
                return {};
        }
        return readFileBytes(path);
    }

    std::vector<DatafileCase> cases()
    {
        std::vector<DatafileCase> all = {
            {"as generated", [](Bytes&) {}, 2},
            {"an object count of 1", [](Bytes& b) { set32(b, COUNT, 1); }, 1},
            {"an object count of 0", [](Bytes& b) { set32(b, COUNT, 0); }, 0},
            {"bytes after the last object", [](Bytes& b) { b.insert(b.end(), 1000, 0xa5); }, 2},
            {"a packed size that lies (the reader never reads it)", [](Bytes& b) { set32(b, HUD_PACKED_SIZE, 5); },
             2},
            {"packed whole", [this](Bytes& b) { b = packedWhole; }, 2},
            {"packed object by object", [this](Bytes& b) { b = packedObjects; }, 2},
            {"with two bitmaps and a sample", [this](Bytes& b) { b = withOthers; }, 5},
            {"its fonts again in a nested datafile",
             [](Bytes& b) {
                 Bytes object = nested(b, 2);
                 b.insert(b.end(), object.begin(), object.end());
                 set32(b, COUNT, 3);
             },
             3},
            {"a HUD glyph of 256x31, as wide as a glyph may be and 3 rows taller than the others",
             [](Bytes& b) { addHudGlyphs(b, 1, 256, 31); }, 2},
            {"a HUD glyph of 1x25, 3 rows shorter than the others", [](Bytes& b) { addHudGlyphs(b, 1, 1, 25); }, 2},
            {"fonts of glyphs 8x256, as tall as a glyph may be",
             [](Bytes& b) {
                 Bytes font = rangesFont(24, {glyphRange(' ', '~', {8, 256})});
                 b = fontDatafile({font, font});
             },
             2},
            {"mono fonts of glyphs 8x20, the 'S' 3 rows taller",
             [](Bytes& b) {
                 Bytes font = rangesFont(1, {glyphRange(' ', '~', {8, 20}, 'S', {8, 23})});
                 b = fontDatafile({font, font});
             },
             2},
            {"fonts of glyphs 8x20 and a second range of glyphs 3 rows taller",
             [](Bytes& b) {
                 Bytes font = rangesFont(24, {glyphRange(' ', '~', {8, 20}), glyphRange(0x100, 0x17f, {8, 23})});
                 b = fontDatafile({font, font});
             },
             2},
            {"the HUD font with 64 properties", [](Bytes& b) { addHudProperties(b, 63); }, 2},
            {"4096 objects, most with 64 properties",
             [](Bytes& b) {
                 addHudProperties(b, 63);
                 addEmptyObjects(b, 4094, 64);
             },
             4096},

            {"empty", [](Bytes& b) { b.clear(); }, -1},
            {"wrong file magic", [](Bytes& b) { b[MAGIC + 3] = 'x'; }, -1},
            {"wrong datafile magic", [](Bytes& b) { b[DAT_MAGIC_AT] = 'a'; }, -1},
            {"old datafile magic", [](Bytes& b) { set32(b, DAT_MAGIC_AT, 0x616C6C2E); }, -1},
            {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, -1},
            {"last byte missing", [](Bytes& b) { b.pop_back(); }, -1},
            {"an object count of 3", [](Bytes& b) { set32(b, COUNT, 3); }, -1},
            {"an object count of 0x7fffffff", [](Bytes& b) { set32(b, COUNT, 0x7fffffff); }, -1},
            {"a negative object count", [](Bytes& b) { set32(b, COUNT, 0xffffffff); }, -1},
            {"a huge property size", [](Bytes& b) { set32(b, PROPERTY_SIZE, 0x7ffffff0); }, -1},
            {"a negative property size", [](Bytes& b) { set32(b, PROPERTY_SIZE, 0xfffffff0); }, -1},
            {"an object typed as the end marker", [](Bytes& b) { set32(b, HUD_TYPE, 0xffffffff); }, -1},
            {"an object size past the end", [](Bytes& b) { set32(b, HUD_SIZE, static_cast<uint32_t>(b.size())); },
             -1},
            {"an object size of 0x7fffffff", [](Bytes& b) { set32(b, HUD_SIZE, 0x7fffffff); }, -1},
            {"an object claiming to be packed", [](Bytes& b) { set32(b, HUD_SIZE, 0u - get32(b, HUD_SIZE)); }, -1},
            {"a font of an unknown format", [](Bytes& b) { set16(b, HUD_FONT, 4); }, -1},
            {"a font of depth 7", [](Bytes& b) { b[DEPTH] = 7; }, -1},
            {"a font of 65535 ranges", [](Bytes& b) { set16(b, RANGES, 0xffff); }, -1},
            {"a font of no ranges", [](Bytes& b) { set16(b, RANGES, 0); }, -1},
            {"a font of two ranges", [](Bytes& b) { set16(b, RANGES, 2); }, -1},
            {"a range ending before it begins", [](Bytes& b) { set32(b, LAST, ' ' - 1); }, -1},
            {"a range ending at 0x7fffffff", [](Bytes& b) { set32(b, LAST, 0x7fffffff); }, -1},
            {"a range beginning below 0", [](Bytes& b) { set32(b, FIRST, 0xffffff00); }, -1},
            {"a huge glyph",
             [](Bytes& b) {
                 set16(b, SPACE_WIDTH, 0xffff);
                 set16(b, SPACE_HEIGHT, 0xffff);
             },
             -1},
            {"fonts of 95 fixed 8x8 glyphs", [](Bytes& b) { b = fontDatafile({fixedFont(8, 95), fixedFont(8, 95)}); },
             -1},
            {"fonts of 224 fixed 8x16 glyphs",
             [](Bytes& b) { b = fontDatafile({fixedFont(16, 224), fixedFont(16, 224)}); }, -1},
            {"fonts of proportional glyphs, the 96th claiming 46000x46000",
             [](Bytes& b) { b = fontDatafile({proportionalFont(46000, 46000), proportionalFont(46000, 46000)}); },
             -1},
            {"a HUD glyph of 20000x1", [](Bytes& b) { addHudGlyphs(b, 1, 20000, 1); }, -1},
            {"a HUD glyph of 257x1", [](Bytes& b) { addHudGlyphs(b, 1, 257, 1); }, -1},
            {"a HUD glyph of 1x257", [](Bytes& b) { addHudGlyphs(b, 1, 1, 257); }, -1},
            {"a HUD glyph of 257x28", [](Bytes& b) { addHudGlyphs(b, 1, 257, 28); }, -1},
            {"fonts of glyphs 8x257",
             [](Bytes& b) {
                 Bytes font = rangesFont(24, {glyphRange(' ', '~', {8, 257})});
                 b = fontDatafile({font, font});
             },
             -1},
            // The GL fonts of these draw wrong text: a font is as tall as its
            // tallest glyph, and a glyph 4 or more rows shorter is drawn cut
            // off or from the wrong place.
            {"a HUD glyph of 20x32, 4 rows taller than the others", [](Bytes& b) { addHudGlyphs(b, 1, 20, 32); },
             -1},
            {"a HUD glyph of 20x64", [](Bytes& b) { addHudGlyphs(b, 1, 20, 64); }, -1},
            {"a HUD glyph of 256x256", [](Bytes& b) { addHudGlyphs(b, 1, 256, 256); }, -1},
            {"a HUD glyph of 20x24, 4 rows shorter than the others", [](Bytes& b) { addHudGlyphs(b, 1, 20, 24); },
             -1},
            {"mono fonts of glyphs 8x20, the 'S' 4 rows taller",
             [](Bytes& b) {
                 Bytes font = rangesFont(1, {glyphRange(' ', '~', {8, 20}, 'S', {8, 24})});
                 b = fontDatafile({font, font});
             },
             -1},
            {"fonts of glyphs 8x20 and a second range of glyphs 4 rows taller",
             [](Bytes& b) {
                 Bytes font = rangesFont(24, {glyphRange(' ', '~', {8, 20}), glyphRange(0x100, 0x17f, {8, 24})});
                 b = fontDatafile({font, font});
             },
             -1},
            // Allegro's reader takes time that grows with the square of an
            // object's properties, and memory with the objects.
            {"the HUD font with 65 properties", [](Bytes& b) { addHudProperties(b, 64); }, -1},
            {"100,000 empty properties before the HUD font", [](Bytes& b) { addHudProperties(b, 100000); }, -1},
            {"4097 objects", [](Bytes& b) { addEmptyObjects(b, 4095, 0); }, -1},
            {"a million empty objects, each with an empty property (23 MB)",
             [](Bytes& b) { addEmptyObjects(b, 1000000, 1); }, -1},
            {"500,000 more HUD glyphs of 1x1", [](Bytes& b) { addHudGlyphs(b, 500000, 1, 1); }, -1},
            // Fewer than a font may have and loaded in a few megabytes, but
            // converted to a GL font they took a texture of 8192x16384 at 4
            // bytes a pixel (Mesa).
            {"3500 more HUD glyphs of 8x8", [](Bytes& b) { addHudGlyphs(b, 3500, 8, 8); }, -1},
            {"a HUD font object with a byte to spare", [](Bytes& b) { appendToHud(b, {0}); }, -1},
            {"a nested datafile with a byte to spare",
             [](Bytes& b) {
                 Bytes object = nested(b, 2);
                 object.push_back(0);
                 set32(object, 4, get32(object, 4) + 1);
                 set32(object, 8, get32(object, 8) + 1);
                 b.insert(b.end(), object.begin(), object.end());
                 set32(b, COUNT, 3);
             },
             -1},
            {"a nested datafile claiming one object more",
             [](Bytes& b) {
                 Bytes object = nested(b, 3);
                 b.insert(b.end(), object.begin(), object.end());
                 set32(b, COUNT, 3);
             },
             -1},
            {"with a run-length sprite (its runs are not walked)", [this](Bytes& b) { b = withSprite; }, -1},
            {"packed whole, cut in half",
             [this](Bytes& b) {
                 b = packedWhole;
                 b.resize(b.size() / 2);
             },
             -1},
            {"packed object by object, cut in half",
             [this](Bytes& b) {
                 b = packedObjects;
                 b.resize(b.size() / 2);
             },
             -1},
        };
        for (size_t cut : {3, 8, 12, 16, 30, 48, 54, 60, 100, 1000, 100000})
            all.push_back({"cut at " + std::to_string(cut) + " bytes", [cut](Bytes& b) { b.resize(cut); }, -1});
        for (unsigned seed : {1u, 2u, 3u})
            all.push_back({"random bytes after byte 16, seed " + std::to_string(seed),
                           [seed](Bytes& b) {
                               std::mt19937 random(seed);
                               for (size_t at = 16; at < b.size(); ++at)
                                   b[at] = static_cast<uint8_t>(random());
                           },
                           -1});
        return all;
    }

    TempDir dir;
    Bytes good;
    Bytes packedWhole;
    Bytes packedObjects;
    Bytes withOthers;
    Bytes withSprite;
};

TEST_F(BadDatafileTest, ADamagedDatafileIsRefusedAndAValidOneLoadsWhole)
{
    std::string path = dir.file("res.dat");
    // Every case is tried and each failure names its case, so that one
    // failing case hides none of the others.
    for (const DatafileCase& c : cases()) {
        Bytes bytes = good;
        c.change(bytes);
        const std::string what = c.what + ", " + std::to_string(bytes.size()) + " bytes";
        writeFileBytes(path, bytes);
        resetPeakMemory();
        uint64_t memoryBefore = memoryNow();
        int objects = -1;
        DATAFILE* data = loadCheckedDatafile(path.c_str(), &objects);
        // Allegro's reader left to itself grows without bound on a range
        // that ends at 0x7fffffff.
        EXPECT_LT(peakMemory() - memoryBefore, 512ull * 1024 * 1024) << what;
        if (c.objects < 0) {
            EXPECT_EQ(data, nullptr) << what << ": loaded";
        } else if (!data) {
            ADD_FAILURE() << what << ": refused";
        } else if (objects != c.objects) {
            ADD_FAILURE() << what << ": " << objects << " objects loaded, not " << c.objects;
        } else {
            EXPECT_EQ(data[objects].type, DAT_END) << what;
            for (int i = 0; i < objects && i < 2; ++i) {
                if (data[i].type != DAT_FONT) {
                    ADD_FAILURE() << what << ": object " << i << " is no font";
                    continue;
                }
                FONT* font = static_cast<FONT*>(data[i].dat);
                EXPECT_EQ(get_font_range_begin(font, 0), ' ') << what << ", font " << i;
                EXPECT_GE(get_font_range_end(font, 0), '~') << what << ", font " << i;
                EXPECT_GT(text_length(font, "Score"), 20) << what << ", font " << i;
            }
            if (objects == 3 && data[2].type == DAT_FILE) {
                DATAFILE* inner = static_cast<DATAFILE*>(data[2].dat);
                EXPECT_EQ(inner[0].type, DAT_FONT) << what;
                EXPECT_EQ(inner[1].type, DAT_FONT) << what;
                EXPECT_EQ(inner[2].type, DAT_END) << what;
            } else if (objects == 3) {
                ADD_FAILURE() << what << ": object 2 is no datafile";
            }
        }
        if (data)
            unload_datafile(data);
    }
}

// Every character of a font printed into a picture of its own, as 0xRRGGBB
// a pixel: two fonts that print alike give the same pixels.
std::vector<int> printed(FONT* font)
{
    std::string text;
    for (int c = ' '; c <= '~'; ++c)
        text += static_cast<char>(c);
    BITMAP* picture = create_bitmap_ex(32, text_length(font, text.c_str()), text_height(font));
    clear_to_color(picture, makecol32(0, 0, 0));
    textout_ex(picture, font, text.c_str(), 0, 0, makecol32(255, 255, 255), -1);
    std::vector<int> pixels;
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x)
            pixels.push_back(getpixel(picture, x, y));
    destroy_bitmap(picture);
    return pixels;
}

// The dat tool's packings of the generated file, whole or object by object,
// unpack to the very fonts the file holds unpacked.
TEST_F(BadDatafileTest, PackedFilesGiveTheFontsOfThePlainOne)
{
    std::string path = dir.file("res.dat");
    std::vector<std::vector<int>> plainFonts;
    for (const Bytes* file : {&good, &packedWhole, &packedObjects}) {
        SCOPED_TRACE(file == &good ? "plain" : file == &packedWhole ? "packed whole" : "packed object by object");
        writeFileBytes(path, *file);
        int objects = 0;
        DATAFILE* data = loadCheckedDatafile(path.c_str(), &objects);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(objects, 2);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(data[i].type, DAT_FONT);
            std::vector<int> pixels = printed(static_cast<FONT*>(data[i].dat));
            if (file == &good) {
                EXPECT_GT(std::count(pixels.begin(), pixels.end(), makecol32(255, 255, 255)), 1000) << "font " << i;
                plainFonts.push_back(pixels);
            }
            else
                EXPECT_TRUE(pixels == plainFonts[i]) << "font " << i << " prints otherwise";
        }
        unload_datafile(data);
    }
}

// The unpacking of a packed file or object: copies that overlap the bytes
// they write and copies from the ring's zero start unpack as Allegro unpacks
// them; a copy from the part of the ring never written (which Allegro leaves
// as its memory held it, so that two unpackings of one file differ) is
// refused, and whatever that memory held, Allegro's reader never sees a
// count or an object that the walk did not.
TEST_F(BadDatafileTest, APackingThatCopiesBytesNeverWrittenIsRefused)
{
    struct PackedCase {
        std::string what;
        Bytes file;
        Bytes unpacked; // the data object's bytes, or empty for a refused file
    };
    std::vector<PackedCase> cases;
    LzssStream overlapping;
    overlapping.bytes({'a', 'b'});
    overlapping.copy(4078, 10); // from its own start: "ab" again and again
    cases.push_back({"a copy overlapping the bytes it writes", packedDataObject(overlapping, 12),
                     Bytes{'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}});
    LzssStream zeros;
    zeros.copy(4060, 18); // the last 18 bytes of the ring's zero start
    zeros.bytes({7});
    cases.push_back({"a copy from the ring's zero start", packedDataObject(zeros, 19), [] {
                         Bytes b(18, 0);
                         b.push_back(7);
                         return b;
                     }()});
    LzssStream unwritten;
    unwritten.bytes({1, 2});
    unwritten.copy(4090, 3);
    cases.push_back({"an object copying bytes never written", packedDataObject(unwritten, 5), {}});
    cases.push_back({"a file whose object count is copied from bytes never written", countFromUnwrittenRing(), {}});

    std::string path = dir.file("res.dat");
    for (const PackedCase& c : cases) {
        writeFileBytes(path, c.file);
        // Several loads in a row, each in the memory the one before freed.
        for (int load = 0; load < 3; ++load) {
            SCOPED_TRACE(c.what + ", load " + std::to_string(load + 1));
            int objects = -1;
            DATAFILE* data = loadCheckedDatafile(path.c_str(), &objects);
            if (c.unpacked.empty()) {
                EXPECT_EQ(data, nullptr) << objects << " objects loaded";
            } else if (!data) {
                ADD_FAILURE() << "refused";
            } else {
                ASSERT_EQ(objects, 1);
                EXPECT_EQ(data[0].type, DAT_DATA);
                const uint8_t* bytes = static_cast<const uint8_t*>(data[0].dat);
                EXPECT_EQ(Bytes(bytes, bytes + data[0].size), c.unpacked);
                EXPECT_EQ(data[1].type, DAT_END);
            }
            if (data)
                unload_datafile(data);
        }
    }
}

} // namespace
