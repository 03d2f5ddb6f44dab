// The game started on a data folder with damaged pictures: it reports each
// as a missing picture and plays on without it; sheets saved in other
// encodings load without a word.
#include "support/BmpEncoder.h"
#include "support/Fixtures.h"
#include "support/Process.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const std::string RUN_DIR = DRAXELON_RUN_DIR;
const std::string GAME = "draxelon-1024x768-window";

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A picture of the window, 8 bits a channel, rows from the top.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// Takes the window's picture through ImageMagick; an empty one on failure.
Picture takePicture(const std::string& display, const std::string& window, const TempDir& dir)
{
    Picture p;
    const std::string png = dir.file("window.png"), ppm = dir.file("window.ppm");
    int status = -1;
    if (!screenshot(display, window, png))
        return p;
    runCommand("convert '" + png + "' -depth 8 '" + ppm + "'", &status);
    std::vector<uint8_t> bytes = readFileBytes(ppm);
    const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 40));
    int w = 0, h = 0, top = 0, used = 0;
    if (status != 0 || std::sscanf(head.c_str(), "P6 %d %d %d%n", &w, &h, &top, &used) != 3 || top != 255)
        return p;
    // One whitespace byte ends the header.
    const size_t start = static_cast<size_t>(used) + 1;
    if (bytes.size() != start + static_cast<size_t>(w) * h * 3)
        return p;
    p.w = w;
    p.h = h;
    p.rgb.assign(bytes.begin() + start, bytes.end());
    return p;
}

// Whether the picture is the game-over screen with its picture missing: the
// window cleared to the game's dark grey, (51, 51, 51), shows all round the
// picture's place (2.44 by 1.9 in the middle of the 2.5 by 2 field), which
// holds one flat colour. Says what differs when it is not.
bool showsGameOverScreen(const Picture& p, std::string* why)
{
    if (p.w == 0) {
        *why = "no picture of the window";
        return false;
    }
    // The rim is 0.012 of the width and 0.025 of the height on each side;
    // the pixels along the picture's edges are left out.
    const int rimX = static_cast<int>(0.012 * p.w) - 1, rimY = static_cast<int>(0.025 * p.h) - 1;
    const uint8_t* inside = p.at(p.w / 2, p.h / 2);
    int offRim = 0, offInside = 0;
    std::string firstOff;
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* c = p.at(x, y);
            bool rim = x < rimX || x >= p.w - rimX || y < rimY || y >= p.h - rimY;
            bool middle = x > rimX + 2 && x < p.w - rimX - 3 && y > rimY + 2 && y < p.h - rimY - 3;
            const uint8_t grey[3] = {51, 51, 51};
            const uint8_t* want = rim ? grey : inside;
            if (!rim && !middle)
                continue;
            if (std::abs(c[0] - want[0]) > 1 || std::abs(c[1] - want[1]) > 1 || std::abs(c[2] - want[2]) > 1) {
                ++(rim ? offRim : offInside);
                if (firstOff.empty())
                    firstOff = "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
                               std::to_string(c[2]) + ") at " + std::to_string(x) + ", " + std::to_string(y);
            }
        }
    }
    *why = std::to_string(offRim) + " rim pixels are not the dark grey clear, " + std::to_string(offInside) +
           " pixels inside differ from the middle; first " + firstOff;
    return offRim == 0 && offInside == 0;
}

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

    // ESC ends play and passes the game-over screen, which shows without its
    // picture; while ESC stays down the main menu waits for its release and
    // that screen stays in view. Only play leads to it, and it alone clears
    // the window.
    xdotool(display, "mousemove --window " + window + " 100 100 keydown Escape");
    TempDir shots;
    std::string why;
    bool shown = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(shown = showsGameOverScreen(takePicture(display, window, shots), &why)) &&
           std::chrono::steady_clock::now() < until && game.running())
        pause(0.2);
    xdotool(display, "keyup Escape");
    EXPECT_TRUE(shown) << "the game-over screen never showed: " << why;

    // ESC in the main menu ends the program.
    ASSERT_TRUE(holdUntilEnded(display, window, "Escape", game, 30)) << "the game did not end";
    EXPECT_TRUE(game.exited()) << "signal " << game.signal();
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{"Error Loading Bitmap: ./Art/Grunt.bmp",
                                                       "Error Loading Bitmap: ./Art/Tank.bmp", "Error Loading Bitmap!",
                                                       "./Art/GameOver.bmp"}));
}

} // namespace
