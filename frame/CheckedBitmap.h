#pragma once

struct BITMAP;

// Longest side of a picture the game accepts, in pixels: far above any
// picture it draws, far below sizes whose arithmetic overflows in Allegro.
const int MAX_PICTURE_SIDE = 4096;

// Loads a picture with Allegro's BMP reader (no palette) once its headers
// and its length show that Allegro can read it whole: a Windows BMP with the
// 40-byte info header, width and height from 1 to MAX_PICTURE_SIDE,
// uncompressed 24- or 32-bit pixels, and every pixel row (padded to 4 bytes)
// inside the file. Anything else gives nullptr, as a missing file does.
BITMAP* loadCheckedBitmap(const char* path);
