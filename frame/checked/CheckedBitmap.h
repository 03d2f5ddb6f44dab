#pragma once

struct BITMAP;

// Longest side of a picture the game accepts, in pixels: far above any
// picture it draws, far below sizes whose arithmetic overflows in Allegro.
const int MAX_PICTURE_SIDE = 4096;

// Loads a picture with Allegro's BMP reader (no palette) once its headers
// and its data show that Allegro reads it whole and as it is meant: a BMP
// with the 40-byte Windows or the 12-byte OS/2 info header, rows bottom up,
// width and height from 1 to MAX_PICTURE_SIDE, in an encoding the reader
// reads right (palettes of 1, 4 or 8 bits, plain or run-length at 4 and 8;
// 16, 24 or 32 bits; bit masks for 5-5-5, 5-6-5 and 8-8-8), a palette of at
// most 2^bits colours between the headers and the pixels, every pixel naming
// one of its colours, and every pixel row (padded to 4 bytes) inside the
// file, or run-length data whose runs and jumps stay inside their rows and
// whose end lies inside the file. Anything else gives nullptr, as a missing
// file does. The file is read whole, once, and the reader takes the checked
// bytes from memory, so the file cannot change in between.
BITMAP* loadCheckedBitmap(const char* path);
