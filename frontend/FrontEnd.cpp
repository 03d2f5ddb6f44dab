/*
 * Runs the game's menus and its level-up screen, each as its own loop that redraws everything,
 * flips through flipFrame and reads Allegro's key and mouse_b state directly. A waitForRelease on
 * entry keeps a key held from the last screen from acting at once. mainMenu drives the others:
 * start game runs chooseStartLevel, then chooseDifficulty, and returns startLevel only when both
 * are confirmed; otherwise it goes back to its own loop. The start level, difficulty and volumes
 * are kept outside the loops, so each visit shows the values last chosen.
 */
#include "frontend/FrontEnd.h"

#include "arena/PlayerSquad.h"
#include "frame/SoundBank.h"
#include "frame/Text.h"
#include "frame/Vec2.h"
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <aldumb.h>

#include <cstdlib>

namespace {

// What the menus play: a cursor step, a value change, a confirm or leave.
const int SOUND_CURSOR = SOUND_MISSILE;
const int SOUND_VALUE = SOUND_PLYSHOOT;
const int SOUND_CONFIRM = SOUND_PICKUP;

// From 1, nine steps of 5 land exactly on 46; the clamps in chooseStartLevel catch any value off
// that grid.
const int MAX_START_LEVEL = 46;
const int START_LEVEL_STEP = 5;

// Heights of the menu texts (x is -0.9 unless given).
const float MAIN_START_Y = -0.05f;
const float MAIN_AUDIO_Y = -0.25f;
const float MAIN_EXIT_Y = -0.55f;
const float AUDIO_TITLE_Y = -0.05f;
const float AUDIO_SFX_Y = -0.25f;
const float AUDIO_MUSIC_Y = -0.35f;
const float AUDIO_BACK_Y = -0.55f;
const float LEVEL_TITLE_Y = -0.05f;
const float LEVEL_BACK_Y = -0.25f;
const float DIFF_TITLE_Y = -0.05f;
const float DIFF_EASY_Y = -0.25f;
const float DIFF_NORMAL_Y = -0.35f;
const float DIFF_HARD_Y = -0.45f;
const float DIFF_BACK_Y = -0.65f;

const float TEXT_X = -0.9f;

// Spins until every confirming key and the left button are up, so that a key
// still held from the screen before does not act at once on the next one.
void waitForRelease()
{
    // Bit 0 of mouse_b is the left button; the other buttons do not hold this wait.
    while (key[KEY_SPACE] || key[KEY_ENTER] || key[KEY_ESC] || (mouse_b & 1))
        pauseWhileWaiting();
}

bool confirmDown() { return key[KEY_SPACE] || key[KEY_ENTER]; }

// A type with no case gives nullptr, and printUpgradeRow then draws nothing for it.
const char* upgradeText(int32_t type)
{
    switch (type) {
    case UPGRADE_EXTRA_LIFE:
        return "extra Life";
    case UPGRADE_WEAPON_LEVEL:
        return "+1 level to weapon";
    case UPGRADE_DRONE_LEVEL:
        return "+1 level to drones";
    case UPGRADE_SCORE_BONUS:
        return "+200,000 to score";
    case UPGRADE_MISSILE_DRONE:
        return "+1 missile drone";
    case UPGRADE_SHOT_DRONE:
        return "+1 shot drone";
    default:
        return nullptr;
    }
}

// The state every menu screen keeps while it runs.
struct MenuCursor {
    // Row index, from 0 at the top; moveMenuCursor wraps it within the row count.
    int32_t selection = 0;
    // Grows by 5 each frame and turns the cursor's ship sprites.
    float angle = 0.0f;
    // Set when a key moves the cursor, and while it is set moveMenuCursor does nothing. The
    // screens clear it only once the arrow keys are up, so a held key moves one row.
    bool latch = false;
};

} // namespace

FrontEnd::FrontEnd(SoundBank* sounds)
{
    titleSheet.addImage("./Art/Title.bmp");
    titleSheet.addImage("./Art/Splash640.bmp");
    shipSheet.loadCells32("./Art/Player Mk3.bmp");
    blackSheet.addImage("./Art/Black.bmp");
    // Only the pointer is kept: the default destructor leaves the sound bank to its owner.
    this->sounds = sounds;
}

// The members go in reverse order: black, ship, then title sheet.
FrontEnd::~FrontEnd() = default;

void FrontEnd::showTitle()
{
    titleSheet.drawSprite(0.0f, 0.0f, 1, 1, 2.44f, 1.9f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    // Drawn and flipped once: the wait below shows the same frame until SPACE or any mouse button,
    // and leaves the key held for mainMenu's own waitForRelease.
    flipFrame();
    while (!key[KEY_SPACE] && !mouse_b)
        pauseWhileWaiting();
}

void FrontEnd::drawMenuBackground()
{
    titleSheet.drawSprite(0.0f, 0.0f, 0, 1, 2.44f, 1.9f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
}

void FrontEnd::drawMenuCursor(float rowY, float angle)
{
    // Two copies of the ship: the first, 0.01 further right and 0.01 lower and with 0.2 as its
    // last colour value, sits under the second.
    shipSheet.drawSprite(-0.99f, rowY - 0.06f, 6, 1, 0.1f, 0.1f, angle, 0, 1.0f, 1.0f, 1.0f, 0.2f, 0);
    shipSheet.drawSprite(-1.0f, rowY - 0.05f, 5, 1, 0.1f, 0.1f, angle, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
}

// Returns false only while latched; otherwise true, whether or not an arrow key is down. Moving
// wraps: with 3 rows, DOWN on row 2 gives 0 and UP on row 0 gives 2. DOWN and UP held together
// cancel out, but they still latch and play two sounds.
bool FrontEnd::moveMenuCursor(int32_t* selection, int32_t rows, bool* latch)
{
    if (*latch)
        return false;
    if (key[KEY_DOWN]) {
        *selection = *selection + 1 >= rows ? 0 : *selection + 1;
        sounds->play(SOUND_CURSOR);
        *latch = true;
    }
    if (key[KEY_UP]) {
        *selection = *selection - 1 < 0 ? rows - 1 : *selection - 1;
        sounds->play(SOUND_CURSOR);
        *latch = true;
    }
    return true;
}

int32_t FrontEnd::mainMenu()
{
    // Silence the music of the last game at once: no frame between the steps.
    float a = 0.0f;
    float s;
    do {
        // About a hundred passes with no frame between, each lowering the volume by 0.01 and
        // polling so the player takes it up.
        al_duh_set_volume(musicPlayer, 1.0f - a);
        al_poll_duh(musicPlayer);
        s = a + 0.01f;
        a = s;
    } while (s < 1.0f);

    waitForRelease();
    MenuCursor cursor;
    const float rowY[3] = {MAIN_START_Y, MAIN_AUDIO_Y, MAIN_EXIT_Y};
    const int black = makecol(0, 0, 0);
    for (;;) {
        // ESC ends the program from any frame through exit(0), so the exit handlers run; the exit
        // game row ends it with 1 instead.
        if (key[KEY_ESC])
            exit(0);
        al_poll_duh(musicPlayer);
        cursor.angle += 5.0f;
        drawMenuBackground();
        printPlain(menuFont, TEXT_X, MAIN_START_Y, black, "start game");
        printPlain(menuFont, TEXT_X, MAIN_AUDIO_Y, black, "audio");
        printPlain(menuFont, TEXT_X, MAIN_EXIT_Y, black, "exit game");
        drawMenuCursor(rowY[cursor.selection], cursor.angle);
        flipFrame();
        // The latch clears only in a frame where it blocked the move and neither arrow is down.
        if (!moveMenuCursor(&cursor.selection, 3, &cursor.latch) && !key[KEY_DOWN] && !key[KEY_UP])
            cursor.latch = false;

        if (!confirmDown())
            continue;
        sounds->play(SOUND_CONFIRM);
        if (cursor.selection == 0) {
            // If either screen backs out with -1, the menu resumes after waitForRelease, and the
            // level chosen stays for the next time.
            if (chooseStartLevel() == 1 && chooseDifficulty() != -1)
                return startLevel;
        } else if (cursor.selection == 1) {
            audioSetup();
        } else {
            exit(1);
        }
        waitForRelease();
    }
}

void FrontEnd::audioSetup()
{
    waitForRelease();
    MenuCursor cursor;
    const float rowY[3] = {AUDIO_SFX_Y, AUDIO_MUSIC_Y, AUDIO_BACK_Y};
    const int black = makecol(0, 0, 0);
    // Leaves on ESC, on any mouse button, or on SPACE or ENTER over the Back row; confirming on
    // another row does nothing.
    while (!key[KEY_ESC] && !mouse_b && !(cursor.selection == 2 && confirmDown())) {
        cursor.angle += 5.0f;
        drawMenuBackground();
        printPlain(menuFont, TEXT_X, AUDIO_TITLE_Y, black, "audio setup");
        printPlain(menuFont, TEXT_X, AUDIO_SFX_Y, black, "SFX");
        printPlain(menuFont, TEXT_X, AUDIO_MUSIC_Y, black, "Music");
        printPlain(menuFont, -0.5f, AUDIO_SFX_Y, black, "%i", sfxVolume);
        printPlain(menuFont, -0.5f, AUDIO_MUSIC_Y, black, "%i", musicVolume);
        printPlain(menuFont, TEXT_X, AUDIO_BACK_Y, black, "Back");
        drawMenuCursor(rowY[cursor.selection], cursor.angle);
        flipFrame();

        // A held key changes the value in every frame.
        int32_t* volume = cursor.selection == 0 ? &sfxVolume : cursor.selection == 1 ? &musicVolume : nullptr;
        if (volume) {
            if (key[KEY_RIGHT]) {
                *volume = *volume + 1 > 100 ? 100 : *volume + 1;
                sounds->play(SOUND_VALUE);
            }
            if (key[KEY_LEFT]) {
                *volume = *volume - 1 < 0 ? 0 : *volume - 1;
                sounds->play(SOUND_VALUE);
            }
        }
        // Scales 0..100 to Allegro's 0..255 in integer steps, so 50 gives 127; the -1 leaves the
        // MIDI volume as it is. Only the effects volume is applied here.
        set_volume(sfxVolume * 255 / 100, -1);

        if (!moveMenuCursor(&cursor.selection, 3, &cursor.latch) && !key[KEY_DOWN] && !key[KEY_UP])
            cursor.latch = false;
    }
    sounds->play(SOUND_CONFIRM);
}

int32_t FrontEnd::chooseStartLevel()
{
    waitForRelease();
    MenuCursor cursor;
    const float rowY[2] = {LEVEL_TITLE_Y, LEVEL_BACK_Y};
    const int black = makecol(0, 0, 0);
    for (;;) {
        // Any mouse button backs out, as ESC does.
        if (key[KEY_ESC] || mouse_b) {
            sounds->play(SOUND_CONFIRM);
            return -1;
        }
        cursor.angle += 5.0f;
        drawMenuBackground();
        printPlain(menuFont, TEXT_X, LEVEL_TITLE_Y, black, "start level");
        printPlain(menuFont, 0.0f, LEVEL_TITLE_Y, black, "%i", startLevel);
        printPlain(menuFont, TEXT_X, LEVEL_BACK_Y, black, "back");
        drawMenuCursor(rowY[cursor.selection], cursor.angle);
        flipFrame();

        // One step per press: the value keys share the cursor's latch.
        if (moveMenuCursor(&cursor.selection, 2, &cursor.latch)) {
            if (cursor.selection == 0) {
                if (key[KEY_RIGHT]) {
                    startLevel = startLevel + START_LEVEL_STEP > MAX_START_LEVEL ? MAX_START_LEVEL
                                                                                : startLevel + START_LEVEL_STEP;
                    sounds->play(SOUND_VALUE);
                    cursor.latch = true;
                }
                if (key[KEY_LEFT]) {
                    startLevel = startLevel - START_LEVEL_STEP < 1 ? 1 : startLevel - START_LEVEL_STEP;
                    sounds->play(SOUND_VALUE);
                    cursor.latch = true;
                }
            }
        } else if (!key[KEY_DOWN] && !key[KEY_UP] && !key[KEY_RIGHT] && !key[KEY_LEFT]) {
            cursor.latch = false;
        }

        if (confirmDown()) {
            sounds->play(SOUND_CONFIRM);
            // Confirming on back returns -1, the same as ESC.
            return cursor.selection == 0 ? 1 : -1;
        }
    }
}

int32_t FrontEnd::chooseDifficulty()
{
    waitForRelease();
    MenuCursor cursor;
    const float rowY[4] = {DIFF_EASY_Y, DIFF_NORMAL_Y, DIFF_HARD_Y, DIFF_BACK_Y};
    const int black = makecol(0, 0, 0);
    while (!confirmDown() && !key[KEY_ESC] && !mouse_b) {
        cursor.angle += 5.0f;
        drawMenuBackground();
        printPlain(menuFont, TEXT_X, DIFF_TITLE_Y, black, "difficulty");
        printPlain(menuFont, TEXT_X, DIFF_EASY_Y, black, "easy");
        printPlain(menuFont, TEXT_X, DIFF_NORMAL_Y, black, "normal");
        printPlain(menuFont, TEXT_X, DIFF_HARD_Y, black, "hard");
        printPlain(menuFont, TEXT_X, DIFF_BACK_Y, black, "Back");
        drawMenuCursor(rowY[cursor.selection], cursor.angle);
        flipFrame();
        if (!moveMenuCursor(&cursor.selection, 4, &cursor.latch) && !key[KEY_DOWN] && !key[KEY_UP])
            cursor.latch = false;
    }
    // ESC and a mouse button choose the highlighted row like SPACE does.
    sounds->play(SOUND_CONFIRM);
    if (cursor.selection == 3)
        return -1;
    // Rows 0 to 2 are stored as the difficulty and returned; only the Back row gives -1.
    difficulty = cursor.selection;
    return difficulty;
}

void FrontEnd::levelUp(PlayerSquad* squad)
{
    Vec2 pointer; // (0, 0), the middle of the screen
    // The button may still be held from firing: it must not pick a row.
    while (mouse_b & 1)
        pauseWhileWaiting();

    // Three different offers from 0 to 5: each later draw is repeated until it matches none before
    // it.
    int32_t offers[3];
    offers[0] = rand() % 6;
    do {
        offers[1] = rand() % 6;
    } while (offers[1] == offers[0]);
    do {
        offers[2] = rand() % 6;
    } while (offers[2] == offers[0] || offers[2] == offers[1]);

    const int white = makecol(255, 255, 255);
    const int grey = makecol(150, 150, 150);
    int32_t choice;
    for (;;) {
        al_poll_duh(musicPlayer);
        // Not cleared: each frame darkens the middle by half again.
        blackSheet.drawSprite(0.0f, 0.0f, 0, 1, 2.0f, 1.0f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 0.5f, 0);
        printOutlined(menuFont, -0.9f, 0.45f, white, "Level Up! Choose an upgrade:");

        // The band 0.1 high just below each row's text, by y alone.
        int32_t hover = 0;
        // The pointer starts at (0, 0), in no band, so nothing is lit until it moves; its clamp to
        // -0.4..0.4 keeps every band reachable.
        if (pointer.y > 0.05f && pointer.y < 0.15f)
            hover = 1;
        else if (pointer.y > -0.15f && pointer.y < -0.05f)
            hover = 2;
        else if (pointer.y > -0.35f && pointer.y < -0.25f)
            hover = 3;

        for (int32_t row = 0; row < 3; ++row)
            printUpgradeRow(row, offers[row], hover == row + 1 ? white : grey);
        shipSheet.drawSprite(pointer.x, pointer.y, 1, 1, 0.1f, 0.1f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
        flipFrame();

        int dx = 0;
        int dy = 0;
        readMouseMickeys(&dx, &dy);
        // 100 mickeys move the pointer by 0.1; y is subtracted because mickeys count downward
        // while this y grows upward.
        pointer.x += dx * 0.001f;
        pointer.y -= dy * 0.001f;
        pointer.x = pointer.x < -0.9f ? -0.9f : pointer.x > 0.9f ? 0.9f : pointer.x;
        pointer.y = pointer.y < -0.4f ? -0.4f : pointer.y > 0.4f ? 0.4f : pointer.y;

        // The row highlighted in the frame just shown is the one taken.
        if (hover != 0 && (mouse_b & 1)) {
            choice = offers[hover - 1];
            break;
        }
    }

    // Lives, weapon level and score need a head ship and are lost without one; the drone upgrades
    // go through the squad.
    PlayerShip* ship = squad->head;
    switch (choice) {
    case UPGRADE_EXTRA_LIFE:
        if (ship)
            ship->lives += 1;
        break;
    case UPGRADE_WEAPON_LEVEL:
        if (ship)
            ship->weaponLevel += 1;
        break;
    case UPGRADE_DRONE_LEVEL:
        squad->levelUpDrones();
        break;
    case UPGRADE_SCORE_BONUS:
        if (ship)
            ship->score += 200000;
        break;
    case UPGRADE_MISSILE_DRONE:
        // The new craft is added at (0, 0).
        squad->addCraft(Vec2(), CRAFT_MISSILE_DRONE);
        break;
    case UPGRADE_SHOT_DRONE:
        squad->addCraft(Vec2(), CRAFT_SHOT_DRONE);
        break;
    }
    fadeToBlack();
}

void FrontEnd::printUpgradeRow(int32_t row, int32_t type, int colour)
{
    const char* text = upgradeText(type);
    if (text)
        printOutlined(menuFont, -0.7f, 0.15f - 0.2f * row, colour, "%s", text);
}

void FrontEnd::fadeToBlack()
{
    // 51 frames: the float sum passes 0.5 only after a = 0.4999998.
    for (float a = 0.0f; a < 0.5f; a += 0.01f) {
        // Each frame lays black over the last one, without clearing, with all four colour values
        // at the rising a, and polls the music so it keeps playing.
        blackSheet.drawSprite(0.0f, 0.0f, 0, 1, 3.0f, 3.0f, 0.0f, 0, a, a, a, a, 0);
        flipFrame();
        al_poll_duh(musicPlayer);
    }
}
