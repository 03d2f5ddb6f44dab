// Whole games, played as a player would: through the title splash and the
// menus into the arena, and out again by each way the game can be left.
#include "support/Fixtures.h"
#include "support/Process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

const std::string RUN_DIR = DRAXELON_RUN_DIR;
const std::string GAME = "draxelon-1024x768-window";

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

class GameTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("DISPLAY");
        ASSERT_TRUE(d && *d) << "the tests run under a virtual X server (tests/run-tests.sh)";
        display = d;
        game = std::make_unique<ChildProcess>(std::vector<std::string>{RUN_DIR + "/" + GAME}, RUN_DIR);
        window = findWindow(display, GAME, 60);
        ASSERT_FALSE(window.empty()) << game->output();
        ASSERT_TRUE(waitForPicture(display, window, 60)) << "the title splash never showed";
    }

    void tap(const std::string& keyName)
    {
        tapKey(display, window, keyName);
        pause(0.3);
    }

    // Title splash, then "start game", start level 1, difficulty easy.
    void startGame()
    {
        ASSERT_TRUE(holdButtonUntilPictureChanges(display, window, 3, 60)) << "the title splash stayed";
        tap("Return");
        tap("Return");
        tap("Return");
        pause(1.0);
    }

    std::string picture(const std::string& name)
    {
        std::string png = shots.file(name + ".png");
        EXPECT_TRUE(screenshot(display, window, png));
        return png;
    }

    MessageLog boxes;
    TempDir shots;
    std::string display;
    std::string window;
    std::unique_ptr<ChildProcess> game;
};

TEST_F(GameTest, EscWithLHeldEndsTheGameAndTheProgram)
{
    startGame();
    // Fly and fire for a moment.
    xdotool(display, "mousemove --window " + window + " 512 300 keydown Up mousedown 1 sleep 1 mouseup 1 keyup Up");
    std::string arena = picture("arena");
    EXPECT_GT(pictureSpread(arena), 0.02);
    EXPECT_TRUE(game->running()) << game->output();

    // ESC ends the game; the game-over screen is left at once while ESC is
    // down, and with L held the program returns.
    xdotool(display, "keydown l");
    bool ended = holdUntilEnded(display, window, "Escape", *game, 30);
    xdotool(display, "keyup l");
    ASSERT_TRUE(ended) << "the game did not end";
    EXPECT_TRUE(game->exited()) << "signal " << game->signal();
    EXPECT_EQ(game->exitCode(), 0);
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(GameTest, AfterAGameTheMainMenuComesBackAndExitGameLeavesWithOne)
{
    startGame();
    xdotool(display, "keydown Escape sleep 0.3 keyup Escape");
    pause(1.0);
    // The main menu waits for ESC to be released, so the program is still on.
    EXPECT_TRUE(game->running()) << game->output();
    std::string menu = picture("menu");
    EXPECT_GT(pictureSpread(menu), 0.02);

    // UP from "start game" wraps to "exit game".
    tap("Up");
    ASSERT_TRUE(holdUntilEnded(display, window, "Return", *game, 30)) << "exit game did not end the program";
    EXPECT_TRUE(game->exited()) << "signal " << game->signal();
    EXPECT_EQ(game->exitCode(), 1);
    EXPECT_TRUE(boxes.lines().empty());
}

TEST_F(GameTest, AnInterruptDuringPlayEndsTheWindowedGameAtOnce)
{
    startGame();
    xdotool(display, "mousedown 1");
    pause(0.5);
    game->terminate();
    bool ended = game->waitFor(10);
    xdotool(display, "mouseup 1");
    ASSERT_TRUE(ended) << "the game hung on SIGTERM";
    EXPECT_EQ(game->signal(), SIGTERM);
}

} // namespace
