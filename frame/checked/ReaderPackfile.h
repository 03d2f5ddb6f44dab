#pragma once

class ByteReader;
struct PACKFILE;

// An Allegro packfile that reads a ByteReader's bytes from its cursor on,
// byte by byte, moving the cursor past what it reads: Allegro's readers that
// take a packfile (pictures, sounds, its LZSS unpacking) read the very bytes
// a checked loader holds and has checked, with no file opened again. It seeks
// forward only, as Allegro's packfiles do, and cannot be written. Allegro
// cannot open a chunk inside it (its chunks need a packfile of its own that
// reads a file). The reader must outlive the packfile; nullptr when Allegro
// cannot make one.
PACKFILE* openReaderPackfile(ByteReader& reader);
