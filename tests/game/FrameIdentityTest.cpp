// Whole frames of the game's scenes, drawn the cheap way (opaque cells
// without blending), are the frames the plain way draws (every cell
// blended), pixel for pixel, under the same seed.
#include <gtest/gtest.h>

#include "arena/Collisions.h"
#include "arena/Enemy.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PickupManager.h"
#include "arena/PlayerShip.h"
#include "arena/PlayerSquad.h"
#include "arena/WaveSpawner.h"
#include "arena/World.h"
#include "frame/Music.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "game/Startup.h"
#include "script/FrameScript.h"
#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/FrameCapture.h"

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

class FrameIdentity : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startTestDisplay();
        dumb_register_stdfiles();
        s_resources = load_datafile(DRAXELON_RUN_DIR "/resources/res.dat");
        if (s_resources) {
            g_hudFont = allegro_gl_convert_allegro_font_ex(static_cast<FONT*>(s_resources[0].dat),
                                                           AGL_FONT_TYPE_TEXTURED, 600.0f, GL_ALPHA8);
            g_menuFont = allegro_gl_convert_allegro_font_ex(static_cast<FONT*>(s_resources[1].dat),
                                                            AGL_FONT_TYPE_TEXTURED, 600.0f, GL_ALPHA8);
        }
    }
    static void TearDownTestSuite()
    {
        if (g_hudFont)
            allegro_gl_destroy_font(g_hudFont);
        if (g_menuFont)
            allegro_gl_destroy_font(g_menuFont);
        g_hudFont = nullptr;
        g_menuFont = nullptr;
        if (s_resources)
            unload_datafile(s_resources);
        s_resources = nullptr;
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

    static DATAFILE* s_resources;
    ScopedChdir inRun{DRAXELON_RUN_DIR};
};

// Every object of a running game, built in the game's own order.
struct GameObjects {
    SpriteSheet fadeSheet;
    SoundBank soundBank;
    FloatingTextList floatingTexts{g_hudFont};
    PlayerSquad squad{&soundBank};
    SpriteSheet background;
    ParticleSystem worldParticles;
    EnemyManager enemies{&worldParticles, &floatingTexts, &soundBank};
    Collisions collisions;
    PickupManager pickups{&worldParticles, &floatingTexts, &soundBank};
    World world;
    WaveSpawner spawner{&world};
    FrontEnd frontEnd{&soundBank};
    SpriteSheet gameOverSheet;
    Game game = {&fadeSheet,  &floatingTexts, &squad, &background, &worldParticles, &enemies,
                 &collisions, &pickups,       &world, &spawner,    &frontEnd,       &gameOverSheet};

    GameObjects()
    {
        fadeSheet.addImage("./Art/Black.bmp");
        background.loadCells64("./Art/Set1.bmp");
        world.particles = &worldParticles;
        world.squad = &squad;
        world.enemies = &enemies;
        world.pickups = &pickups;
        frontEnd.menuFont = g_menuFont;
        gameOverSheet.addImage("./Art/GameOver.bmp");
    }

    // Every sheet the scenes draw from.
    std::vector<SpriteSheet*> sheets()
    {
        std::vector<SpriteSheet*> all = {&background, &squad.sheet, &worldParticles.sheet, &pickups.sheet,
                                         &enemies.miniCopterSheet, &enemies.bulletSheet, &enemies.gruntSheet,
                                         &enemies.tankSheet, &enemies.mineSheet, &enemies.pinkySheet,
                                         &enemies.zombieSheet, &enemies.brainSheet, &enemies.turretSheet,
                                         &enemies.mineDropperSheet, &frontEnd.titleSheet, &frontEnd.shipSheet,
                                         &frontEnd.blackSheet};
        for (PlayerShip* craft = squad.head; craft; craft = craft->next)
            all.push_back(&craft->projectiles.sheet);
        return all;
    }

    // Marks every cell as transparent, so that everything is blended.
    void blendEverything()
    {
        for (SpriteSheet* sheet : sheets())
            for (TextureSlot& slot : sheet->slots)
                slot.opaque = false;
    }

    int opaqueSlots()
    {
        int n = 0;
        for (SpriteSheet* sheet : sheets())
            for (const TextureSlot& slot : sheet->slots)
                n += slot.opaque ? 1 : 0;
        return n;
    }
};

// What a scene does to a fresh game before its frames and before each frame.
struct Scene {
    const char* name;
    unsigned seed;
    int difficulty;
    int level;
    int frames;
    std::function<void(GameObjects&)> setUp;
    std::function<void(GameObjects&)> everyFrame;
};

// Plays a scene in a fresh game, the ship firing and never out of lives,
// drawing every frame (drawing moves animations and spawns exhaust puffs, so
// every run must draw the same frames); returns the last frame.
std::vector<unsigned char> lastFrameOf(const Scene& scene, bool plain)
{
    GameObjects g;
    std::srand(scene.seed);
    g.frontEnd.difficulty = scene.difficulty;
    g.game.start(scene.level);
    if (scene.setUp)
        scene.setUp(g);
    if (plain)
        g.blendEverything();
    EXPECT_TRUE(plain || g.opaqueSlots() > 1) << "the floor and the title are opaque";
    mouse_b = 1;
    for (int i = 0; i < scene.frames; ++i) {
        g.game.ship()->lives = 3;
        if (scene.everyFrame)
            scene.everyFrame(g);
        if (plain)
            g.blendEverything();
        g.game.stepFrame();
        clearBackBuffer(0, 0, 0);
        g.game.drawFrame();
    }
    mouse_b = 0;
    EXPECT_GT(g.enemies.count, 0) << scene.name;
    return readWholeFrame();
}

DATAFILE* FrameIdentity::s_resources = nullptr;

TEST_F(FrameIdentity, PlayFramesAreThePlainFramesPixelForPixel)
{
    const int kinds[3] = {CRAFT_ESCORT_DRONE, CRAFT_MISSILE_DRONE, CRAFT_SHOT_DRONE};
    const Scene scenes[] = {
        {"level 1", 1, DIFFICULTY_EASY, 1, 40, nullptr, nullptr},
        {"level 46 on hard", 46, DIFFICULTY_HARD, 46, 40, nullptr, nullptr},
        // Level 48 on hard, weapon level 4, six drones, 80 enemies and the
        // world's particles at their cap.
        {"dense", 48, DIFFICULTY_HARD, 48, 30,
         [&](GameObjects& g) {
             g.game.ship()->weaponLevel = 4;
             for (int i = 0; i < 6; ++i)
                 g.squad.addCraft(Vec2().set(-0.3f + 0.1f * static_cast<float>(i), -0.2f), kinds[i % 3]);
         },
         [](GameObjects& g) {
             while (g.enemies.count < 80)
                 g.enemies.spawn(std::rand() % 2 ? ENEMY_GRUNT : ENEMY_ZOMBIE,
                                 Vec2().set(static_cast<float>(std::rand() % 200) * 0.01f - 1.0f, 0.8f), Vec2());
             while (g.worldParticles.count <= ParticleSystem::SPAWN_LIMIT)
                 g.worldParticles.explode(10, static_cast<float>(std::rand() % 200) * 0.01f - 1.0f, 0.0f);
         }},
    };
    for (const Scene& scene : scenes) {
        std::vector<unsigned char> cheap = lastFrameOf(scene, false);
        std::vector<unsigned char> plain = lastFrameOf(scene, true);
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
            g.blendEverything();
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
        while (key[KEY_ENTER])
            pauseWhileWaiting();
    }
    ASSERT_FALSE(frames[0].empty());
    EXPECT_EQ(differentPixels(frames[0], frames[1]), 0);
}

} // namespace
