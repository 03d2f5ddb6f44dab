// The game started on a data folder with damaged pictures: it reports each
// as a missing picture and plays on without it; sheets saved in other
// encodings load without a word.
#include "support/BmpEncoder.h"
#include "support/Fixtures.h"
#include "support/Process.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const std::string RUN_DIR = DRAXELON_RUN_DIR;
const std::string GAME = "draxelon-1024x768-window";

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

TEST(BadPictureGame, DamagedPicturesAreReportedSheetsInOtherEncodingsLoadAndTheGamePlaysOn)
{
    const char* d = std::getenv("DISPLAY");
    ASSERT_TRUE(d && *d) << "the tests run under a virtual X server (tests/run-tests.sh)";
    std::string display = d;

    TempDir dir;
    linkGameData(dir, {"Grunt.bmp", "GameOver.bmp", "Set1.bmp", "Player Mk3.bmp", "Tank.bmp"});
    // ImageMagick saves the floor at 256 colours as 8-bit runs and the
    // player's sheet as an 8-bit palette; the tanks' sheet is 8-bit runs
    // that run on past their rows (Allegro's reader writes them past its
    // picture).
    int status = -1;
    runCommand("convert '" + RUN_DIR + "/Art/Set1.bmp' +dither -colors 256 'BMP3:" + dir.file("Art/Set1.bmp") +
                   "' && convert '" + RUN_DIR + "/Art/Player Mk3.bmp' +dither -colors 256 -compress None 'BMP3:" +
                   dir.file("Art/Player Mk3.bmp") + "' && convert '" + RUN_DIR + "/Art/Tank.bmp' -colors 256 'BMP3:" +
                   dir.file("Art/Tank.bmp") + "'",
               &status);
    ASSERT_EQ(status, 0) << "ImageMagick's convert is one of the test packages";
    std::vector<uint8_t> runs;
    for (int i = 0; i < 1000; ++i)
        runs.insert(runs.end(), {255, 0});
    writeFileBytes(dir.file("Art/Tank.bmp"), withPixelData(readFileBytes(dir.file("Art/Tank.bmp")), runs));
    // The grunts' sheet claims 40000 x 40000 pixels (the first enemies of
    // level 1 use it); the game-over picture has lost half its bytes.
    std::vector<uint8_t> grunt = readFileBytes(RUN_DIR + "/Art/Grunt.bmp");
    ASSERT_GT(grunt.size(), 54u);
    for (size_t at : {18, 22}) {
        grunt[at] = 40000 & 0xff;
        grunt[at + 1] = 40000 >> 8;
    }
    writeFileBytes(dir.file("Art/Grunt.bmp"), grunt);
    std::vector<uint8_t> gameOver = readFileBytes(RUN_DIR + "/Art/GameOver.bmp");
    gameOver.resize(gameOver.size() / 2);
    writeFileBytes(dir.file("Art/GameOver.bmp"), gameOver);

    MessageLog boxes;
    ChildProcess game({RUN_DIR + "/" + GAME}, dir.path());
    std::string window = findWindow(display, GAME, 60);
    ASSERT_FALSE(window.empty()) << game.output();
    ASSERT_TRUE(waitForPicture(display, window, 60)) << "the title splash never showed";

    // Title splash, then "start game", start level 1, difficulty easy; then
    // fly and fire among the grunts for a moment.
    for (const char* k : {"space", "Return", "Return", "Return"}) {
        tapKey(display, window, k);
        pause(0.3);
    }
    xdotool(display, "mousemove --window " + window + " 512 300 keydown Up mousedown 1 sleep 2 mouseup 1 keyup Up");
    EXPECT_TRUE(game.running()) << game.output();

    // ESC passes the game-over screen without its picture; with L held the
    // program ends as usual.
    xdotool(display, "keydown l keydown Escape sleep 0.5 keyup Escape keyup l");
    ASSERT_TRUE(game.waitFor(30)) << "the game did not end";
    EXPECT_TRUE(game.exited()) << "signal " << game.signal();
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap: ./Art/Grunt.bmp",
                                                       "Error Loading Bitmap: ./Art/Tank.bmp", "Error Loading Bitmap!",
                                                       "./Art/GameOver.bmp"}));
}

} // namespace
