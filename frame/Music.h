#pragma once

struct DUH;
struct AL_DUH_PLAYER;

// Index 0 to 4 of the level band whose module was last started; -1 = none yet.
extern int g_currentTrack;
extern DUH* g_music;
extern AL_DUH_PLAYER* g_musicPlayer;

// Starts the module of the level's band when the band changes; otherwise
// leaves the playing music alone. volume 1.0 is the module's full level.
void selectMusicForLevel(int level, float volume);
