/*
 * Lets Allegro read a ByteReader as a PACKFILE: each hook acts on the reader passed as userdata,
 * writes fail and closing frees nothing, so the reader must outlive the packfile.
 */
#include "frame/checked/ReaderPackfile.h"

#include "frame/checked/ByteReader.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>

namespace {

ByteReader& readerOf(void* userdata) { return *static_cast<ByteReader*>(userdata); }

int readerClose(void*) { return 0; }
int readerGetc(void* userdata)
{
    int c = readerOf(userdata).next();
    return c < 0 ? EOF : c;
}
int readerUngetc(int c, void* userdata)
{
    ByteReader& in = readerOf(userdata);
    // Steps back one byte instead of storing c, so later reads see the byte already in the buffer.
    return in.at() > 0 && in.seek(in.at() - 1) ? c : EOF;
}
long readerRead(void* to, long n, void* userdata)
{
    ByteReader& in = readerOf(userdata);
    // Clips the request to the bytes left, so reading past the end returns a short count.
    uint64_t count = n > 0 ? std::min(static_cast<uint64_t>(n), in.left()) : 0;
    return in.bytes(to, count) ? static_cast<long>(count) : 0;
}
int readerPutc(int, void*) { return EOF; }
long readerWrite(const void*, long, void*) { return 0; }
int readerSeek(void* userdata, int offset)
{
    return offset >= 0 && readerOf(userdata).skip(static_cast<uint64_t>(offset)) ? 0 : -1;
}
int readerEof(void* userdata) { return readerOf(userdata).left() == 0; }
int readerError(void*) { return 0; }

const PACKFILE_VTABLE READER_VTABLE = {readerClose, readerGetc, readerUngetc, readerRead, readerPutc,
                                       readerWrite, readerSeek, readerEof,    readerError};

} // namespace

PACKFILE* openReaderPackfile(ByteReader& reader) { return pack_fopen_vtable(&READER_VTABLE, &reader); }
