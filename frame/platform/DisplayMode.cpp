#include "frame/platform/Platform.h"

// Each build of the game compiles this file with its own mode.
const DisplayMode& buildDisplayMode()
{
    static const DisplayMode mode = {DRAXELON_MODE_WIDTH, DRAXELON_MODE_HEIGHT, DRAXELON_MODE_FULLSCREEN != 0,
                                     DRAXELON_MODE_DEPTH};
    return mode;
}
