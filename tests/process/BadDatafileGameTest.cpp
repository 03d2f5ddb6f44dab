// Start-up on a damaged datafile: it is reported as a missing one and the
// game runs on without fonts; a font that would print nothing is reported as
// a failed conversion.
#include "support/DatafileBytes.h"
#include "support/Fixtures.h"
#include "support/Process.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace datafile_bytes;

namespace {

const std::string RUN_DIR = DRAXELON_RUN_DIR;
const std::string DATAFILE_BOX = "Error Loading Datafile: res.dat";
const std::string FONT_BOX = "Zero Font creation error!";

// A working folder with the run folder's pictures, sounds and music, and
// these bytes as its datafile.
void makeFolder(const TempDir& dir, const Bytes& datafile)
{
    for (const char* folder : {"Art", "sfx", "Music"})
        fs::create_directory_symlink(RUN_DIR + "/" + folder, dir.file(folder));
    fs::create_directory(dir.file("resources"));
    writeFileBytes(dir.file("resources/res.dat"), datafile);
}

// Starts the start-up probe in a folder made by makeFolder and checks what
// it reports: that it started, the fonts it has (as the probe reports them:
// HUD font, menu font) and the boxes it showed.
void expectStartup(const TempDir& dir, const std::string& fonts, const std::vector<std::string>& expectedBoxes)
{
    MessageLog boxes;
    ChildProcess p({std::string(DRAXELON_TEST_BIN_DIR) + "/startup_probe"}, dir.path());
    if (!p.waitFor(60)) {
        ADD_FAILURE() << "still starting after 60 s: " << p.output();
        return;
    }
    EXPECT_TRUE(p.exited()) << "signal " << p.signal();
    EXPECT_EQ(p.exitCode(), 0) << p.output();
    EXPECT_NE(p.output().find("started fonts " + fonts + " "), std::string::npos) << p.output();
    EXPECT_EQ(boxes.lines(), expectedBoxes);
}

TEST(BadDatafileGame, ADamagedDatafileCountsAsMissingAndAFontThatPrintsNothingAsFailed)
{
    Bytes good = generated();
    ASSERT_GT(good.size(), SPACE_PIXELS) << "the game data is generated into " << RUN_DIR;
    const struct {
        const char* what;
        void (*change)(Bytes&);
        const char* fonts; // as the probe reports them: HUD font, menu font
        std::vector<std::string> boxes;
    } cases[] = {
        {"cut at 8 bytes", [](Bytes& b) { b.resize(8); }, "0 0", {DATAFILE_BOX}},
        {"an object count of 3", [](Bytes& b) { set32(b, COUNT, 3); }, "0 0", {DATAFILE_BOX}},
        {"a range ending at 0x7fffffff", [](Bytes& b) { set32(b, LAST, 0x7fffffff); }, "0 0", {DATAFILE_BOX}},
        {"a font of depth 7", [](Bytes& b) { b[DEPTH] = 7; }, "0 0", {DATAFILE_BOX}},
        {"fonts of proportional glyphs, the 96th claiming 46000x46000",
         [](Bytes& b) { b = fontDatafile({proportionalFont(46000, 46000), proportionalFont(46000, 46000)}); },
         "0 0",
         {DATAFILE_BOX}},
        {"a HUD glyph of 20000x1", [](Bytes& b) { addHudGlyphs(b, 1, 20000, 1); }, "0 0", {DATAFILE_BOX}},
        {"500,000 more HUD glyphs of 1x1", [](Bytes& b) { addHudGlyphs(b, 500000, 1, 1); }, "0 0", {DATAFILE_BOX}},
        // Its GL font would garble every text.
        {"a HUD glyph of 20x64", [](Bytes& b) { addHudGlyphs(b, 1, 20, 64); }, "0 0", {DATAFILE_BOX}},
        {"a HUD space zero pixels wide", narrowHudSpace, "0 1", {FONT_BOX}},
        {"a menu font without the letters", [](Bytes& b) { endMenuRangeAt(b, '@'); }, "1 0", {FONT_BOX}},
    };
    // Every case runs, and each failure names its case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.change(bytes);
        TempDir dir;
        makeFolder(dir, bytes);
        expectStartup(dir, c.fonts, c.boxes);
    }
}

// A packed datafile whose object count its unpacking copies from memory it
// never wrote: a second unpacking in the memory the first one freed read
// another count than the first, and the game died before its splash at most
// starts. Its file is refused at every start, whatever that memory held.
TEST(BadDatafileGame, ADatafileWhoseUnpackingReadsUnwrittenMemoryIsRefusedAtEveryStart)
{
    TempDir dir;
    makeFolder(dir, countFromUnwrittenRing());
    const int STARTS = 6;
    for (int start = 1; start <= STARTS; ++start) {
        SCOPED_TRACE("start " + std::to_string(start) + " of " + std::to_string(STARTS));
        expectStartup(dir, "0 0", {DATAFILE_BOX});
    }
}

TEST(BadDatafileGame, TheGameOnARefusedDatafileShowsTheBoxAndReachesItsMenu)
{
    const char* d = std::getenv("DISPLAY");
    ASSERT_TRUE(d && *d) << "the tests run under a virtual X server (tests/run-tests.sh)";
    std::string display = d;
    Bytes cut = generated();
    ASSERT_FALSE(cut.empty());
    cut.resize(cut.size() / 2);
    const struct {
        const char* what;
        Bytes datafile;
    } cases[] = {
        {"cut in half", cut},
        {"its object count unpacked from memory never written", countFromUnwrittenRing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        makeFolder(dir, c.datafile);

        MessageLog boxes;
        const std::string name = "draxelon-800x600-window";
        ChildProcess game({RUN_DIR + "/" + name}, dir.path());
        std::string window = findWindow(display, name, 60);
        ASSERT_FALSE(window.empty()) << game.output();
        ASSERT_TRUE(waitForPicture(display, window, 60)) << "the title splash never showed";
        // Past the splash to the main menu, whose texts are missing; ESC
        // there ends the program as usual.
        ASSERT_TRUE(holdButtonUntilPictureChanges(display, window, 3, 60)) << "the splash stayed";
        ASSERT_TRUE(holdUntilEnded(display, window, "Escape", game, 30)) << "the menu did not end on ESC";
        EXPECT_TRUE(game.exited()) << "signal " << game.signal();
        EXPECT_EQ(game.exitCode(), 0);
        EXPECT_EQ(boxes.lines(), std::vector<std::string>{DATAFILE_BOX});
    }
}

} // namespace
