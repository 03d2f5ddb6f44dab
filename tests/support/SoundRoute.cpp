/*
 * Builds ALSA configuration text that sends the default device over the null device or into a WAV
 * file, installs Allegro's sound with such a route in force, and lists what Allegro's voices are
 * playing. The routes are plain strings for installSoundThroughAlsa, which writes one to .asoundrc
 * before install_sound reads it through HOME.
 */
#include "support/SoundRoute.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>

std::string alsaRouteToNull()
{
    return "pcm.!default {\n"
           "    type plug\n"
           "    slave { pcm \"null\" format S16_LE }\n"
           "}\n";
}

std::string alsaRouteToWav(const std::string& wavPath)
{
    return "pcm.!default {\n"
           "    type plug\n"
           "    slave {\n"
           "        pcm { type file slave.pcm \"null\" file \"" +
           wavPath +
           "\" format \"wav\" }\n"
           "        format S16_LE\n"
           "    }\n"
           "}\n";
}

bool installSoundThroughAlsa(const std::string& homeDir, const std::string& route, int fragmentSize)
{
    std::ofstream(homeDir + "/.asoundrc") << route;
    remove_sound();
    // ALSA keeps the configuration it read before; drop it so the route counts.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        using FreeConfig = int (*)();
        // RTLD_NOLOAD finds libasound only if it is already loaded; if it is not, the process
        // holds no ALSA configuration to drop.
        if (auto freeConfig = reinterpret_cast<FreeConfig>(dlsym(alsa, "snd_config_update_free_global")))
            freeConfig();
        dlclose(alsa);
    }
    // HOME's value is copied before setenv, because the pointer getenv returned may not stay valid
    // once HOME changes.
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", homeDir.c_str(), 1);
    if (fragmentSize > 0)
        set_config_int("sound", "alsa_fragsize", fragmentSize);
    int installed = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    // A zero from install_sound is not enough, since autodetection could pick another driver; only
    // the ALSA driver counts.
    return installed == 0 && digi_driver && digi_driver->id == DIGI_ALSA;
}

std::vector<SAMPLE*> playingSamples()
{
    std::vector<SAMPLE*> playing;
    // voice_check gives null for a voice that is free, so only voices holding a sample are listed.
    for (int v = 0; v < VOICE_SLOTS; ++v)
        if (SAMPLE* s = voice_check(v))
            playing.push_back(s);
    return playing;
}

void stopAllVoices()
{
    for (int v = 0; v < VOICE_SLOTS; ++v)
        if (voice_check(v))
            deallocate_voice(v);
}
