#include "frame/checked/CheckedDatafile.h"

#include "frame/checked/ByteReader.h"
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Largest datafile the game reads, once unpacked, and the most memory it
// may take while Allegro's reader loads it (its bytes, still held, and its
// objects) and once its fonts are converted: above the two fonts it holds
// (about 100 MB as their conversion is reckoned below).
const long MAX_DATAFILE_BYTES = 64L * 1024 * 1024;
const long MAX_DATAFILE_MEMORY = 256L * 1024 * 1024;
// Largest file read: a packed file of the largest stream. Packing spends at
// worst nine bits on a byte (a flag bit and the byte itself).
const uint64_t MAX_DATAFILE_FILE_BYTES = MAX_DATAFILE_BYTES / 8 * 9 + 16;
// Allegro's reader nests one call per nested datafile; no datafile of the
// game nests at all.
const int MAX_NESTING = 16;
// The most objects a file may hold, those of its nested datafiles included,
// and the most properties an object may have. Our generator writes two
// objects with one property each, and Allegro's grabber a few properties an
// object. Allegro's reader adds each property by walking and growing the
// object's whole list of them, so that its time grows with the square of
// their number: 100,000 empty properties on one object (a 1 MB file) took
// 8 s to load on a busy machine. There, at these bounds, 4,096 objects of 64
// empty properties each (3 MB) were walked and loaded in 0.13 s, and with
// 230 bytes in each property (60 MB) in 0.9 s, less than one object of
// 60 MB takes (1.1 s).
const int64_t MAX_OBJECTS = 4096;
const int MAX_PROPERTIES = 64;
// The widest and tallest glyph: over four times the tallest line the game's
// fonts may have (60 pixels), and a sixty-fourth of the largest texture Mesa
// takes here (16384). The conversion to a GL font packs the glyphs into
// textures no larger than that, splitting the font over more of them until
// its glyphs fit: a glyph that fits in none (16384 wide here, where 16300
// still converts and draws) splits it without end, until the stack runs out.
const uint32_t MAX_GLYPH_SIDE = 256;
// How much shorter than a font's tallest glyph its other glyphs may be. A
// font is as tall as its tallest glyph, and the conversion to a GL font puts
// each shorter glyph's pixels half the difference lower in its texture (as
// Allegro centres it when it draws), while the glyph's texture coordinates
// still start at its top and take in one row below it. Half of 3 rows, 1,
// stays within that row and the glyph draws whole; from 4 rows on its
// bottom rows are cut off and the rows of the texture above it show instead,
// which are those of another glyph once the difference passes the gap
// between glyphs: one glyph of 64 rows in a font of 28 garbles every text
// drawn with it, though the glyph itself is never printed.
const uint32_t MAX_GLYPH_HEIGHT_SPREAD = 3;
// Text is decoded into Unicode code points; no character lies beyond.
const int64_t LAST_CODE_POINT = 0x10ffff;
// Every object takes at least its type and its two sizes.
const uint32_t SMALLEST_OBJECT = 12;
// Memory reckoned for a loaded picture or glyph: its pixels at up to 4 bytes
// each, a pointer per row, and room for its header.
uint64_t pictureMemory(uint64_t w, uint64_t h) { return 64 + 8 * h + 4 * w * h; }
// Memory reckoned for converting a glyph to a GL font, besides the glyph
// itself. The conversion packs the font's glyphs into textures built at 4
// bytes a pixel, and its packing leaves most of them empty once the glyphs
// no longer fit one row: 711 glyphs of 24x24 took a texture of 16384x4096
// (256 MB), 2000 of 8x8 one of 16384x8192. Measured with Mesa, fonts of
// glyphs from 1x1 to 96x96 (24-bit, and mono up to 64x64), as many as this
// reckoning lets through, never took more than 20 MB to convert.
// This reckoning is also what bounds the glyphs of a file's fonts, and so
// their ranges (each holds one glyph or more): at over 320 KB a glyph, no more
// than 819 fit in the memory allowed.
uint64_t conversionMemory(uint64_t w, uint64_t h) { return 320 * 1024 + 256 * w * h; }

// Memory a block asked of the C library's allocator takes: the bytes asked
// and 8 of its own, in steps of 16, and never less than 32.
uint64_t allocation(uint64_t bytes) { return std::max<uint64_t>(32, (bytes + 8 + 15) / 16 * 16); }

// Bytes a pixel of a picture of this colour depth takes in a datafile: 1
// (8-bit), 2 (15- and 16-bit), 3 (24- and 32-bit) or 4 (-32, with alpha);
// 0 for a depth the reader does not know.
uint64_t storedBytesPerPixel(int depth)
{
    switch (depth) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
    case 32:
        return 3;
    case -32:
        return 4;
    default:
        return 0;
    }
}

// Unpacks Allegro's LZSS format, as its packed files and packed objects hold
// it: a flag byte announces the next eight items, lowest bit first, a set bit
// a byte as it is and a clear bit a copy of 3 to 18 bytes from a ring of the
// last 4096 bytes unpacked, given as a 12-bit ring position and a 4-bit
// length less 3. The ring starts with its first 4078 bytes zero, and the
// unpacked bytes go in after them. Allegro's own unpacking leaves the ring's
// last 18 bytes as the memory it was given held them, so a copy from one of
// those before it was written gives whatever that memory held, and two
// unpackings of the stream can differ; no packer writes such a copy, and it
// is refused here.
//
// Unpacks up to limit bytes from where in stands, stopping after the
// limit-th byte or where in ends, and moves in past the bytes taken. False
// for a copy from the unwritten part of the ring.
bool unpack(ByteReader& in, uint64_t limit, std::vector<uint8_t>& out)
{
    const int RING = 4096, LONGEST = 18, SHORTEST = 3;
    uint8_t ring[RING] = {};
    bool written[RING] = {};
    std::fill(written, written + RING - LONGEST, true);
    int r = RING - LONGEST;
    auto put = [&](uint8_t c) {
        ring[r] = c;
        written[r] = true;
        r = (r + 1) & (RING - 1);
        out.push_back(c);
    };
    out.clear();
    unsigned flags = 0;
    while (out.size() < limit) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            int c = in.next();
            if (c < 0)
                break;
            flags = static_cast<unsigned>(c) | 0xff00;
        }
        if (flags & 1) {
            int c = in.next();
            if (c < 0)
                break;
            put(static_cast<uint8_t>(c));
            continue;
        }
        int low = in.next();
        int high = in.next();
        if (low < 0 || high < 0)
            break;
        int from = low | (high & 0xf0) << 4;
        int length = (high & 0x0f) + SHORTEST;
        for (int k = 0; k < length && out.size() < limit; ++k) {
            int at = (from + k) & (RING - 1);
            if (!written[at])
                return false;
            put(ring[at]);
        }
    }
    return true;
}

// A packed object's bytes: unpacks size bytes from where in stands (its
// packed size is not read: the unpacking takes the bytes it needs), and moves
// in past the bytes taken. False when they run out first.
bool unpackObject(ByteReader& in, uint32_t size, std::vector<uint8_t>& out)
{
    return unpack(in, size, out) && out.size() == size;
}

// Walks a datafile's bytes as Allegro's reader takes them, and reckons the
// memory the loaded objects will take.
class Walk {
public:
    bool objectList(ByteReader& in, int nesting, int* objects);
    // Makes the walked bytes what Allegro's reader is to take: with every
    // packed object unpacked, as the walk unpacked it, and its sizes made to
    // match, so that the reader unpacks nothing again. Bytes that hold no
    // packed object stay as they are, uncopied. Call once, after the walk.
    void unpackWhole(std::vector<uint8_t>& walked)
    {
        if (!changes_.empty())
            walked = withChanges(ByteReader(walked), 0);
    }

private:
    // The bytes from a packed object's sizes to its end, or those of an
    // object holding one, and what replaces them for the reader.
    struct Change {
        const uint8_t* from;
        const uint8_t* to;
        std::vector<uint8_t> with;
    };

    bool object(ByteReader& in, uint32_t type, int nesting);
    bool contents(uint32_t type, ByteReader& in, int nesting);
    bool font(ByteReader& in);
    bool picture(ByteReader& in);
    bool sample(ByteReader& in);
    bool tune(ByteReader& in);
    bool spend(uint64_t bytes)
    {
        memory_ += bytes;
        return memory_ <= static_cast<uint64_t>(MAX_DATAFILE_MEMORY);
    }

    // The bytes of whole with the changes from the first on made, which lie
    // in it in order; those changes are then done with.
    std::vector<uint8_t> withChanges(const ByteReader& whole, size_t first);

    uint64_t memory_ = 0;
    int64_t objects_ = 0; // in every list walked so far
    std::vector<Change> changes_;
};

// An object count, then that many objects, each after its properties. What
// follows the last object is never read; the file may go on past it, but a
// nested datafile, being an object, may not.
bool Walk::objectList(ByteReader& in, int nesting, int* objects)
{
    // The bytes walked stay in memory while Allegro's reader loads them.
    if (nesting == 0 && !spend(in.size()))
        return false;
    int32_t count = 0;
    if (!in.be32(count) || count < 0 || static_cast<uint64_t>(count) > in.left() / SMALLEST_OBJECT)
        return false;
    objects_ += count;
    // The object array, its end marker included.
    if (objects_ > MAX_OBJECTS || !spend(allocation((static_cast<uint64_t>(count) + 1) * sizeof(DATAFILE))))
        return false;
    int properties = 0; // of the object to come
    for (int32_t done = 0; done < count;) {
        uint32_t type = 0;
        if (!in.be32(type))
            return false;
        if (type == DAT_PROPERTY) {
            // The reader keeps each property's text, ended by a zero, in a
            // block of its own. The blocks the object's list of properties
            // leaves behind as it grows stay as holes among the texts: with
            // 64 properties of 16 to 500 bytes each, the texts and the list
            // took up to an eighth more than their blocks.
            uint32_t property = 0;
            int32_t size = 0;
            if (++properties > MAX_PROPERTIES || !in.be32(property) || !in.be32(size) || size < 0 ||
                !in.skip(static_cast<uint64_t>(size)) || !spend(allocation(static_cast<uint64_t>(size) + 1) * 9 / 8))
                return false;
            continue;
        }
        // The object's properties are one block, their list and its end
        // marker.
        if (properties > 0 &&
            !spend(allocation((static_cast<uint64_t>(properties) + 1) * sizeof(DATAFILE_PROPERTY))))
            return false;
        properties = 0;
        if (!object(in, type, nesting))
            return false;
        ++done;
    }
    if (objects)
        *objects = count;
    return true;
}

// Both sizes (the reader never uses the packed one), then the object's
// bytes: as many as its unpacked size says, or for a packed object (a
// negative unpacked size) the packed bytes that unpack into that many.
bool Walk::object(ByteReader& in, uint32_t type, int nesting)
{
    const uint8_t* sizes = in.data() + in.at();
    uint32_t packedSize = 0;
    int32_t size = 0;
    // An object typed as the end marker would end the array early.
    if (static_cast<int32_t>(type) == DAT_END || !in.be32(packedSize) || !in.be32(size))
        return false;
    ByteReader chunk;
    std::vector<uint8_t> unpacked;
    if (size >= 0) {
        if (!in.part(static_cast<uint64_t>(size), chunk))
            return false;
    } else {
        int64_t unpackedSize = -static_cast<int64_t>(size);
        if (unpackedSize > MAX_DATAFILE_BYTES || !spend(static_cast<uint64_t>(unpackedSize)) ||
            !unpackObject(in, static_cast<uint32_t>(unpackedSize), unpacked))
            return false;
        chunk = ByteReader(unpacked);
    }
    // The walk reads an object as the reader does: where it leaves bytes of
    // the object unread, the two read it differently.
    size_t inner = changes_.size();
    if (!contents(type, chunk, nesting) || chunk.left() != 0)
        return false;
    // The reader is handed a packed object, or one whose contents changed,
    // as plain bytes with both its sizes theirs. They are bounded by the
    // memory reckoned, far below 2^31.
    if (size < 0 || changes_.size() > inner) {
        std::vector<uint8_t> plain = withChanges(chunk, inner);
        // Both sizes, big-endian as the format keeps them.
        std::vector<uint8_t> with(8);
        for (int i = 0; i < 4; ++i)
            with[i] = with[4 + i] = static_cast<uint8_t>(plain.size() >> (24 - 8 * i));
        with.insert(with.end(), plain.begin(), plain.end());
        changes_.push_back({sizes, in.data() + in.at(), std::move(with)});
    }
    return true;
}

std::vector<uint8_t> Walk::withChanges(const ByteReader& whole, size_t first)
{
    std::vector<uint8_t> made;
    const uint8_t* at = whole.data();
    for (size_t i = first; i < changes_.size(); ++i) {
        made.insert(made.end(), at, changes_[i].from);
        made.insert(made.end(), changes_[i].with.begin(), changes_[i].with.end());
        at = changes_[i].to;
    }
    made.insert(made.end(), at, whole.data() + whole.size());
    changes_.resize(first);
    return made;
}

// The object types Allegro's reader decodes are walked, but for run-length
// sprites, whose runs are not walked here (the game has none): they are
// refused. The reader keeps every other type as its bytes.
bool Walk::contents(uint32_t type, ByteReader& in, int nesting)
{
    switch (type) {
    case DAT_FILE:
        return nesting < MAX_NESTING && objectList(in, nesting + 1, nullptr);
    case DAT_FONT:
        return font(in);
    case DAT_BITMAP:
    case DAT_C_SPRITE:
    case DAT_XC_SPRITE:
        return picture(in);
    case DAT_SAMPLE:
        return sample(in);
    case DAT_MIDI:
        return tune(in);
    case DAT_RLE_SPRITE:
        return false;
    default:
        return spend(allocation(in.size())) && in.skip(in.size());
    }
}

// A font: its format, 0 for ranges of glyphs, then its ranges, each with its
// depth (1 for bit patterns, else the depth of its glyphs' pictures), its
// first and last character and a glyph for each. Neither Allegro's grabber
// nor the game's generator writes the older formats (fixed glyphs of 8x8 or
// 8x16, or proportional 8-bit glyphs), which are refused. A font is either
// all bit patterns or all pictures: the reader crashes on a font that mixes
// them. Its glyphs, in all its ranges, are of nearly the same height.
bool Walk::font(ByteReader& in)
{
    uint32_t format = 0, ranges = 0;
    if (!in.be16(format) || format != 0 || !in.be16(ranges) || ranges == 0)
        return false;
    bool firstMono = false;
    uint32_t shortest = MAX_GLYPH_SIDE, tallest = 0;
    for (uint32_t range = 0; range < ranges; ++range) {
        uint32_t depth = 0;
        int32_t first = 0, last = 0;
        if (!in.u8(depth) || !in.be32(first) || !in.be32(last))
            return false;
        // The dat tool writes 8-bit glyph pictures as depth 0.
        bool mono = depth == 1;
        uint64_t bytesPerPixel = storedBytesPerPixel(depth == 0 ? 8 : static_cast<int>(depth));
        if (!mono && bytesPerPixel == 0)
            return false;
        if (range == 0)
            firstMono = mono;
        if (mono != firstMono || first < 0 || last < first || last > LAST_CODE_POINT)
            return false;
        for (int64_t c = first; c <= last; ++c) {
            uint32_t w = 0, h = 0;
            if (!in.be16(w) || !in.be16(h) || w > MAX_GLYPH_SIDE || h > MAX_GLYPH_SIDE)
                return false;
            uint64_t bytes = mono ? (w + 7) / 8 * static_cast<uint64_t>(h) : bytesPerPixel * w * h;
            if (!in.skip(bytes) || !spend(pictureMemory(w, h) + conversionMemory(w, h)))
                return false;
            shortest = std::min(shortest, h);
            tallest = std::max(tallest, h);
        }
    }
    return tallest - shortest <= MAX_GLYPH_HEIGHT_SPREAD;
}

// A bitmap or compiled sprite: depth, width and height, then its pixels.
bool Walk::picture(ByteReader& in)
{
    uint32_t depth = 0, w = 0, h = 0;
    if (!in.be16(depth) || !in.be16(w) || !in.be16(h))
        return false;
    uint64_t bytesPerPixel = storedBytesPerPixel(static_cast<int16_t>(depth));
    if (bytesPerPixel == 0)
        return false;
    return in.skip(bytesPerPixel * w * h) && spend(pictureMemory(w, h));
}

// A sample: bits (8 or 16, negative for stereo), frequency, length in
// sample frames, then the frames.
bool Walk::sample(ByteReader& in)
{
    uint32_t bits = 0, frequency = 0;
    int32_t length = 0;
    if (!in.be16(bits) || !in.be16(frequency) || !in.be32(length) || length < 0)
        return false;
    int16_t signedBits = static_cast<int16_t>(bits);
    if (signedBits != 8 && signedBits != 16 && signedBits != -8 && signedBits != -16)
        return false;
    uint64_t channels = signedBits < 0 ? 2 : 1;
    uint64_t bytes = static_cast<uint64_t>(length) * channels * (signedBits < 0 ? -signedBits : signedBits) / 8;
    return in.skip(bytes) && spend(bytes + 64);
}

// A MIDI tune: beat divisions, then Allegro's fixed count of tracks (32),
// each its length and bytes.
bool Walk::tune(ByteReader& in)
{
    uint32_t divisions = 0;
    if (!in.be16(divisions))
        return false;
    for (int track = 0; track < MIDI_TRACKS; ++track) {
        int32_t length = 0;
        if (!in.be32(length) || length < 0 || !in.skip(static_cast<uint64_t>(length)) ||
            !spend(static_cast<uint64_t>(length)))
            return false;
    }
    return spend(sizeof(MIDI));
}

// The datafile stream of a file's bytes: the bytes past the file's magic,
// unpacked when the magic says the file is packed. False for a file that is
// not a packfile, whose packing copies from the unwritten part of the ring,
// or that unpacks to more than the game reads. The bytes of a file that is
// not packed are moved into the stream, not copied.
bool streamOf(std::vector<uint8_t>& file, std::vector<uint8_t>& stream)
{
    ByteReader in(file);
    uint32_t magic = 0;
    if (!in.be32(magic))
        return false;
    if (magic == F_NOPACK_MAGIC) {
        file.erase(file.begin(), file.begin() + 4);
        stream.swap(file);
        return stream.size() <= static_cast<uint64_t>(MAX_DATAFILE_BYTES);
    }
    return magic == F_PACK_MAGIC && unpack(in, MAX_DATAFILE_BYTES + 1, stream) &&
           stream.size() <= static_cast<uint64_t>(MAX_DATAFILE_BYTES);
}

// Allegro's reader of a datafile's object list: the loader it keeps for
// nested datafiles, which load_datafile itself calls once it has read the
// datafile's magic, and after which it does nothing but close the file.
// Allegro has no call that loads a datafile from memory; this one reads a
// packfile. It opens each object as a chunk of that packfile, which Allegro
// refuses for a packfile made over a ByteReader (pack_fopen_vtable), so the
// approved stream is handed over through a packfile of Allegro's own kind
// over a private in-memory file.
using ObjectListLoader = void* (*)(PACKFILE*, long);
ObjectListLoader objectListLoader()
{
    for (int i = 0; i < MAX_DATAFILE_TYPES; ++i) {
        if (_datafile_type[i].type == DAT_FILE)
            return _datafile_type[i].load;
    }
    return nullptr;
}

} // namespace

DATAFILE* loadCheckedDatafile(const char* path, int* objects)
{
    // The file is read once, and unpacked once. Allegro's reader is handed
    // the bytes the walk approved, unpacked as the walk unpacked them, so the
    // two cannot read it differently, nor can the file change in between.
    std::vector<uint8_t> file, stream;
    if (!readFileBytes(path, MAX_DATAFILE_FILE_BYTES, file) || !streamOf(file, stream))
        return nullptr;
    file = std::vector<uint8_t>();
    ByteReader in(stream);
    uint32_t magic = 0;
    int count = 0;
    Walk walk;
    // Only the current datafile format: the much older one that Allegro's
    // reader also takes is not walked here, so it is refused.
    if (!in.be32(magic) || magic != DAT_MAGIC || !walk.objectList(in, 0, &count))
        return nullptr;
    walk.unpackWhole(stream);
    ObjectListLoader load = objectListLoader();
    PACKFILE* checked = load ? openMemoryPackfile(stream.data(), stream.size()) : nullptr;
    if (!checked)
        return nullptr;
    stream = std::vector<uint8_t>();
    DATAFILE* data = nullptr;
    if (pack_mgetl(checked) == DAT_MAGIC)
        data = static_cast<DATAFILE*>(load(checked, 0));
    pack_fclose(checked);
    if (data && objects)
        *objects = count;
    return data;
}
