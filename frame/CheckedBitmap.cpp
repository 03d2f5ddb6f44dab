#include "frame/CheckedBitmap.h"

#include <allegro.h>

#include <cstdint>
#include <cstdio>

namespace {

const int FILE_HEADER_BYTES = 14;
const int INFO_HEADER_BYTES = 40;

uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const unsigned char* p) { return le16(p) | (le16(p + 2) << 16); }
int32_t signed32(const unsigned char* p) { return static_cast<int32_t>(le32(p)); }

// True when the file's headers promise a picture that Allegro's BMP reader
// reads within the file into a bitmap of a sane size. The reader trusts the
// headers: a huge or negative size overflows its allocation, a zero one gives
// an empty bitmap, compressed 24-bit rows crash it, and where the file ends
// early it reads on as white.
bool promisesReadablePicture(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    unsigned char head[FILE_HEADER_BYTES + INFO_HEADER_BYTES];
    bool complete = std::fread(head, 1, sizeof head, file) == sizeof head;
    long length = complete && std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    if (!complete || length < 0)
        return false;

    const unsigned char* info = head + FILE_HEADER_BYTES;
    uint32_t pixelOffset = le32(head + 10);
    int32_t width = signed32(info + 4);
    int32_t height = signed32(info + 8);
    uint32_t bitsPerPixel = le16(info + 14);
    uint32_t compression = le32(info + 16);
    if (head[0] != 'B' || head[1] != 'M' || le32(info) != INFO_HEADER_BYTES)
        return false;
    if (width < 1 || width > MAX_PICTURE_SIDE || height < 1 || height > MAX_PICTURE_SIDE)
        return false;
    // Only direct colour without compression: no palette to read, and the
    // pixel rows have a size known from the header alone.
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || compression != 0)
        return false;
    if (pixelOffset < FILE_HEADER_BYTES + INFO_HEADER_BYTES)
        return false;
    // The reader takes the rows from the pixel offset on; each row is padded
    // to a multiple of 4 bytes. The bounds above keep this within 64 bits.
    uint64_t rowBytes = (static_cast<uint64_t>(width) * (bitsPerPixel / 8) + 3) / 4 * 4;
    return pixelOffset + rowBytes * static_cast<uint64_t>(height) <= static_cast<uint64_t>(length);
}

} // namespace

BITMAP* loadCheckedBitmap(const char* path)
{
    if (!promisesReadablePicture(path))
        return nullptr;
    // The BMP reader whatever the name ends in: the checks above hold for it
    // alone. For a .bmp name it is the one load_bitmap would pick.
    return load_bmp(path, nullptr);
}
