// The audio, start-level and difficulty screens, driven frame by frame.
#include "FrontEndFixture.h"

// The fixture's static members are defined in this one file for every test file that includes the
// header.
DATAFILE* FrontEndFixture::s_resources = nullptr;
FONT* FrontEndFixture::s_menuFont = nullptr;

namespace {

using Keys = std::vector<std::vector<int>>;

// A key pressed for one frame and then released for one.
void press(Keys* script, std::vector<int> keys)
{
    // The empty frame releases every key, so the next frame's key counts as a new press on screens
    // that act once per press.
    script->push_back(keys);
    script->push_back({});
}

class MenuTest : public FrontEndFixture {};

TEST_F(MenuTest, StartLevelStepsByFivePerPressBetweenOneAndFortySix)
{
    Keys script;
    // Four frames of one held RIGHT take the level from 1 to 6 in one step. The following empty
    // frame releases it.
    script.insert(script.end(), 4, {KEY_RIGHT}); // held: one step only
    script.push_back({});
    for (int i = 0; i < 9; ++i)
        press(&script, {KEY_RIGHT});
    press(&script, {KEY_SPACE});

    std::vector<int> seen; // the level after each press
    bool overran;
    playKeyScript(script, &overran, [&](int n) {
        // observe(n) sees the state after frame n - 1. n = 5 follows the held RIGHT, and each odd
        // n from 7 to 23 follows one of the nine presses, which reach 11, 16, … 46 and then stay
        // at 46.
        if (n == 5 || (n >= 7 && n % 2 == 1 && n <= 23))
            seen.push_back(front->startLevel);
    });
    EXPECT_EQ(front->chooseStartLevel(), 1);
    EXPECT_FALSE(overran);
    EXPECT_EQ(seen, (std::vector<int>{6, 11, 16, 21, 26, 31, 36, 41, 46, 46}));
    EXPECT_EQ(front->startLevel, 46);
    // Ten value sounds, one per press even when the level is already at 46, then SPACE's confirm
    // sound.
    std::vector<int> expected(10, 6);
    expected.push_back(7);
    EXPECT_EQ(soundsPlayed(), expected);
}

TEST_F(MenuTest, StartLevelLeftStopsAtOneAndTheCursorAlternatesBetweenTwoRows)
{
    front->startLevel = 6;
    Keys script;
    press(&script, {KEY_LEFT});  // 1
    press(&script, {KEY_LEFT});  // stays 1, still a value sound
    press(&script, {KEY_DOWN});  // "back"
    press(&script, {KEY_RIGHT}); // no value on "back"
    press(&script, {KEY_DOWN});  // wraps to "start level"
    press(&script, {KEY_UP});    // wraps to "back"
    // ENTER on "back" returns -1, but the level changed by LEFT stays stored.
    press(&script, {KEY_ENTER});
    bool overran;
    playKeyScript(script, &overran);
    EXPECT_EQ(front->chooseStartLevel(), -1);
    EXPECT_FALSE(overran);
    EXPECT_EQ(front->startLevel, 1);
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{6, 6, 5, 5, 5, 7}));
}

TEST_F(MenuTest, StartLevelLeavesOnEscOrAnyMouseButtonKeepingTheLevel)
{
    for (int leave : std::vector<int>{KEY_ESC, LEFT_BUTTON, RIGHT_BUTTON}) {
        frame_script::reset();
        front->startLevel = 1;
        Keys script;
        press(&script, {KEY_RIGHT});
        // The leaving key is held for the frame that ends the screen, without a release after it.
        script.push_back({leave});
        bool overran;
        playKeyScript(script, &overran);
        EXPECT_EQ(front->chooseStartLevel(), -1) << leave;
        EXPECT_FALSE(overran);
        EXPECT_EQ(front->startLevel, 6);
        // The press plays the value sound, and leaving plays the confirm sound.
        EXPECT_EQ(soundsPlayed(), (std::vector<int>{6, 7}));
    }
}

TEST_F(MenuTest, DifficultyIsTheHighlightedRowWhateverEndsTheScreen)
{
    struct Case {
        const char* name;
        Keys script;
        int result;
        int stored;
        std::vector<int> sounds;
    };
    // The cursor starts on the top row whatever the stored difficulty (1). Two DOWNs reach hard
    // (2), and four DOWNs wrap past "Back" to easy. On "Back" the result is -1 and the stored 1
    // stays.
    const std::vector<Case> cases = {
        {"hard by ESC", {{KEY_DOWN}, {}, {KEY_DOWN}, {}, {KEY_ESC}}, 2, 2, {5, 5, 7}},
        {"held DOWN moves once", {{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {}, {KEY_SPACE}}, 1, 1, {5, 7}},
        {"DOWN and UP in one frame", {{KEY_DOWN, KEY_UP}, {}, {KEY_ENTER}}, 0, 0, {5, 5, 7}},
        {"UP wraps to Back, a click leaves", {{KEY_UP}, {}, {LEFT_BUTTON}}, -1, 1, {5, 7}},
        {"Back after four DOWNs wraps to easy", {{KEY_DOWN}, {}, {KEY_DOWN}, {}, {KEY_DOWN}, {}, {KEY_DOWN}, {},
                                                 {RIGHT_BUTTON}}, 0, 0, {5, 5, 5, 5, 7}},
    };
    for (const Case& c : cases) {
        frame_script::reset();
        front->difficulty = 1;
        bool overran;
        playKeyScript(c.script, &overran);
        EXPECT_EQ(front->chooseDifficulty(), c.result) << c.name;
        EXPECT_FALSE(overran) << c.name;
        EXPECT_EQ(front->difficulty, c.stored) << c.name;
        EXPECT_EQ(soundsPlayed(), c.sounds) << c.name;
        // The screen ends in the frame of the script's last key, so the flips equal the script's
        // length.
        EXPECT_EQ(frame_script::flips(), static_cast<int>(c.script.size())) << c.name;
    }
}

TEST_F(MenuTest, AudioVolumesChangeEveryFrameWithinTheirLimitsAndSetTheDigitalVolume)
{
    Keys script;
    script.insert(script.end(), 50, {KEY_LEFT});   // SFX 100 -> 50
    script.insert(script.end(), 60, {KEY_RIGHT});  // 50 -> 100, then stays
    script.insert(script.end(), 100, {KEY_LEFT});  // 100 -> 0
    script.insert(script.end(), 2, {KEY_LEFT});    // stays 0
    press(&script, {KEY_DOWN});                    // "Music"
    script.insert(script.end(), 55, {KEY_RIGHT});  // 50 -> 100
    script.insert(script.end(), 3, {KEY_DOWN});    // "Back", held: moves once
    script.push_back({KEY_SPACE});

    struct Seen {
        int frame, sfx, music, digital;
    };
    std::vector<Seen> seen;
    // Each look reads the state left by the frame before it. At 51, fifty LEFTs have taken SFX
    // from 100 to 50, and the digital volume is 50 * 255 / 100 = 127. At 111 it is capped at 100
    // (255). From 211 on it is 0.
    const std::vector<int> looks = {51, 111, 211, 215, 271, 273};
    bool overran;
    playKeyScript(script, &overran, [&](int n) {
        for (int look : looks)
            if (n == look) {
                int digital = -1, midi = -1;
                get_volume(&digital, &midi);
                seen.push_back({n, front->sfxVolume, front->musicVolume, digital});
            }
    });
    front->audioSetup();
    EXPECT_FALSE(overran);
    ASSERT_EQ(seen.size(), looks.size());
    // The music volume changes while the digital volume stays 0, so only the SFX setting drives
    // it.
    const Seen expected[] = {{51, 50, 50, 127}, {111, 100, 50, 255}, {211, 0, 50, 0},
                             {215, 0, 50, 0},   {271, 0, 100, 0},    {273, 0, 100, 0}};
    for (size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(seen[i].sfx, expected[i].sfx) << "frame " << seen[i].frame;
        EXPECT_EQ(seen[i].music, expected[i].music) << "frame " << seen[i].frame;
        EXPECT_EQ(seen[i].digital, expected[i].digital) << "frame " << seen[i].frame;
    }
    // Every frame with a value key held plays the value sound, limits or not.
    std::vector<int> sounds = soundsPlayed();
    // 50 + 60 + 100 + 2 + 55 = 267 held-key frames, each playing a value sound. The two cursor
    // sounds come from the Music press and the held DOWN.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 6), 50 + 60 + 100 + 2 + 55);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 5), 2);
    EXPECT_EQ(sounds.back(), 7);
    EXPECT_EQ(frame_script::flips(), static_cast<int>(script.size()));
    // Puts the digital volume back to full for the tests that follow; -1 leaves the MIDI volume as
    // it is.
    set_volume(255, -1);
}

TEST_F(MenuTest, AudioLeavesOnEscOrAMouseButtonOnAnyRow)
{
    for (int leave : std::vector<int>{KEY_ESC, RIGHT_BUTTON}) {
        frame_script::reset();
        bool overran;
        playKeyScript({{KEY_RIGHT}, {leave}}, &overran);
        // Set after the script is installed but before the screen runs. SFX begins at 100, so
        // RIGHT leaves it there but still plays the value sound.
        front->musicVolume = 50;
        front->audioSetup();
        EXPECT_FALSE(overran);
        EXPECT_EQ(front->sfxVolume, 100);
        EXPECT_EQ(soundsPlayed(), (std::vector<int>{6, 7}));
        EXPECT_EQ(frame_script::flips(), 2);
    }
    // SPACE on "SFX" does not leave.
    frame_script::reset();
    bool overran;
    // SPACE on the top row stays on the screen. UP wraps to "Back", where SPACE in frame 5 leaves.
    playKeyScript({{KEY_SPACE}, {}, {KEY_UP}, {}, {KEY_SPACE}}, &overran);
    front->audioSetup();
    EXPECT_FALSE(overran);
    EXPECT_EQ(frame_script::flips(), 5);
    set_volume(255, -1);
}

} // namespace
