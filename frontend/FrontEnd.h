#pragma once

#include "frame/SpriteSheet.h"

#include <cstdint>

struct AL_DUH_PLAYER;
struct FONT;
class PlayerSquad;
class SoundBank;

// The six upgrades the level-up screen can offer.
enum UpgradeType : int32_t {
    UPGRADE_EXTRA_LIFE = 0,
    UPGRADE_WEAPON_LEVEL = 1,
    UPGRADE_DRONE_LEVEL = 2,
    UPGRADE_SCORE_BONUS = 3,
    UPGRADE_MISSILE_DRONE = 4,
    UPGRADE_SHOT_DRONE = 5,
};

// The screens around a game (title splash, main menu, audio, start level,
// difficulty, level-up with its fade) and the player's settings, which live
// in memory for the whole run.
class FrontEnd {
public:
    SpriteSheet titleSheet;          // slot 0 menu background, slot 1 title splash
    SpriteSheet shipSheet;           // 32x32 cells: 1 level-up pointer, 5 cursor ship, 6 its shadow
    SpriteSheet blackSheet;          // slot 0 black: level-up backdrop and fade
    AL_DUH_PLAYER* musicPlayer = nullptr; // the music now playing; not owned
    int32_t musicVolume = 50;        // 0 to 100
    int32_t sfxVolume = 100;         // 0 to 100
    int32_t startLevel = 1;          // 1, 6, 11, ..., 46
    int32_t difficulty = 0;          // 0 easy, 1 normal, 2 hard; set before every game
    FONT* menuFont = nullptr;        // not owned
    SoundBank* sounds = nullptr;     // not owned

    explicit FrontEnd(SoundBank* sounds);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Shows the splash once and waits for SPACE or a mouse button.
    void showTitle();
    // Runs the main menu until a game is to start and returns its start level.
    // "exit game" ends the process with exit code 1, ESC with 0.
    int32_t mainMenu();
    // Sound-effect and music volumes; sets Allegro's digital volume.
    void audioSetup();
    // 1 when the start level is confirmed, -1 to go back.
    int32_t chooseStartLevel();
    // The chosen difficulty 0 to 2 (also stored), or -1 to go back.
    int32_t chooseDifficulty();

    // Offers three different upgrades, applies the one clicked to the squad
    // and fades to black.
    void levelUp(PlayerSquad* squad);
    // Prints one upgrade's text on row 0 to 2; an unknown type prints nothing.
    void printUpgradeRow(int32_t row, int32_t type, int colour);
    // 51 frames of a black quad of rising alpha over the unchanged picture.
    void fadeToBlack();

private:
    void drawMenuBackground();
    // The rotating ship and its shadow beside the row whose text lies at rowY.
    void drawMenuCursor(float rowY, float angle);
    // With the latch clear: DOWN then UP each move one row (wrapping), with a
    // sound, and set the latch; returns true. With the latch set it moves
    // nothing and returns false, and the caller decides when to clear it.
    bool moveMenuCursor(int32_t* selection, int32_t rows, bool* latch);
};
