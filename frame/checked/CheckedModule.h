#pragma once

struct DUH;

// Loads a tracker module with DUMB's readers once the file's bytes show that
// the reader can take them. The file is read whole, once, and DUMB reads the
// checked bytes from memory, so the file cannot change in between.
//
// DUMB 0.9.3 trusts what it reads: a zero tempo divides by zero, an FLT8 tag
// crashes its MOD reader, lying sizes make it allocate gigabytes or read
// bytes it never wrote, and its XM player takes a cell's instrument number
// as an index into its instrument table unchecked. Numbers that a tracker
// may save although they name nothing the file holds (an instrument past the
// tune's last one, a sample slot past an instrument's last sample, a 0 that
// means "none") are mended in the copy DUMB reads, so that those notes play
// as in a tracker; numbers outside the format make the file fail its checks.
//
// DUMB reads the module without playing it through first: its usual loaders
// do that to measure the tune and mark places to seek to, and a tune whose
// pattern loops nest takes hours to reach its end. The game never seeks in a
// tune nor asks its length, and the tune still loops when it ends.
//
// A file that fails the checks gives nullptr, as a missing one.
DUH* loadCheckedXm(const char* path);
DUH* loadCheckedMod(const char* path);
