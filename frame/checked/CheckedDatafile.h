#pragma once

struct DATAFILE;

// Loads a datafile with Allegro's reader once a walk over the bytes the
// reader will see shows that it reads them whole: the datafile magic, the
// object count, every object's properties, type and size, and the contents
// of each object type the reader decodes (nested datafiles, fonts, bitmaps
// and sprites, samples, MIDI tunes), with every count and size inside its
// object, the object's bytes taken up exactly, and the memory they ask for
// bounded, as are the objects of the file and the properties of each. Fonts
// are taken in the ranges format only, with glyphs small enough for a GL
// texture and of nearly the same height (the GL font of one whose glyphs
// differ more draws wrong text), and their memory counts what converting
// them to GL fonts takes. Packed files and packed objects are walked as
// Allegro unpacks them; a packing that copies bytes from the part of the
// unpacking's ring never written is refused. Anything else gives nullptr, as
// a missing file does. On success, objects (if given) is the number of
// objects before the returned array's end marker.
//
// The file is read whole, once, and unpacked once, in memory: Allegro's
// reader takes the very bytes the walk approved, with every packed object
// already unpacked, so the two cannot read the file differently and the file
// cannot change in between.
DATAFILE* loadCheckedDatafile(const char* path, int* objects = nullptr);
