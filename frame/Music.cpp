#include "frame/Music.h"

#include "frame/checked/CheckedModule.h"

#include <aldumb.h>

int g_currentTrack = -1;
DUH* g_music = nullptr;
AL_DUH_PLAYER* g_musicPlayer = nullptr;

void selectMusicForLevel(int level, float volume)
{
    int track;
    if (level < 10)
        track = 0;
    else if (level < 20)
        track = 1;
    else if (level < 30)
        track = 2;
    else if (level < 40)
        track = 3;
    else
        track = 4;

    // Within the same band the playing music goes on untouched, at whatever
    // volume it has now.
    if (track == g_currentTrack)
        return;
    g_currentTrack = track;

    al_stop_duh(g_musicPlayer);
    unload_duh(g_music);

    switch (track) {
    case 0: g_music = loadCheckedXm("./Music/shopping.XM"); break;
    case 1: g_music = loadCheckedXm("./Music/memories.XM"); break;
    case 2: g_music = loadCheckedXm("./Music/lounge.XM"); break;
    case 3: g_music = loadCheckedMod("./Music/vivamine.mod"); break;
    default: g_music = loadCheckedXm("./Music/exp4a.XM"); break;
    }
    // A module that is missing or fails its checks leaves a null player: the
    // band is silent, and the load is not tried again until the band changes.
    g_musicPlayer = al_start_duh(g_music, 2, 0, volume, 4096, 48000);
}
