/*
 * Loads the nine samples once at construction and reports the six it needs by message box. play
 * turns an id into one of those samples and an Allegro volume; SOUND_EXPLODE4 and
 * SOUND_EXPLODE4_LOUD share one sample at 50 and 200. The destructor frees every sample that
 * loaded, so the bank owns them all.
 */
#include "frame/SoundBank.h"

#include "frame/checked/CheckedSample.h"
#include "frame/platform/Platform.h"

#include <allegro.h>

SoundBank::SoundBank()
{
    explode1 = loadCheckedSample("./sfx/explode1.wav");
    explode2 = loadCheckedSample("./sfx/explode2.wav");
    explode3 = loadCheckedSample("./sfx/explode3.wav");
    explode4 = loadCheckedSample("./sfx/explode4.wav");
    plyshoot = loadCheckedSample("./sfx/plyshoot.wav");
    missile = loadCheckedSample("./sfx/missile.wav");
    pickup = loadCheckedSample("./sfx/pickup.wav");
    eshoot = loadCheckedSample("./sfx/eshoot.wav");
    laser = loadCheckedSample("./sfx/laser.wav");

    // A sample that fails its checks counts as missing. Missing missile,
    // pickup and eshoot samples go unreported: those sounds are simply absent.
    if (!plyshoot)
        showMessage("Can't find ./sfx/plyshoot.wav");
    if (!laser)
        showMessage("Can't find ./sfx/laser.wav");
    if (!explode1)
        showMessage("Can't find ./sfx/explode1.wav");
    if (!explode2)
        showMessage("Can't find ./sfx/explode2.wav");
    if (!explode3)
        showMessage("Can't find ./sfx/explode3.wav");
    if (!explode4)
        showMessage("Can't find ./sfx/explode4.wav");
}

SoundBank::~SoundBank()
{
    // All nine fields are listed, so any sample that loaded is freed whatever the id table uses.
    SAMPLE* samples[] = {explode1, explode2, explode3, explode4, plyshoot, missile, eshoot, laser, pickup};
    for (SAMPLE* sample : samples) {
        if (sample)
            destroy_sample(sample);
    }
}

void SoundBank::play(int id)
{
    SAMPLE* sample = nullptr;
    int volume = 0;
    switch (id) {
    case SOUND_EXPLODE1: sample = explode1; volume = 50; break;
    case SOUND_EXPLODE2: sample = explode2; volume = 100; break;
    case SOUND_EXPLODE3: sample = explode3; volume = 50; break;
    case SOUND_EXPLODE4: sample = explode4; volume = 50; break;
    case SOUND_MISSILE: sample = missile; volume = 50; break;
    case SOUND_PLYSHOOT: sample = plyshoot; volume = 10; break;
    case SOUND_PICKUP: sample = pickup; volume = 128; break;
    case SOUND_EXPLODE4_LOUD: sample = explode4; volume = 200; break;
    case SOUND_ESHOOT: sample = eshoot; volume = 128; break;
    case SOUND_LASER: sample = laser; volume = 30; break;
    // Ids outside the enum, 0 included, play nothing.
    default: return;
    }
    // A sample that failed to load is silence; Allegro cannot play a null one.
    if (sample)
        play_sample(sample, volume, 128, 1000, 0);
}
