// The front end's screens in a real window, driven with real keys and mouse
// motion through the probe program.
#include "support/Fixtures.h"
#include "support/Process.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string RUN_DIR = DRAXELON_RUN_DIR;

std::string display()
{
    const char* d = std::getenv("DISPLAY");
    return d ? d : "";
}

std::string probe() { return std::string(DRAXELON_TEST_BIN_DIR) + "/frontend_probe"; }

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The probe in its window, with the pointer moved into it so that keys reach it.
class Probe {
public:
    // With showsPicture, waits until the screen has drawn its first picture,
    // which it does just before it reads the keys.
    Probe(const std::string& screen, const std::string& cwd = RUN_DIR, bool showsPicture = true)
        : process_({probe(), screen}, cwd)
    {
        window_ = findWindow(display(), "frontend_probe", 60);
        if (!window_.empty())
            xdotool("mousemove --window " + window_ + " 320 240");
        // Keys pressed while the probe still loads would be lost.
        for (int waited = 0; waited < 600 && process_.output().find("ready") == std::string::npos; ++waited)
            pause(100);
        if (showsPicture && !window_.empty())
            waitForPicture(display(), window_, 60);
    }
    bool hasWindow() const { return !window_.empty(); }
    const std::string& window() const { return window_; }
    ChildProcess& process() { return process_; }

    void xdotool(const std::string& args) { runCommand("DISPLAY=" + display() + " xdotool " + args); }
    // Holds each key in turn for half a second, with a pause after each: long
    // enough for a frame of a loaded program to see it, and the menus act
    // once per press however long it is held.
    void tap(std::initializer_list<const char*> keys)
    {
        for (const char* k : keys) {
            xdotool(std::string("keydown ") + k + " sleep 0.5 keyup " + k);
            pause(150);
        }
    }
    void click(int button)
    {
        xdotool("mousedown " + std::to_string(button) + " sleep 0.15 mouseup " + std::to_string(button));
        pause(150);
    }
    // Holds the key (or "button N") until the probe has ended; true if it did.
    bool endsOn(const std::string& keyName) { return holdUntilEnded(display(), window_, keyName, process_, 30); }

private:
    ChildProcess process_;
    std::string window_;
};

class FrontEndProcess : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(display().empty()) << "the tests run under a virtual X server (tests/run-tests.sh)";
        ASSERT_TRUE(fs::exists(RUN_DIR + "/resources/res.dat")) << "the game data is generated into " << RUN_DIR;
    }
    MessageLog boxes;
};

TEST_F(FrontEndProcess, TitleSplashWaitsForSpaceOrAnyMouseButtonButNotEnter)
{
    const std::string enders[] = {"space", "button 1", "button 3"};
    for (const std::string& ender : enders) {
        Probe p("title");
        ASSERT_TRUE(p.hasWindow()) << p.process().output();
        p.tap({"Return"});
        pause(300);
        EXPECT_TRUE(p.process().running()) << ender << ": ENTER ended the splash";
        ASSERT_TRUE(p.endsOn(ender)) << ender << " did not end the splash";
        EXPECT_EQ(p.process().exitCode(), 0);
        EXPECT_NE(p.process().output().find("title done"), std::string::npos) << p.process().output();
    }
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(FrontEndProcess, MissingTitlePictureIsReportedAndTheSplashStillWaits)
{
    TempDir dir;
    linkGameData(dir, {"Title.bmp"});
    Probe p("title", dir.path(), false);
    ASSERT_TRUE(p.hasWindow()) << p.process().output();
    EXPECT_TRUE(p.process().running());
    ASSERT_TRUE(p.endsOn("space"));
    EXPECT_EQ(p.process().exitCode(), 0);
    // The sheet names the picture after its box.
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap!", "./Art/Title.bmp"}));
}

TEST_F(FrontEndProcess, MainMenuExitsWithZeroOnEscAndOneOnExitGame)
{
    {
        Probe p("menu");
        ASSERT_TRUE(p.hasWindow()) << p.process().output();
        ASSERT_TRUE(p.endsOn("Escape"));
        EXPECT_TRUE(p.process().exited());
        EXPECT_EQ(p.process().exitCode(), 0);
        EXPECT_EQ(p.process().output().find("start level"), std::string::npos);
    }
    {
        // UP on the first row wraps to "exit game".
        Probe p("menu");
        ASSERT_TRUE(p.hasWindow()) << p.process().output();
        p.tap({"Up"});
        ASSERT_TRUE(p.endsOn("space"));
        EXPECT_TRUE(p.process().exited());
        EXPECT_EQ(p.process().exitCode(), 1);
    }
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(FrontEndProcess, EscOnTheAudioScreenReturnsToTheMenuWithoutEndingTheProgram)
{
    Probe p("menu");
    ASSERT_TRUE(p.hasWindow()) << p.process().output();
    p.tap({"Down", "Return"});      // "audio"
    p.tap({"Escape"});              // back to the menu, which waits for the release
    pause(400);
    EXPECT_TRUE(p.process().running()) << "the ESC that left the audio screen also ended the program";
    p.tap({"Down"});                // the menu kept "audio": one down is "exit game"
    ASSERT_TRUE(p.endsOn("Return"));
    EXPECT_EQ(p.process().exitCode(), 1);
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(FrontEndProcess, AGameStartsAfterStartLevelAndDifficultyWithTheMusicSilenced)
{
    Probe p("menu");
    ASSERT_TRUE(p.hasWindow()) << p.process().output();
    p.tap({"Return", "Right", "Return"}); // start level 6, confirmed
    p.tap({"Up", "Return"});              // "Back" on the difficulty screen
    pause(300);
    EXPECT_TRUE(p.process().running());
    p.tap({"Return"});                    // the start-level screen still shows 6
    p.tap({"Right", "Return"});           // 11
    p.tap({"Down", "Down"});              // hard
    ASSERT_TRUE(p.endsOn("Return"));
    EXPECT_EQ(p.process().exitCode(), 0);
    const std::string out = p.process().output();
    EXPECT_NE(out.find("start level 11 difficulty 2 sfx 100 music 50 volume 6.55651093e-07"), std::string::npos)
        << out;
    EXPECT_TRUE(boxes.lines().empty());
}

// The offers of the game's unseeded rand(): the first three distinct draws.
std::array<int, 3> firstOffers()
{
    std::srand(1);
    std::array<int, 3> o;
    o[0] = std::rand() % 6;
    do
        o[1] = std::rand() % 6;
    while (o[1] == o[0]);
    do
        o[2] = std::rand() % 6;
    while (o[2] == o[0] || o[2] == o[1]);
    return o;
}

TEST_F(FrontEndProcess, LevelUpTakesTheRowClickedWithTheRealMouse)
{
    Probe p("levelup");
    ASSERT_TRUE(p.hasWindow()) << p.process().output();
    // Held until the level-up screen darkens the picture.
    ASSERT_TRUE(holdButtonUntilPictureChanges(display(), p.window(), 3, 60));
    // The pointer starts in the middle, in no band; then at y -0.2, between
    // the second and the third band: neither click picks anything.
    p.click(1);
    p.xdotool("mousemove_relative -- 0 200");
    pause(200);
    p.click(1);
    pause(300);
    EXPECT_TRUE(p.process().running()) << "a click outside the bands picked a row";
    // Up to y -0.1: the second row.
    p.xdotool("mousemove_relative -- 0 -100");
    pause(200);
    ASSERT_TRUE(p.endsOn("button 1")) << p.process().output();
    EXPECT_EQ(p.process().exitCode(), 0);
    const char* expected[] = {"lives 4 weapon 0 score 0 crafts 1 tail 0", "lives 3 weapon 1 score 0 crafts 1 tail 0",
                              "lives 3 weapon 0 score 0 crafts 1 tail 0", "lives 3 weapon 0 score 200000 crafts 1 tail 0",
                              "lives 3 weapon 0 score 0 crafts 2 tail 2", "lives 3 weapon 0 score 0 crafts 2 tail 3"};
    int offer = firstOffers()[1];
    EXPECT_NE(p.process().output().find(expected[offer]), std::string::npos)
        << "offer " << offer << ": " << p.process().output();
    EXPECT_TRUE(boxes.lines().empty());
}

} // namespace
