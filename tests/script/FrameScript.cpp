/*
 * Replaces allegro_gl_flip and play_sample in the test program with wrappers that find the real
 * functions through dlsym(RTLD_NEXT), call them, and record each flip and each sample in
 * file-level state. The frame_script functions read that state, set the hooks the wrappers call,
 * and queue mouse motion for scriptedMickeys. reset() clears all of it and routes readMouseMickeys
 * through scriptedMickeys, so a test calls it before it scripts a screen.
 */
#include "script/FrameScript.h"

#include <gtest/gtest.h>

#include "frame/platform/Platform.h"

#include <allegro.h>
#include <alleggl.h>

#include <dlfcn.h>

namespace {

int s_flips = 0;
std::vector<const SAMPLE*> s_played;
std::function<void(int)> s_hook;
std::function<void(const SAMPLE*)> s_playHook;
int s_dx = 0;
int s_dy = 0;

// Hands out the queued motion once and then zeroes it, so later reads see no motion until
// setMickeys is called again.
void scriptedMickeys(int* dx, int* dy)
{
    *dx = s_dx;
    *dy = s_dy;
    s_dx = 0;
    s_dy = 0;
}


} // namespace

extern "C" void allegro_gl_flip(void)
{
    using Flip = void (*)(void);
    // Resolved once, on the first flip, through static initialisation; RTLD_NEXT skips this
    // definition and finds the library's.
    static Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "allegro_gl_flip"));
    real();
    ++s_flips;
    if (s_hook)
        s_hook(s_flips);
}

extern "C" int play_sample(const SAMPLE* spl, int vol, int pan, int freq, int loop)
{
    using Play = int (*)(const SAMPLE*, int, int, int, int);
    static Play real = reinterpret_cast<Play>(dlsym(RTLD_NEXT, "play_sample"));
    s_played.push_back(spl);
    // The sample is recorded before the real call, and the hook runs only after the real
    // play_sample has returned.
    int voice = real(spl, vol, pan, freq, loop);
    if (s_playHook)
        s_playHook(spl);
    return voice;
}

namespace frame_script {

int flips() { return s_flips; }
const std::vector<const SAMPLE*>& played() { return s_played; }
void onFlip(std::function<void(int n)> hook) { s_hook = std::move(hook); }
void onPlay(std::function<void(const SAMPLE* sample)> hook) { s_playHook = std::move(hook); }
void setMickeys(int dx, int dy)
{
    s_dx = dx;
    s_dy = dy;
}

void reset()
{
    s_flips = 0;
    s_played.clear();
    s_hook = nullptr;
    s_playHook = nullptr;
    s_dx = 0;
    s_dy = 0;
    for (int k = 0; k < KEY_MAX; ++k)
        key[k] = 0;
    mouse_b = 0;
    // Done after the pending motion is zeroed, so the first read after reset reports no motion.
    setMickeySource(scriptedMickeys);
}

} // namespace frame_script
