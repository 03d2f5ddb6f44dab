#pragma once

#include <gtest/gtest.h>

#include "frame/GlyphTable.h"
#include "script/FrameScript.h"
#include "frame/SoundBank.h"
#include "frame/platform/Platform.h"
#include "frontend/FrontEnd.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>
#include <alleggl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A FrontEnd built from the run folder's data with the game's menu font, on
// the test display, and a frame script that starts clear.
class FrontEndFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startTestDisplay();
        ScopedChdir inRun(DRAXELON_RUN_DIR);
        s_resources = load_datafile("./resources/res.dat");
        if (s_resources)
            s_menuFont = makeTextFont(static_cast<FONT*>(s_resources[1].dat), 600.0f);
    }
    static void TearDownTestSuite()
    {
        if (s_menuFont)
            destroyTextFont(s_menuFont);
        if (s_resources)
            unload_datafile(s_resources);
        s_menuFont = nullptr;
        s_resources = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_menuFont, nullptr) << "the run folder holds the generated data";
        inRun = std::make_unique<ScopedChdir>(DRAXELON_RUN_DIR);
        sounds = std::make_unique<SoundBank>();
        front = std::make_unique<FrontEnd>(sounds.get());
        front->menuFont = s_menuFont;
        frame_script::reset();
    }
    void TearDown() override
    {
        frame_script::reset();
        setMickeySource(nullptr);
    }

    // Names the samples played since the reset by their menu meaning:
    // 5 cursor, 6 value, 7 confirm; anything else 0.
    std::vector<int> soundsPlayed() const
    {
        std::vector<int> ids;
        for (const SAMPLE* s : frame_script::played())
            ids.push_back(s == sounds->missile ? 5 : s == sounds->plyshoot ? 6 : s == sounds->pickup ? 7 : 0);
        return ids;
    }

    static DATAFILE* s_resources;
    static FONT* s_menuFont;
    std::unique_ptr<ScopedChdir> inRun;
    std::unique_ptr<SoundBank> sounds;
    std::unique_ptr<FrontEnd> front;
};

// Pseudo keys for a script: the left and the right mouse button.
const int LEFT_BUTTON = -1;
const int RIGHT_BUTTON = -2;

// Holds, in frame n of the script, exactly the keys frames[n - 1] names
// (everything else up) for that frame's reads. observe(n) runs first and
// sees the state left by frame n - 1. A screen still running after the
// script gets ESC and the left button, and overran is set.
inline void playKeyScript(const std::vector<std::vector<int>>& frames, bool* overran,
                          std::function<void(int n)> observe = nullptr)
{
    *overran = false;
    frame_script::onFlip([frames, overran, observe](int n) {
        if (observe)
            observe(n);
        for (int k = 0; k < KEY_MAX; ++k)
            key[k] = 0;
        mouse_b = 0;
        if (n > static_cast<int>(frames.size())) {
            *overran = true;
            key[KEY_ESC] = 1;
            mouse_b = 1;
            return;
        }
        for (int k : frames[n - 1]) {
            if (k == LEFT_BUTTON)
                mouse_b |= 1;
            else if (k == RIGHT_BUTTON)
                mouse_b |= 2;
            else
                key[k] = 1;
        }
    });
}
