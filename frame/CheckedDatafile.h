#pragma once

struct DATAFILE;

// Largest datafile the game reads, once unpacked, and the most memory its
// objects may take once loaded: far above the two fonts it holds.
const long MAX_DATAFILE_BYTES = 64L * 1024 * 1024;
const long MAX_DATAFILE_MEMORY = 256L * 1024 * 1024;

// Loads a datafile with Allegro's reader once a walk over the bytes the
// reader will see shows that it reads them whole: the datafile magic, the
// object count, every object's properties, type and size, and the contents
// of each object type the reader decodes (nested datafiles, fonts, bitmaps
// and sprites, samples, MIDI tunes), with every count and size inside its
// object and the memory they ask for bounded. Packed files and packed
// objects are walked as Allegro unpacks them. Anything else gives nullptr,
// as a missing file does. On success, objects (if given) is the number of
// objects before the returned array's end marker.
DATAFILE* loadCheckedDatafile(const char* path, int* objects = nullptr);
