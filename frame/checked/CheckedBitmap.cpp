#include "frame/checked/CheckedBitmap.h"

#include "frame/checked/ByteReader.h"
#include "frame/checked/ReaderPackfile.h"

#include <allegro.h>

#include <cstdint>
#include <vector>

namespace {

const uint32_t FILE_HEADER_BYTES = 14;
const uint32_t WINDOWS_HEADER_BYTES = 40;
const uint32_t OS2_HEADER_BYTES = 12;
const uint32_t MASKS_BYTES = 12;
// Far above the largest file a picture of the largest size takes, stored
// plain at 32 bits or as the longest run-length data that fills it.
const uint64_t MAX_PICTURE_FILE_BYTES = 96ull * 1024 * 1024;

// How the pixel rows are stored, as the info header names it.
const uint32_t PLAIN = 0;
const uint32_t RUNS_OF_BYTES = 1;
const uint32_t RUNS_OF_NIBBLES = 2;
const uint32_t BIT_MASKS = 3;

// What the headers say, the OS/2 header's fields widened to the Windows one's.
struct Header {
    uint32_t infoBytes = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bits = 0;
    uint32_t compression = PLAIN;
    uint32_t colours = 0; // palette entries; 0 for direct colour
    uint32_t pixelOffset = 0;
    uint32_t masks[3] = {0, 0, 0}; // red, green, blue
};

// Reads the headers; false when the file is too short to hold them or is
// not a BMP with a 40-byte Windows or 12-byte OS/2 info header (Allegro's
// reader refuses the others).
bool readHeader(const ByteReader& file, Header& header)
{
    const uint64_t info = FILE_HEADER_BYTES;
    uint32_t magic = 0;
    if (!file.le16At(0, magic) || magic != ('B' | 'M' << 8) || !file.le32At(10, header.pixelOffset) ||
        !file.le32At(info, header.infoBytes))
        return false;
    if (header.infoBytes == OS2_HEADER_BYTES) {
        uint32_t width = 0, height = 0;
        if (!file.le16At(info + 4, width) || !file.le16At(info + 6, height) || !file.le16At(info + 10, header.bits))
            return false;
        header.width = width;
        header.height = height;
        header.colours = header.bits <= 8 ? 1u << header.bits : 0;
        return true;
    }
    int32_t width = 0, height = 0;
    if (header.infoBytes != WINDOWS_HEADER_BYTES || !file.contains(info, WINDOWS_HEADER_BYTES) ||
        !file.le32At(info + 4, width) || !file.le32At(info + 8, height) ||
        !file.le16At(info + 14, header.bits) || !file.le32At(info + 16, header.compression))
        return false;
    header.width = width;
    header.height = height;
    if (header.bits <= 8) {
        uint32_t used = 0;
        if (!file.le32At(info + 32, used))
            return false;
        header.colours = used != 0 ? used : 1u << header.bits;
    }
    if (header.compression == BIT_MASKS) {
        for (int i = 0; i < 3; ++i) {
            if (!file.le32At(info + WINDOWS_HEADER_BYTES + 4 * i, header.masks[i]))
                return false;
        }
    }
    return true;
}

bool masksAre(const Header& header, uint32_t red, uint32_t green, uint32_t blue)
{
    return header.masks[0] == red && header.masks[1] == green && header.masks[2] == blue;
}

// True for the encodings that Allegro's reader reads as they are meant:
// uncompressed palettes of 1, 4 and 8 bits, 16 bits (5 bits a channel),
// 24 and 32 bits; run-length 8- and 4-bit palettes; and bit masks for 5-5-5
// and 5-6-5 at 16 bits and 8-8-8 at 32. It takes only the red and blue masks
// into account, so the green one must match too. The OS/2 header holds the
// palettes and 24 bits, uncompressed.
bool encodingReadable(const Header& header)
{
    uint32_t bits = header.bits;
    if (header.infoBytes == OS2_HEADER_BYTES)
        return bits == 1 || bits == 4 || bits == 8 || bits == 24;
    switch (header.compression) {
    case PLAIN:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case RUNS_OF_BYTES:
        return bits == 8;
    case RUNS_OF_NIBBLES:
        return bits == 4;
    case BIT_MASKS:
        if (bits == 16)
            return masksAre(header, 0x7c00, 0x03e0, 0x001f) || masksAre(header, 0xf800, 0x07e0, 0x001f);
        return bits == 32 && masksAre(header, 0xff0000, 0x00ff00, 0x0000ff);
    default:
        return false;
    }
}

// True when every pixel of the uncompressed rows names a colour of the
// palette: beyond the palette the reader would take colours from memory it
// never filled.
bool indexesInPalette(ByteReader& in, const Header& header, uint64_t rowBytes)
{
    const uint32_t bits = header.bits;
    const uint32_t perByte = 8 / bits;
    const uint32_t lowBits = (1u << bits) - 1;
    for (int64_t y = 0; y < header.height; ++y) {
        for (uint64_t i = 0; i < rowBytes; ++i) {
            int byte = in.next();
            if (byte < 0)
                return false;
            for (uint32_t k = 0; k < perByte && static_cast<int64_t>(i * perByte + k) < header.width; ++k) {
                if (((byte >> (8 - bits * (k + 1))) & lowBits) >= header.colours)
                    return false;
            }
        }
    }
    return true;
}

// Follows run-length data the way Allegro's reader consumes it, pair by
// pair from the pixel offset on. The reader writes every run where the data
// puts it, so a run or a jump past the end of its row, or a jump past the
// last row, writes outside the picture; and where the file ends it reads on
// as long runs of 255. True when every run and jump stays inside its row and
// the picture, every pixel names a colour of the palette, and the data ends
// (with its end mark, or with the end of the last row, where the reader
// stops) inside the file.
bool runsStayInside(ByteReader& in, const Header& header)
{
    const bool nibbles = header.compression == RUNS_OF_NIBBLES;
    const uint32_t colours = header.colours;
    const int64_t width = header.width;
    int64_t x = 0;
    int64_t row = header.height - 1; // counted from the top, as the reader does
    for (;;) {
        int count = in.next();
        int value = in.next();
        if (value < 0)
            return false;
        if (count > 0) {
            // count pixels of one index, or of two taking turns.
            bool inPalette = nibbles ? (value >> 4) < static_cast<int>(colours) &&
                                           (count == 1 || (value & 15) < static_cast<int>(colours))
                                     : value < static_cast<int>(colours);
            if (count > width - x || !inPalette)
                return false;
            x += count;
        } else if (value == 0) { // end of the row
            x = 0;
            if (--row < 0)
                return true;
        } else if (value == 1) { // end of the picture
            return true;
        } else if (value == 2) { // jump right and up
            int right = in.next();
            int up = in.next();
            if (up < 0 || right > width - x || up > row)
                return false;
            x += right;
            row -= up;
        } else { // value pixels as they are, padded to a whole number of words
            if (value > width - x)
                return false;
            int bytes = nibbles ? (value + 3) / 4 * 2 : (value + 1) / 2 * 2;
            for (int i = 0; i < bytes; ++i) {
                int byte = in.next();
                if (byte < 0)
                    return false;
                int first = nibbles ? 2 * i : i;
                if (first < value && (nibbles ? byte >> 4 : byte) >= static_cast<int>(colours))
                    return false;
                if (nibbles && first + 1 < value && (byte & 15) >= static_cast<int>(colours))
                    return false;
            }
            x += value;
        }
    }
}

// True when the file's headers promise a picture that Allegro's BMP reader
// reads as it is meant and within the file, into a bitmap of a sane size.
// The reader trusts the headers: a huge or negative size overflows its
// allocation, a zero one gives an empty bitmap, a run-length run past its row
// writes past the picture, and where the file ends early it reads on as
// white.
bool promisesReadablePicture(const std::vector<uint8_t>& bytes)
{
    ByteReader file(bytes);
    Header header;
    bool readable = readHeader(file, header) && encodingReadable(header);
    // Rows stored top down (a negative height) are refused by the reader.
    readable = readable && header.width >= 1 && header.width <= MAX_PICTURE_SIDE && header.height >= 1 &&
               header.height <= MAX_PICTURE_SIDE;

    // The palette lies between the headers and the pixels, and holds at most
    // one colour for each index. The reader takes the bytes up to the pixel
    // offset as the palette, but reads the rows of bit masks straight after
    // the masks.
    uint32_t headersEnd = FILE_HEADER_BYTES + header.infoBytes;
    if (readable && header.compression == BIT_MASKS) {
        readable = header.pixelOffset == headersEnd + MASKS_BYTES;
    } else if (readable && header.colours > 0) {
        uint32_t entryBytes = header.infoBytes == OS2_HEADER_BYTES ? 3 : 4;
        readable = header.colours <= (1u << header.bits) &&
                   headersEnd + static_cast<uint64_t>(header.colours) * entryBytes <= header.pixelOffset;
    } else if (readable) {
        readable = header.pixelOffset >= headersEnd;
    }
    if (!readable || !file.seek(header.pixelOffset))
        return false;

    if (header.compression == RUNS_OF_BYTES || header.compression == RUNS_OF_NIBBLES) {
        readable = runsStayInside(file, header);
    } else {
        // Each row is padded to a multiple of 4 bytes. The bounds above keep
        // this within 64 bits.
        uint64_t rowBytes = (static_cast<uint64_t>(header.width) * header.bits + 31) / 32 * 4;
        readable = file.contains(header.pixelOffset, rowBytes * static_cast<uint64_t>(header.height));
        // With a full palette every index names a colour.
        if (readable && header.colours > 0 && header.colours < (1u << header.bits))
            readable = indexesInPalette(file, header, rowBytes);
    }
    return readable;
}

} // namespace

BITMAP* loadCheckedBitmap(const char* path)
{
    // The file is read once: Allegro's reader takes the very bytes checked,
    // from memory, so a file changed or replaced in between cannot slip
    // past the checks.
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, MAX_PICTURE_FILE_BYTES, bytes) || !promisesReadablePicture(bytes))
        return nullptr;
    ByteReader checked(bytes);
    PACKFILE* file = openReaderPackfile(checked);
    if (!file)
        return nullptr;
    // The BMP reader whatever the name ends in: the checks above hold for it
    // alone. For a .bmp name it is the one load_bitmap would pick.
    BITMAP* picture = load_bmp_pf(file, nullptr);
    pack_fclose(file);
    return picture;
}
