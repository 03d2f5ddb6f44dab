// Starts the game's libraries and runs one front-end screen, named on the
// command line, as the game would; prints what it returned and the settings.
// The front-end process tests drive it with real keys and mouse motion.
//   title    the title splash
//   menu     the main menu (music playing), then "start level ..."
//   levelup  the splash picture until the right mouse button, then the
//            level-up screen over it, then the squad
#include "arena/PlayerSquad.h"
#include "frame/Music.h"
#include "frame/SoundBank.h"
#include "frame/platform/Platform.h"
#include "frontend/FrontEnd.h"
#include "game/Startup.h"

#include <allegro.h>
#include <aldumb.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const char* screen = argc > 1 ? argv[1] : "menu";
    g_currentTrack = -1;
    initGame();
    SoundBank sounds;
    FrontEnd front(&sounds);
    front.menuFont = g_menuFont;
    // Everything is loaded: from here on the screen reads the keys.
    std::printf("ready\n");
    std::fflush(stdout);

    if (std::strcmp(screen, "title") == 0) {
        front.showTitle();
        std::printf("title done\n");
    } else if (std::strcmp(screen, "menu") == 0) {
        selectMusicForLevel(1, front.musicVolume * 0.01f);
        front.musicPlayer = g_musicPlayer;
        int level = front.mainMenu();
        std::printf("start level %d difficulty %d sfx %d music %d volume %.9g\n", level, front.difficulty,
                    front.sfxVolume, front.musicVolume, al_duh_get_volume(front.musicPlayer));
    } else if (std::strcmp(screen, "levelup") == 0) {
        PlayerSquad squad(&sounds);
        squad.addCraft(Vec2(), CRAFT_PLAYER_SHIP);
        // The last game picture, in both buffers.
        for (int i = 0; i < 2; ++i) {
            front.titleSheet.drawSprite(0.0f, 0.0f, 1, 1, 2.44f, 1.9f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
            flipFrame();
        }
        // The pointer's way into the window is not part of the test. The
        // level-up screen looks at the left button only, so the right one
        // may still be held when it starts.
        while (!(mouse_b & 2))
            pauseWhileWaiting();
        int dx, dy;
        readMouseMickeys(&dx, &dy);
        front.levelUp(&squad);
        std::printf("lives %d weapon %d score %d crafts %d tail %d\n", squad.head->lives, squad.head->weaponLevel,
                    squad.head->score, squad.count, squad.tail->kind);
    } else {
        std::printf("unknown screen %s\n", screen);
        return 3;
    }
    std::fflush(stdout);
    return 0;
}
