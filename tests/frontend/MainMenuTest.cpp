// The main menu's own rules, driven frame by frame. Its two ways out end the
// process, so each script runs in a child process of its own (a death test)
// that reports, as it ends, the sounds played and the frames shown.
#include "FrontEndFixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Keys = std::vector<std::vector<int>>;

// What the child process says on its way out.
std::function<std::string()> s_describe;

void reportOnExit()
{
    if (s_describe)
        std::fprintf(stderr, "[menu %s]\n", s_describe().c_str());
}

class MainMenuTest : public FrontEndFixture {
protected:
    // Plays the script into the main menu; returns only if the menu does.
    void runMainMenu(const Keys& script)
    {
        // A menu that does not leave when it should would spin for ever in
        // a release wait: the alarm ends the child instead.
        alarm(30);
        s_describe = [this]() {
            std::string text = "sounds";
            for (int id : soundsPlayed())
                text += " " + std::to_string(id);
            return text + " flips " + std::to_string(frame_script::flips());
        };
        std::atexit(reportOnExit);
#if defined(__SANITIZE_ADDRESS__)
        // The menu leaves through exit(), after which Allegro unloads the
        // modules whose memory the leak check would need to name: look for
        // leaks now, which also ends the check at exit.
        __lsan_do_leak_check();
#endif
        bool overran;
        playKeyScript(script, &overran);
        front->mainMenu();
    }
};

TEST_F(MainMenuTest, LeavesByEscWithoutASoundAndByExitGameWithTheConfirmSound)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        Keys script;
        int exitCode;
        const char* report; // sound ids: 5 cursor, 7 confirm
    };
    const std::vector<Case> cases = {
        {"ESC at once", {{KEY_ESC}}, 0, "sounds flips 1"},
        {"ESC held with DOWN: the move sounds, ESC does not", {{KEY_DOWN, KEY_ESC}}, 0, "sounds 5 flips 1"},
        {"UP on the first row wraps to exit game", {{KEY_UP}, {}, {KEY_SPACE}}, 1, "sounds 5 7 flips 3"},
        {"DOWN on exit game wraps to start game",
         {{KEY_DOWN}, {}, {KEY_DOWN}, {}, {KEY_DOWN}, {}, {KEY_UP}, {}, {KEY_ENTER}}, 1,
         "sounds 5 5 5 5 7 flips 9"},
        {"a held DOWN moves one row", {{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {}, {KEY_DOWN}, {}, {KEY_ENTER}},
         1, "sounds 5 5 7 flips 8"},
        {"DOWN and UP in one frame move down and back up", {{KEY_DOWN, KEY_UP}, {}, {KEY_UP}, {}, {KEY_SPACE}}, 1,
         "sounds 5 5 5 7 flips 5"},
        {"the latch holds until both DOWN and UP are up", {{KEY_UP}, {KEY_UP, KEY_DOWN}, {KEY_DOWN}, {}, {KEY_SPACE}}, 1,
         "sounds 5 7 flips 5"},
        {"mouse buttons do nothing", {{RIGHT_BUTTON}, {LEFT_BUTTON}, {KEY_UP}, {}, {KEY_ENTER}}, 1,
         "sounds 5 7 flips 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(runMainMenu(c.script), testing::ExitedWithCode(c.exitCode),
                    std::string("\\[menu ") + c.report + "\\]");
    }
}

} // namespace
