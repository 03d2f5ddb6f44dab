#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct SAMPLE;

// Drives the front end's modal screens frame by frame inside the test
// program. The test program's own allegro_gl_flip stands in front of
// AllegroGL's: it flips for real, counts the flips and then calls the
// script's hook on the game thread, just before the screen reads its keys,
// its button and its mouse motion for that frame. Samples passed to
// play_sample are recorded the same way and played for real.
namespace frame_script {

// Flips since the last reset.
int flips();
// Samples played since the last reset, in order.
const std::vector<const SAMPLE*>& played();
// Called after flip n (counted from 1).
void onFlip(std::function<void(int n)> hook);
// Called on the game thread as each sample starts to play. A screen that
// waits, without a flip, for the key that led to it to be let go can have
// that key let go here, on the sound the key made.
void onPlay(std::function<void(const SAMPLE* sample)> hook);
// Mouse motion handed to the next readMouseMickeys (then zero again).
void setMickeys(int dx, int dy);
// Clears the counters, the hooks, the pending motion, every key and the
// mouse buttons, and routes readMouseMickeys through the script.
void reset();

} // namespace frame_script
