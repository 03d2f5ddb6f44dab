// Loaded in front of the game by the benchmark: when the game's first frame
// (the title) has been flipped, it writes one byte to the descriptor named by
// DRAXELON_BENCH_FRAME_FD and ends the process at once.
#include <alleggl.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

extern "C" void allegro_gl_flip(void)
{
    using Flip = void (*)(void);
    static Flip real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "allegro_gl_flip"));
    real();
    const char* fd = std::getenv("DRAXELON_BENCH_FRAME_FD");
    if (fd) {
        char byte = 1;
        if (write(std::atoi(fd), &byte, 1) != 1)
            _exit(3);
    }
    _exit(0);
}
