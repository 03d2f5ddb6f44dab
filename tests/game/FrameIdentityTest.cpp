// Whole frames of the game's scenes, drawn the cheap way (opaque cells
// without blending, each text's glyphs and the floor's inner tiles in
// batches), are the frames the plain way draws (every cell blended, every
// glyph and every tile on its own), pixel for pixel, under the same seed.
#include <gtest/gtest.h>

#include "frame/GlTransform.h"
#include "frame/Music.h"
#include "frame/platform/Platform.h"
#include "game/Startup.h"
#include "script/FrameScript.h"
#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/FrameCapture.h"
#include "tools/bench/Scenes.h"

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

class FrameIdentity : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startTestDisplay();
        dumb_register_stdfiles();
        loadGameFonts();
    }
    static void TearDownTestSuite()
    {
        unloadGameFonts();
    }

    void SetUp() override
    {
        ASSERT_NE(g_hudFont, nullptr) << "the run folder holds the generated data";
        frame_script::reset();
    }
    void TearDown() override
    {
        frame_script::reset();
        al_stop_duh(g_musicPlayer);
        unload_duh(g_music);
        g_musicPlayer = nullptr;
        g_music = nullptr;
        g_currentTrack = -1;
    }

    ScopedChdir inRun{DRAXELON_RUN_DIR};
};

// Marks every cell as transparent, so that everything is blended, and has
// every glyph and every floor tile drawn on its own.
void blendEverything(GameObjects& g)
{
    GlTransform::setBatching(false);
    for (SpriteSheet* sheet : g.sheets())
        for (TextureSlot& slot : sheet->slots)
            slot.opaque = false;
}

int opaqueSlots(GameObjects& g)
{
    int n = 0;
    for (SpriteSheet* sheet : g.sheets())
        for (const TextureSlot& slot : sheet->slots)
            n += slot.opaque ? 1 : 0;
    return n;
}

// Plays a scene for some frames in a fresh game, drawing every frame
// (drawing moves animations and spawns exhaust puffs, so every run must draw
// the same frames); returns the last frame.
std::vector<unsigned char> lastFrameOf(const PlayScene& scene, int frames, bool plain)
{
    GameObjects g;
    startScene(g, scene);
    EXPECT_TRUE(plain || opaqueSlots(g) > 1) << "the floor and the title are opaque";
    for (int i = 0; i < frames; ++i) {
        keepSceneGoing(g, scene);
        // Crafts made during a frame bring sheets of their own.
        if (plain)
            blendEverything(g);
        g.game.stepFrame();
        clearBackBuffer(0, 0, 0);
        g.game.drawFrame();
    }
    mouse_b = 0;
    GlTransform::setBatching(true);
    EXPECT_GT(g.enemies.count, 0) << scene.name;
    EXPECT_GT(g.worldParticles.count, 0) << scene.name;
    return readWholeFrame();
}

TEST_F(FrameIdentity, PlayFramesAreThePlainFramesPixelForPixel)
{
    for (const PlayScene& scene : PLAY_SCENES) {
        std::vector<unsigned char> cheap = lastFrameOf(scene, 40, false);
        std::vector<unsigned char> plain = lastFrameOf(scene, 40, true);
        EXPECT_EQ(differentPixels(cheap, plain), 0) << scene.name;
    }
}

// The main menu's third frame, the cheap way and the plain way. The menu is
// left through "start game", the start level and the difficulty; each key
// the script presses is let go by a helper thread, as a player lets go.
TEST_F(FrameIdentity, MainMenuFrameIsThePlainFramePixelForPixel)
{
    std::vector<unsigned char> frames[2];
    for (int plain = 0; plain < 2; ++plain) {
        GameObjects g;
        frame_script::reset();
        if (plain)
            blendEverything(g);
        frame_script::onFlip([&](int n) {
            if (n == 3)
                frames[plain] = readWholeFrame();
            if (n >= 3 && !key[KEY_ENTER]) {
                key[KEY_ENTER] = 1;
                std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    key[KEY_ENTER] = 0;
                }).detach();
            }
        });
        EXPECT_EQ(g.frontEnd.mainMenu(), g.frontEnd.startLevel);
        frame_script::onFlip(nullptr);
        GlTransform::setBatching(true);
        while (key[KEY_ENTER])
            pauseWhileWaiting();
    }
    ASSERT_FALSE(frames[0].empty());
    EXPECT_EQ(differentPixels(frames[0], frames[1]), 0);
}

} // namespace
