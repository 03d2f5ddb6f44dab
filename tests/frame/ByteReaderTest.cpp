/*
 * Tests ByteReader, a bounds-checked reader over a byte vector, and readFileBytes. Offset reads
 * succeed only when the whole field lies inside the bytes. Cursor reads advance past what they
 * read, and a failed one leaves the cursor and output unchanged. part() hands out a reader over
 * just the next bytes. readFileBytes accepts a file only up to a size limit.
 */
#include "frame/checked/ByteReader.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Five bytes, so a 4-byte read fits only from offset 0 or 1.
const std::vector<uint8_t> BYTES = {0x12, 0x34, 0x56, 0x78, 0x9a};

TEST(ByteReaderTest, ReadsEachWidthInBothOrdersAndNothingPastTheEnd)
{
    ByteReader in(BYTES);
    struct Case {
        const char* field;
        uint64_t at;
        // A member pointer lets one loop run every width, since all share this signature.
        bool (ByteReader::*read)(uint64_t, uint32_t&) const;
        bool inside;
        uint32_t value;
    };
    const Case cases[] = {
        {"u8", 4, &ByteReader::u8At, true, 0x9a},
        {"u8", 5, &ByteReader::u8At, false, 0},
        {"le16", 0, &ByteReader::le16At, true, 0x3412},
        {"be16", 0, &ByteReader::be16At, true, 0x1234},
        {"le16", 3, &ByteReader::le16At, true, 0x9a78},
        {"le16", 4, &ByteReader::le16At, false, 0},
        {"le32", 1, &ByteReader::le32At, true, 0x9a785634},
        {"be32", 1, &ByteReader::be32At, true, 0x3456789a},
        {"le32", 2, &ByteReader::le32At, false, 0},
        {"be32", UINT64_MAX - 1, &ByteReader::be32At, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        // Example: le32 at 2 needs bytes 2..5, one past the end; at UINT64_MAX - 1 the end offset
        // would overflow, and the read is still refused.
        EXPECT_EQ((in.*c.read)(c.at, value), c.inside) << c.field << " at " << c.at;
        EXPECT_EQ(value, c.value) << c.field << " at " << c.at;
    }
    // 0xfffffffe read little-endian into an int32_t gives -2.
    const std::vector<uint8_t> minusTwo = {0xfe, 0xff, 0xff, 0xff};
    int32_t negative = 0;
    EXPECT_TRUE(ByteReader(minusTwo).le32At(0, negative));
    EXPECT_EQ(negative, -2);
}

TEST(ByteReaderTest, TheCursorMovesPastWhatItReadsAndStaysWhereAReadFails)
{
    ByteReader in(BYTES);
    uint32_t first = 0, second = 0, kept = 7;
    ASSERT_TRUE(in.be16(first));
    ASSERT_TRUE(in.le16(second));
    EXPECT_EQ(first, 0x1234u);
    EXPECT_EQ(second, 0x7856u);
    // The cursor is at 4 with one byte left, so the 4-byte read fails.
    EXPECT_FALSE(in.le32(kept));
    EXPECT_EQ(kept, 7u);
    EXPECT_EQ(in.at(), 4u);
    // A failed skip leaves the cursor at 4, so next() still yields 0x9a, then -1 at the end.
    EXPECT_FALSE(in.skip(2));
    EXPECT_EQ(in.next(), 0x9a);
    EXPECT_EQ(in.next(), -1);

    // A part is read on its own, from its start, and ends where it ends.
    ASSERT_TRUE(in.seek(1));
    ByteReader part;
    // From offset 1 the part covers 0x34 0x56 and moves the outer cursor to 3.
    ASSERT_TRUE(in.part(2, part));
    EXPECT_EQ(in.at(), 3u);
    uint32_t inPart = 0;
    EXPECT_FALSE(part.be32(inPart));
    EXPECT_TRUE(part.be16(inPart));
    EXPECT_EQ(inPart, 0x3456u);
    EXPECT_FALSE(in.part(3, part));
    EXPECT_FALSE(in.seek(6));
}

TEST(ByteReaderTest, TheCursorReadsBigEndianWordsUnsignedAndSigned)
{
    // The trailing 0x01 leaves one byte after two words, so a third be32 fails.
    const std::vector<uint8_t> words = {0x80, 0x00, 0x00, 0x02, 0xff, 0xff, 0xff, 0xfe, 0x01};
    ByteReader in(words);
    uint32_t high = 0;
    int32_t minusTwo = 0, kept = 5;
    ASSERT_TRUE(in.be32(high));
    EXPECT_EQ(high, 0x80000002u);
    ASSERT_TRUE(in.be32(minusTwo));
    EXPECT_EQ(minusTwo, -2);
    EXPECT_EQ(in.at(), 8u);
    EXPECT_FALSE(in.be32(kept));
    EXPECT_EQ(kept, 5);
    EXPECT_EQ(in.at(), 8u);
}

TEST(ByteReaderTest, ReadsAWholeFileUpToItsLimit)
{
    TempDir dir;
    std::vector<uint8_t> large(200 * 1024 + 3);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7);
    std::string path = dir.path() + "/file";
    writeFileBytes(path, large);

    std::vector<uint8_t> read;
    EXPECT_TRUE(readFileBytes(path.c_str(), large.size(), read));
    EXPECT_EQ(read, large);
    // A limit one below the file's size refuses it and empties the output.
    EXPECT_FALSE(readFileBytes(path.c_str(), large.size() - 1, read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(readFileBytes((dir.path() + "/none").c_str(), 10, read));
}

} // namespace
