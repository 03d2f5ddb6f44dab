#pragma once

// Every object of a running game, built in the game's own order on the run
// folder's data, and the Game record over them: the fixture of the tests that
// drive the game's own loops frame by frame.

#include <gtest/gtest.h>

#include "frame/Music.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"
#include "game/Startup.h"
#include "script/FrameScript.h"
#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/SoundCapture.h"
#include "tools/bench/Scenes.h"

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>

namespace gameloop {

inline void stopMusic()
{
    al_stop_duh(g_musicPlayer);
    unload_duh(g_music);
    g_musicPlayer = nullptr;
    g_music = nullptr;
    g_currentTrack = -1;
}

// The run folder is the working folder while the game's objects are built
// (they load their data by relative paths) and used.
struct InRunFolder {
    ScopedChdir inRun{DRAXELON_RUN_DIR};
};

class GameLoopTest : public testing::Test, private InRunFolder, protected GameObjects {
protected:
    static void SetUpTestSuite()
    {
        startTestDisplay();
        static bool soundStarted = false;
        if (!soundStarted) {
            soundStarted = true;
            // Music plays for real, into a file a test can listen to.
            SoundCapture::get();
            dumb_register_stdfiles();
        }
        loadGameFonts();
    }
    static void TearDownTestSuite()
    {
        unloadGameFonts();
    }

    GameLoopTest() { enemies.difficulty = 0; }

    void SetUp() override
    {
        ASSERT_NE(g_hudFont, nullptr) << "the run folder holds the generated data";
        ASSERT_NE(g_menuFont, nullptr);
        stopMusic();
        frame_script::reset();
    }
    void TearDown() override
    {
        frame_script::reset();
        setMickeySource(nullptr);
        frontEnd.musicPlayer = nullptr;
        stopMusic();
    }

    // A quiet arena: no enemies, survivors, particles or shots; the ship at
    // the middle, in the given state and with the given lives.
    void quietArena(int32_t shipState, int32_t lives)
    {
        enemies.clearAll();
        pickups.clearAll();
        worldParticles.clear();
        squad.clearAll();
        squad.addCraft(Vec2(), CRAFT_PLAYER_SHIP);
        game.ship()->state = shipState;
        game.ship()->lives = lives;
    }

    // A MiniCopter at (x, y) that dies of one ship shot and fires no volley
    // in the frames a test runs.
    Enemy* addMiniCopter(float x, float y)
    {
        enemies.spawn(ENEMY_MINICOPTER, Vec2().set(x, y), Vec2());
        Enemy* e = enemies.tail;
        e->health = 100.0f;
        e->score = 50;
        e->timer = 100.0f;
        return e;
    }
};

} // namespace gameloop
