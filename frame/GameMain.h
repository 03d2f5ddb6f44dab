#pragma once

// The program's main function: builds the game's objects and runs it.
int gameMain(int argc, char** argv);
