#pragma once

struct DUH;

// Loads a tracker module with DUMB's readers once the file's headers show
// that the reader can take it: DUMB 0.9.3 trusts them, and a zero tempo
// divides by zero, an FLT8 tag crashes its MOD reader, a zero-row pattern
// hangs it, and lying sizes make it allocate gigabytes or read bytes it
// never wrote. A file that fails the checks gives nullptr, as a missing one.
DUH* loadCheckedXm(const char* path);
DUH* loadCheckedMod(const char* path);
