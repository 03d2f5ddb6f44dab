// What the game's own loops put on the screen around the arena: the level
// number over the scene (and not while a level fades in), and the game-over
// picture on its dark grey clear.

#include "GameLoopFixture.h"

#include "game/Scene.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using gameloop::GameLoopTest;

class HudPictureTest : public GameLoopTest {
};

int difference(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct Box {
    float left, top, right, bottom;
    bool contains(float x, float y) const { return x >= left && x <= right && y <= top && y >= bottom; }
};

// Text pixels: where printing changed the plain scene; of those, how many
// the picture under test lacks, and how many lie over a target box.
struct TextCompare {
    int textPixels = 0;
    int missing = 0;
    int insideTarget = 0;
};

// Compares `got` with the scene with text printed over it, at the text
// pixels inside the box.
TextCompare compareText(const BackBuffer& got, const BackBuffer& scene, const BackBuffer& printed, Box box,
                        Box target)
{
    TextCompare c;
    int x0, y0, x1, y1;
    worldToPixel(box.left, box.top, &x0, &y0);
    worldToPixel(box.right, box.bottom, &x1, &y1);
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            if (difference(printed.at(px, py), scene.at(px, py)) < 60)
                continue;
            ++c.textPixels;
            if (difference(got.at(px, py), printed.at(px, py)) > 30)
                ++c.missing;
            float wx = ((px + 0.5f) / 640.0f * 2.0f - 1.0f) / 0.8f;
            float wy = 1.0f - (py + 0.5f) / 480.0f * 2.0f;
            if (target.contains(wx, wy))
                ++c.insideTarget;
        }
    }
    return c;
}

const Box LOWER_RIGHT = {0.8f, -0.7f, 1.25f, -1.0f};
const int WHITE = 0xffffff;

TEST_F(HudPictureTest, LevelNumberIsPrintedAtTheLowerRightOverTheScene)
{
    quietArena(SHIP_NORMAL, 3);
    // A turret right under the text: the text must lie on top of it.
    enemies.spawn(ENEMY_TURRET, Vec2().set(1.1f, -0.93f), Vec2());
    const Box turret = {1.06f, -0.89f, 1.14f, -0.97f};
    for (int level : {7, 38}) {
        SCOPED_TRACE("level " + std::to_string(level));
        spawner.level = level;
        game.playFrame();
        BackBuffer frame;

        // The same scene again, then the text printed over it by hand.
        drawScene(&world, &background, &floatingTexts);
        BackBuffer scene;
        printOutlined(g_hudFont, 1.0f, -0.9f, makecol(255, 255, 255), "Level : %i", level);
        BackBuffer printed;

        TextCompare c = compareText(frame, scene, printed, LOWER_RIGHT, turret);
        EXPECT_GT(c.textPixels, 150);
        EXPECT_GT(c.insideTarget, 20) << "the turret lies under the text";
        EXPECT_LE(c.missing, c.textPixels / 50) << "of " << c.textPixels << " text pixels";
    }
}

TEST_F(HudPictureTest, NoLevelNumberWhileTheNextLevelFadesIn)
{
    // Level 1 is complete at once; level 2's Grunts draw the same picture
    // at every draw.
    quietArena(SHIP_NORMAL, 3);
    spawner.level = 1;
    const int lastFadeIn = 1 + 51 + 51;
    int compared = 0;
    frame_script::onFlip([&](int n) {
        if (n == lastFadeIn) {
            // The fade is all but gone: the picture is the scene alone.
            BackBuffer frame;
            drawScene(&world, &background, &floatingTexts);
            BackBuffer scene;
            printOutlined(g_hudFont, 1.0f, -0.9f, makecol(255, 255, 255), "Level : %i", spawner.level);
            BackBuffer printed;
            TextCompare c = compareText(frame, scene, printed, LOWER_RIGHT, LOWER_RIGHT);
            EXPECT_EQ(spawner.level, 2);
            EXPECT_GT(c.textPixels, 150);
            EXPECT_GT(c.missing, c.textPixels * 9 / 10) << "of " << c.textPixels << " text pixels";
            ++compared;
            key[KEY_ESC] = 1;
        }
        if (n > lastFadeIn + 5)
            throw std::runtime_error("the transition ran on");
    });
    game.playLevels();
    EXPECT_EQ(compared, 1);
    EXPECT_EQ(frame_script::flips(), lastFadeIn);
}

// A game-over picture whose quarters tell its way up: white top right, red
// top left, blue bottom left, green bottom right.
uint32_t gameOverPixel(int x, int y)
{
    if (y < 128)
        return x >= 128 ? WHITE : 0xff2020;
    return x >= 128 ? 0x20c020 : 0x2020ff;
}

TEST_F(HudPictureTest, GameOverPictureFillsAllButAGreyRimAndStandsUpright)
{
    TempDir dir;
    writeBmp24(dir.file("GameOver.bmp"), 256, 256, gameOverPixel);
    SpriteSheet picture;
    picture.addImage(dir.file("GameOver.bmp").c_str());
    game.gameOverSheet = &picture;

    // Whatever the last frame left is cleared away.
    clearBackBuffer(0, 0, 255);
    key[KEY_ESC] = 1;
    game.gameOverScreen();
    EXPECT_EQ(frame_script::flips(), 1);
    BackBuffer shown;

    const Rgb grey = {51, 51, 51};
    const struct {
        float x, y;
        Rgb colour;
    } points[] = {
        // The quarters, away from the middle lines.
        {0.6f, 0.5f, {255, 255, 255}},
        {-0.6f, 0.5f, {255, 32, 32}},
        {-0.6f, -0.5f, {32, 32, 255}},
        {0.6f, -0.5f, {32, 192, 32}},
        // Just inside the picture's edges, 2.44 by 1.9 about the middle.
        {1.21f, 0.5f, {255, 255, 255}},
        {-1.21f, 0.5f, {255, 32, 32}},
        {0.6f, 0.94f, {255, 255, 255}},
        {0.6f, -0.94f, {32, 192, 32}},
        // The rim outside them.
        {1.235f, 0.5f, grey},
        {-1.24f, 0.5f, grey},
        {0.6f, 0.97f, grey},
        {0.6f, -0.97f, grey},
        {-1.24f, -0.98f, grey},
    };
    for (const auto& p : points) {
        Rgb got = shown.atWorld(p.x, p.y);
        EXPECT_LE(difference(got, p.colour), 12)
            << "at " << p.x << ", " << p.y << ": (" << got.r << ", " << got.g << ", " << got.b << ")";
    }
}

} // namespace
