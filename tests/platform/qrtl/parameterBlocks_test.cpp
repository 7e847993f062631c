/*
 * Tests fixed-size parameter blocks, which pack values back to back in call order and hand them
 * out again from the start. Reading and writing keep separate positions, so a block can be read
 * straight after it was written. A call that does not fit moves no position, leaves the caller's
 * variable alone and puts a warning into the status. The last test reads objects out of a block
 * through a reader that reports into a plain int32_t.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qobj/tGUID.h"
#include "qrtl/iControlParameterBlock.h"

namespace nQRTL100 {
namespace {

TEST(tControlParameterBlockTest, PacksLittleEndianInCallOrderAndReadsBack) {
    // 1 + 2 + 4 + 8 + 4 = 19 bytes; the string takes 8, a 32-bit unit count and two 2-byte units.
    tFixedSizeControlParameterBlock block(19);
    nQSTAT100::tStatus2 status;
    block.writeU8(0xAB, status);
    block.writeI16(-2, status);
    block.writeU32(0x01020304, status);
    block.writeWideString(u"P0", status);
    block.writeI32(-1, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(block.getWritePosition(), 19u);
    const std::vector<uint8_t> bytes(block.getBufferPtr(), block.getBufferPtr() + 19);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAB, 0xFE, 0xFF, 4, 3, 2, 1, 2, 0, 0, 0, 'P', 0, '0', 0,
                                           0xFF, 0xFF, 0xFF, 0xFF}));
    uint8_t a = 0;
    int16_t b = 0;
    uint32_t c = 0;
    std::u16string d;
    int32_t e = 0;
    block.readU8(a, status);
    block.readI16(b, status);
    block.readU32(c, status);
    block.readWideString(d, status);
    block.readI32(e, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(a, 0xAB);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x01020304u);
    EXPECT_EQ(d, u"P0");
    EXPECT_EQ(e, -1);
}

TEST(tControlParameterBlockTest, AnOverrunWritesNothingAndWarns) {
    tFixedSizeControlParameterBlock block(6);
    nQSTAT100::tStatus2 status;
    block.writeU32(1, status);
    block.writeU32(2, status);  // does not fit
    EXPECT_EQ(status.code, kBlockOverrunWarning);
    EXPECT_EQ(block.getWritePosition(), 4u);
    block.writeWideString(u"x", status);  // 6 bytes: does not fit either
    EXPECT_EQ(block.getWritePosition(), 4u);
    double value = 1.5;
    block.readF64(value, status);
    EXPECT_EQ(value, 1.5);

    // A unit count read from the block is bounded by the block.
    tFixedSizeControlParameterBlock hostile(8);
    nQSTAT100::tStatus2 readStatus;
    // As a unit count this asks for 0xFFFFFFFE bytes, while only 4 bytes follow it in the block.
    hostile.writeU32(0x7FFFFFFF, readStatus);
    std::u16string text = u"kept";
    hostile.readWideString(text, readStatus);
    EXPECT_EQ(readStatus.code, kBlockOverrunWarning);
    EXPECT_EQ(text, u"kept");
}

TEST(tControlParameterBlockTest, ObjectReaderTakesGUIDsBackToBack) {
    tFixedSizeControlParameterBlock block(32);
    // Byte i holds i, so the first byte of the second GUID must read 16.
    for (uint32_t i = 0; i < 32; ++i) block.getBufferPtr()[i] = static_cast<uint8_t>(i);
    tControlBlockObjectReader reader(block);
    nQOBJ100::tGUID first, second, third;
    int32_t status = 0;
    first.readExternal(reader, status);
    second.readExternal(reader, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(first.bytes()[15], 15);
    EXPECT_EQ(second.bytes()[0], 16);
    third.readExternal(reader, status);
    EXPECT_EQ(status, -88320);
    EXPECT_TRUE(third.isZero());
}

}  // namespace
}  // namespace nQRTL100
