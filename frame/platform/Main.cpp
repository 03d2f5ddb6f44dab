#include "frame/platform/Platform.h"

#include <allegro.h>

// On Linux the program's entry is a plain main; it hands over to the game.
int main(int argc, char** argv) { return gameMain(argc, argv); }
END_OF_MAIN()
