// The game and a start-up probe run as processes under the virtual display,
// as a player starts them.
#include "support/Fixtures.h"
#include "support/Process.h"
#include "support/XServers.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Comes from the build's DRAXELON_RUN_DIR; it holds the generated data (resources/res.dat, Art,
// sfx, Music) and the game builds that program() names.
const std::string RUN_DIR = DRAXELON_RUN_DIR;

// An unset DISPLAY gives an empty string, which SetUp treats as having no virtual X server.
std::string display()
{
    const char* d = std::getenv("DISPLAY");
    return d ? d : "";
}

std::string program(const std::string& name) { return RUN_DIR + "/" + name; }
std::string probe() { return std::string(DRAXELON_TEST_BIN_DIR) + "/startup_probe"; }

// A working folder with the run folder's data, less whatever is left out.
void linkData(const TempDir& dir, const std::vector<std::string>& folders)
{
    // Each listed folder becomes a directory symlink in the temporary folder. Unlisted folders are
    // absent, and every caller here leaves out resources, so the probe finds no datafile unless
    // the test adds one.
    for (const std::string& folder : folders)
        fs::create_directory_symlink(RUN_DIR + "/" + folder, dir.file(folder));
}

// The probe's measure of a line printed in each font, in screen pixels.
struct TextSizes {
    // -1 marks a size the probe never printed, as when its output has no "text sizes" line.
    int hudWidth = -1, hudHeight = -1, menuWidth = -1, menuHeight = -1;
};

// Reads four integers after the first "text sizes " in the output. For example, "text sizes hud
// 8x10 menu 20x24" gives hud 8x10 and menu 20x24, and any field sscanf cannot match stays -1.
TextSizes textSizes(const std::string& output)
{
    TextSizes t;
    size_t at = output.find("text sizes ");
    if (at != std::string::npos)
        std::sscanf(output.c_str() + at, "text sizes hud %dx%d menu %dx%d", &t.hudWidth, &t.hudHeight, &t.menuWidth,
                    &t.menuHeight);
    return t;
}

class StartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp ends the test before its body runs.
        ASSERT_FALSE(display().empty()) << "the tests run under a virtual X server (tests/run-tests.sh)";
        ASSERT_TRUE(fs::exists(RUN_DIR + "/resources/res.dat")) << "the game data is generated into " << RUN_DIR;
    }
    // Lives for the whole test. The tests compare its lines() with the message box texts they
    // expect the child processes to show.
    MessageLog boxes;
};

TEST_F(StartupTest, ProbeWithGoodDataShowsNoBoxAndMakesBothFonts)
{
    // The probe runs in the run folder with all its data. The assertion stops the test if the
    // probe does not finish in time.
    ChildProcess p({probe()}, RUN_DIR);
    ASSERT_TRUE(p.waitFor(60));
    EXPECT_TRUE(p.exited());
    EXPECT_EQ(p.exitCode(), 0) << p.output();
    // "1 1" reports that both fonts were made.
    EXPECT_NE(p.output().find("started fonts 1 1 screen 640x480"), std::string::npos) << p.output();
    EXPECT_TRUE(boxes.lines().empty());
    // The HUD font is the datafile's small first font, the menu font its
    // large second one.
    TextSizes sizes = textSizes(p.output());
    EXPECT_GT(sizes.hudHeight, 4) << p.output();
    // Integer arithmetic: a HUD height of 9 gives 13, so the menu font must be at least 14 pixels
    // high.
    EXPECT_GT(sizes.menuHeight, sizes.hudHeight * 3 / 2) << p.output();
    EXPECT_GT(sizes.menuWidth, sizes.hudWidth * 3 / 2) << p.output();
}

TEST_F(StartupTest, OnlyTheMenuFontFailingShowsOneBoxAndKeepsTheHudFont)
{
    // Each case edits a copy of res.dat with Allegro's dat tool. The second object is either
    // deleted or replaced by a DATA object, and the first font is kept.
    const struct {
        const char* what;
        const char* change;
    } cases[] = {
        {"no second object", "dat -d res.dat MENU_FONT_BMP"},
        {"second object not a font", "dat -d res.dat MENU_FONT_BMP && printf 'hello' > note.txt && dat -a -t DATA res.dat note.txt"},
    };
    // Zero means no earlier case has run yet. From the second case on, the HUD width must equal
    // the previous case's width, so the menu font's failure leaves the HUD font unchanged.
    int firstHudWidth = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log for each case, so each case expects exactly its own single box.
        MessageLog caseBoxes;
        TempDir dir;
        linkData(dir, {"Art", "sfx", "Music"});
        fs::create_directory(dir.file("resources"));
        // A copy, not a link, so the dat edits leave the shared datafile in the run folder
        // untouched.
        fs::copy_file(RUN_DIR + "/resources/res.dat", dir.file("resources/res.dat"));
        int made = -1;
        // The command's output is discarded. Only its exit status, written to made, shows whether
        // the case was set up; -1 stays if nothing was written.
        runCommand("cd '" + dir.file("resources") + "' && (" + c.change + ") >/dev/null 2>&1", &made);
        ASSERT_EQ(made, 0);
        ChildProcess p({probe()}, dir.path());
        ASSERT_TRUE(p.waitFor(60));
        EXPECT_EQ(p.exitCode(), 0) << p.output();
        // HUD font made, menu font not.
        EXPECT_NE(p.output().find("started fonts 1 0"), std::string::npos) << p.output();
        EXPECT_EQ(caseBoxes.lines(), std::vector<std::string>{"Zero Font creation error!"});
        TextSizes sizes = textSizes(p.output());
        EXPECT_GT(sizes.hudWidth, 0) << p.output();
        // Zero rather than -1: the probe still prints the sizes line and reports zero for the font
        // it could not make.
        EXPECT_EQ(sizes.menuWidth, 0) << p.output();
        if (firstHudWidth) {
            EXPECT_EQ(sizes.hudWidth, firstHudWidth);
        }
        firstHudWidth = sizes.hudWidth;
    }
}

TEST_F(StartupTest, MissingDatafileShowsItsBoxAndRunsOnWithoutFonts)
{
    TempDir dir;
    // No resources folder is linked, so res.dat is missing.
    linkData(dir, {"Art", "sfx", "Music"});
    ChildProcess p({probe()}, dir.path());
    ASSERT_TRUE(p.waitFor(60));
    // If the probe died on a signal, the message shows which one.
    EXPECT_TRUE(p.exited()) << "signal " << p.signal();
    EXPECT_EQ(p.exitCode(), 0) << p.output();
    EXPECT_NE(p.output().find("started fonts 0 0"), std::string::npos) << p.output();
    // A single box, and the exit code is still 0, because the probe carries on with neither font.
    EXPECT_EQ(boxes.lines(), std::vector<std::string>{"Error Loading Datafile: res.dat"});
}

TEST_F(StartupTest, DatafileWithoutFontsShowsTheConversionBoxTwice)
{
    TempDir dir;
    linkData(dir, {"Art", "sfx", "Music"});
    fs::create_directory(dir.file("resources"));
    // A readable datafile that holds no objects at all.
    int made = -1;
    // With no copied datafile, dat -a creates res.dat. Its one DATA object is no font, so both
    // font creations fail.
    runCommand("cd '" + dir.file("resources") + "' && printf 'hello' > note.txt && dat -a -t DATA res.dat note.txt >/dev/null 2>&1",
               &made);
    ASSERT_EQ(made, 0);
    ChildProcess p({probe()}, dir.path());
    ASSERT_TRUE(p.waitFor(60));
    EXPECT_EQ(p.exitCode(), 0) << p.output();
    EXPECT_NE(p.output().find("started fonts 0 0"), std::string::npos) << p.output();
    // One box for each font that could not be made.
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Zero Font creation error!", "Zero Font creation error!"}));
}

TEST_F(StartupTest, WindowedBuildsOpenTheirWindowWithoutABoxAndLeaveOnEsc)
{
    struct Case {
        std::string name;
        int width, height;
    } const cases[] = {{"draxelon-1024x768-window", 1024, 768}, {"draxelon-800x600-window", 800, 600}};
    for (const Case& c : cases) {
        ChildProcess game({program(c.name)}, RUN_DIR);
        std::string window = findWindow(display(), c.name, 60);
        // An empty id means no window with that title appeared in time.
        ASSERT_FALSE(window.empty()) << c.name << " opened no window\n" << game.output();
        std::string geometry = runCommand("DISPLAY=" + display() + " xdotool getwindowgeometry " + window);
        EXPECT_NE(geometry.find(std::to_string(c.width) + "x" + std::to_string(c.height)), std::string::npos)
            << geometry;
        // The window shows a picture (the title splash), not a flat colour.
        EXPECT_TRUE(waitForPicture(display(), window, 60)) << c.name << " shows a flat picture";
        EXPECT_TRUE(game.running()) << game.output();
        // Past the title splash, ESC in the main menu leaves with code 0.
        ASSERT_TRUE(holdButtonUntilPictureChanges(display(), window, 3, 60)) << c.name << " stayed on the splash";
        // Holds Escape until the game process ends.
        ASSERT_TRUE(holdUntilEnded(display(), window, "Escape", game, 30)) << c.name << " did not end on ESC";
        EXPECT_TRUE(game.exited()) << "signal " << game.signal();
        EXPECT_EQ(game.exitCode(), 0);
    }
    // Checked once after both builds, so neither build showed any box.
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(StartupTest, FullScreenBuildUnderXvfbReportsTheModeAndExitsWithoutACrash)
{
    // Xvfb cannot switch modes, so a full-screen build cannot open its display.
    ChildProcess game({program("draxelon-640x480")}, RUN_DIR);
    ASSERT_TRUE(game.waitFor(60));
    EXPECT_TRUE(game.exited()) << "signal " << game.signal();
    // A non-zero code is expected, together with exactly one box naming the mode failure.
    EXPECT_NE(game.exitCode(), 0);
    EXPECT_EQ(boxes.lines(), std::vector<std::string>{"Error setting OpenGL GFX mode"});
}

TEST_F(StartupTest, SixteenBitBuildOpensOnASixteenBitServerWithoutPinkHoles)
{
    // A server of its own at 16 bits per pixel, where the build gets the
    // colour depth it asks for.
    PrivateXvfb server("1280x1024x16");
    // An empty display name means the private server did not start, and its output says why.
    ASSERT_FALSE(server.display().empty()) << server.output();
    const std::string& sixteen = server.display();

    // Only this child gets DISPLAY pointed at the 16-bit server.
    ChildProcess game({program("draxelon-1024x768-window16")}, RUN_DIR, {{"DISPLAY", sixteen}});
    std::string window = findWindow(sixteen, "draxelon-1024x768-window16", 60);
    ASSERT_FALSE(window.empty()) << game.output();
    ASSERT_TRUE(waitForPicture(sixteen, window, 60)) << game.output();
    TempDir shots;
    std::string png = shots.file("title16.png");
    ASSERT_TRUE(screenshot(sixteen, window, png));
    // ImageMagick turns pixels within 4% of magenta white and all other pixels black. fx:mean then
    // prints the white share, which is 0 when there is no magenta.
    std::string pink = runCommand("convert '" + png + "' -fuzz 4% -fill black +opaque magenta -fill white -opaque magenta "
                                  "-format '%[fx:mean]' info:");
    // The share must be exactly zero, so even one magenta pixel fails the test.
    EXPECT_EQ(std::atof(pink.c_str()), 0.0) << "share of magenta pixels: " << pink;

    ASSERT_TRUE(holdButtonUntilPictureChanges(sixteen, window, 3, 60)) << "the splash stayed";
    ASSERT_TRUE(holdUntilEnded(sixteen, window, "Escape", game, 30));
    EXPECT_TRUE(game.exited()) << "signal " << game.signal();
    EXPECT_EQ(game.exitCode(), 0) << game.output();
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(StartupTest, FullScreenBuildOpensUnderAnXServerThatSwitchesModes)
{
    XorgDummy xorg;
    // The test is skipped, not failed, where the dummy Xorg server cannot start.
    if (xorg.display().empty())
        GTEST_SKIP() << "no Xorg dummy server here (packages xserver-xorg-core, xserver-xorg-video-dummy)";
    // Once full screen, a box could not be answered behind the input grab:
    // a missing datafile is reported on the terminal and the game runs on.
    TempDir noDatafile;
    linkData(noDatafile, {"Art", "sfx", "Music"});
    struct Case {
        std::string cwd;
        bool datafileMissing;
    } const cases[] = {{RUN_DIR, false}, {noDatafile.path(), true}};
    for (const Case& c : cases) {
        ChildProcess game({program("draxelon-640x480")}, c.cwd, {{"DISPLAY", xorg.display()}});
        std::string window = findWindow(xorg.display(), "draxelon-640x480", 60);
        ASSERT_FALSE(window.empty()) << game.output();
        EXPECT_TRUE(waitForPicture(xorg.display(), window, 60)) << game.output();
        EXPECT_TRUE(game.running()) << game.output();
        ASSERT_TRUE(holdButtonUntilPictureChanges(xorg.display(), window, 3, 60)) << "the splash stayed";
        ASSERT_TRUE(holdUntilEnded(xorg.display(), window, "Escape", game, 30));
        EXPECT_TRUE(game.exited()) << "signal " << game.signal();
        EXPECT_EQ(game.exitCode(), 0) << game.output();
        // The datafile message must appear in the game's terminal output exactly when the datafile
        // is missing. In both cases the game still leaves with code 0 on ESC.
        EXPECT_EQ(game.output().find("Error Loading Datafile: res.dat\n") != std::string::npos, c.datafileMissing)
            << game.output();
    }
    // Neither case may show a box.
    EXPECT_TRUE(boxes.lines().empty());
}

} // namespace
