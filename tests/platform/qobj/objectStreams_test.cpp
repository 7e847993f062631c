/*
 * Checks an in-memory object writer and the reader that takes its output back. The writer turns
 * each value into little-endian bytes and also keeps a tape of typed values; the reader runs over
 * plain bytes or over a writer, and in the second case also checks the width of each value. One
 * status passes through a whole chain of calls, and once it is negative the remaining calls do
 * nothing, so a test can check it once at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qobj/testing.h"

namespace nQOBJ100 {
namespace {

using V = tStreamValue;

TEST(tRecordingObjectWriterTest, WritesLittleEndianValuesAndKeepsTheTape) {
    tRecordingObjectWriter writer;
    int32_t status = 0;
    writer.writeU16(0x0102, status);
    writer.writeI16(-2, status);
    writer.writeI32(-3, status);
    writer.writeU32(0x0A0B0C0D, status);
    writer.writeU64(0x0102030405060708ull, status);
    writer.writeString("ab", status);
    EXPECT_EQ(status, 0);
    // Negative numbers are in two's complement, so -2 gives FE FF. A string is a 32-bit count
    // followed by its characters without a terminator: "ab" gives 2, 0, 0, 0, 'a', 'b'.
    EXPECT_EQ(writer.bytes(),
              (std::vector<uint8_t>{0x02, 0x01, 0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0x0D,
                                    0x0C, 0x0B, 0x0A, 8,    7,    6,    5,    4,    3,
                                    2,    1,    2,    0,    0,    0,    'a',  'b'}));
    EXPECT_EQ(writer.tape(), (tTape{V::u16(0x0102), V::i16(-2), V::i32(-3), V::u32(0x0A0B0C0D),
                                    V::u64(0x0102030405060708ull), V::string("ab")}));
    EXPECT_EQ(printTape({V::i32(-3), V::u32(7), V::string("x")}), "I32 -3\nU32 7\nString \"x\"\n");
}

TEST(tRecordingObjectWriterTest, AnErrorWritesNothingAndAFailureStopsThere) {
    tRecordingObjectWriter writer;
    int32_t status = -5;
    writer.writeU32(1, status);
    EXPECT_TRUE(writer.bytes().empty());
    status = 3;  // a warning does not stop writing
    // The write refused above does not count: value 1 is still written, value 2 fails, and value 3
    // is skipped because the status is then negative.
    writer.failAtValue(2, -77);
    writer.writeU32(1, status);
    writer.writeU32(2, status);
    writer.writeU32(3, status);
    EXPECT_EQ(status, -77);
    EXPECT_EQ(writer.tape(), (tTape{V::u32(1)}));
}

TEST(tBytesObjectReaderTest, ReadsBackWhatWasWritten) {
    tRecordingObjectWriter writer;
    int32_t status = 0;
    writer.writeI16(-7, status);
    writer.writeU32(0xFFFFFFFF, status);
    writer.writeString("AIADC", status);
    // Bit 40 lies in the upper half of the value, so losing either half's place would show on
    // reading.
    writer.writeU64(1ull << 40, status);
    tBytesObjectReader reader(writer);
    int16_t a = 0;
    uint32_t b = 0;
    std::string c;
    uint64_t d = 0;
    reader.readI16(a, status);
    reader.readU32(b, status);
    reader.readString(c, status);
    reader.readU64(d, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, 0xFFFFFFFFu);
    EXPECT_EQ(c, "AIADC");
    EXPECT_EQ(d, 1ull << 40);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(tBytesObjectReaderTest, TheEndOfInputFailsWithoutTouchingTheOutput) {
    const std::vector<uint8_t> bytes{1, 2, 3};
    tBytesObjectReader reader(bytes);
    int32_t status = 0;
    uint32_t value = 42;
    reader.readU32(value, status);
    EXPECT_EQ(status, testing::kStreamEnded);
    EXPECT_EQ(value, 42u);
    // The three bytes present are not taken in part: a read consumes its full width or nothing.
    EXPECT_EQ(reader.consumed(), 0u);
    // After an error nothing more is read, not even what would fit.
    uint16_t small = 9;
    reader.readU16(small, status);
    EXPECT_EQ(small, 9);
}

TEST(tBytesObjectReaderTest, AStringCountIsTrustedOnlyAsFarAsTheBytesReach) {
    // A count of 0xFFFFFFF0 followed by two bytes.
    const std::vector<uint8_t> bytes{0xF0, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    tBytesObjectReader reader(bytes);
    int32_t status = 0;
    std::string text = "kept";
    reader.readString(text, status);
    EXPECT_EQ(status, testing::kStreamEnded);
    EXPECT_EQ(text, "kept");
    // The four count bytes could be read, but only two of the 4294967280 characters follow. Count
    // and characters are consumed together or not at all.
    EXPECT_EQ(reader.consumed(), 0u);
}

TEST(tBytesObjectReaderTest, ARecordedStreamChecksWidthsButNotSignedness) {
    tRecordingObjectWriter writer;
    int32_t status = 0;
    writer.writeI32(-1, status);
    writer.writeU16(5, status);
    tBytesObjectReader reader(writer);
    uint32_t unsignedRead = 0;
    reader.readU32(unsignedRead, status);  // written signed, read unsigned: accepted
    EXPECT_EQ(status, 0);
    EXPECT_EQ(unsignedRead, 0xFFFFFFFFu);
    uint32_t wider = 7;
    reader.readU32(wider, status);
    // Only two bytes are left, yet the mismatch is reported and not the end of the stream: the
    // recorded width is checked first.
    EXPECT_EQ(status, testing::kStreamWidthMismatch);
    EXPECT_EQ(wider, 7u);
}

}  // namespace
}  // namespace nQOBJ100
