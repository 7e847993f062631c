/*
 * Records what the stream helpers write as a tape of typed values and reads the same tape back, so
 * both the wire order and the round trip are pinned. The int32_t status is passed by reference
 * from call to call, which lets one check at the end cover a whole chain of writes and reads. The
 * clone tests work through class registrations held by the fixture, one of which creates the wrong
 * class on purpose. The last test runs the parameter block check with each kind of incoming
 * status.
 */
#include "qmior/tSettingsFrame.h"

#include <gtest/gtest.h>

#include <vector>

#include "package/tClassFrame.h"
#include "qhost/testing.h"
#include "qmior/tParameterBlockValidateHelper.h"
#include "qobj/testing.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using V = nQOBJ100::tStreamValue;
using nQOBJ100::tBytesObjectReader;
using nQOBJ100::tRecordingObjectWriter;
using nQOBJ100::tTape;

TEST(tSettingsFrameStreamTest, ListsAreACountAndTheirElements) {
    tRecordingObjectWriter writer;
    int32_t status = 0;
    writeU32List(writer, {}, status);
    writeU32List(writer, {5, 6}, status);
    // An empty list still writes its count, so the tape starts with a lone 0. The second list
    // follows as count 2 and then 5 and 6.
    EXPECT_EQ(writer.tape(), (tTape{V::u32(0), V::u32(2), V::u32(5), V::u32(6)}));

    tBytesObjectReader reader(writer);
    // The list starts with three stale elements, so a read that appended, or that kept the tail of
    // a longer list, would show.
    std::vector<uint32_t> list{9, 9, 9};
    readU32List(reader, list, status);
    EXPECT_TRUE(list.empty()) << "an empty list reads back empty";
    list = {9, 9, 9};
    readU32List(reader, list, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(list, (std::vector<uint32_t>{5, 6})) << "exactly the elements of the stream";
}

TEST(tSettingsFrameStreamTest, AListCountFromTheStreamIsNotTrusted) {
    // Claims 0xFFFFFFFF elements and holds two.
    const std::vector<uint8_t> bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0};
    // The words are little-endian: the count is 0xFFFFFFFF, then come the elements 1 and 2.
    // Reading the third element finds no bytes left and sets the status.
    tBytesObjectReader reader(bytes);
    std::vector<uint32_t> list{7};
    int32_t status = 0;
    readU32List(reader, list, status);
    EXPECT_EQ(status, nQOBJ100::testing::kStreamEnded);
    // Elements read before the end are kept, while the 7 that was in the list is gone.
    EXPECT_EQ(list, (std::vector<uint32_t>{1, 2}));
    // The bound is above 2 because a vector may grow its storage in steps larger than one element.
    EXPECT_LE(list.capacity(), 16u) << "storage follows the elements read, not the count";
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(tSettingsFrameStreamTest, SplitValuesAndScaledValues) {
    tRecordingObjectWriter writer;
    int32_t status = 0;
    writeSplitU64(writer, 0x0000000100000002ull, status);
    writeScaledRange(writer, {{-5, -3, 1}, {10, 0, 2}}, status);
    // The high half of a split value goes first, so 0x0000000100000002 becomes 1 and then 2. A
    // scaled value is a 32-bit mantissa followed by a 16-bit exponent and a 16-bit unit, with the
    // minimum ahead of the maximum.
    EXPECT_EQ(writer.tape(), (tTape{V::u32(1), V::u32(2), V::i32(-5), V::i16(-3), V::i16(1),
                                    V::i32(10), V::i16(0), V::i16(2)}));
    tBytesObjectReader reader(writer);
    uint64_t split = 0;
    tScaledRange range{};
    readSplitU64(reader, split, status);
    readScaledRange(reader, range, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(split, 0x0000000100000002ull);
    EXPECT_EQ(range.minimum.mantissa, -5);
    EXPECT_EQ(range.minimum.exponent, -3);
    EXPECT_EQ(range.maximum.unit, 2);

    // With an error already in the status the writers add nothing, so a failed chain leaves no
    // half-written value behind.
    int32_t failed = -1;
    tRecordingObjectWriter none;
    writeSplitU64(none, 1, failed);
    writeScaledValue(none, {1, 0, 1}, failed);
    EXPECT_TRUE(none.tape().empty());
}

TEST(tSettingsFrameStreamTest, LocalStatusMergesBackByTheCommonRule) {
    // An error set locally replaces a warning of the caller: 6 with local -5 ends as -5. A local
    // warning reaches a caller that held 0, as in 0 with local 4.
    struct {
        int32_t caller, local, expected;
    } cases[] = {{0, 0, 0}, {0, -5, -5}, {0, 4, 4}, {6, 6, 6}, {6, -5, -5}};
    for (const auto& c : cases) {
        int32_t caller = c.caller;
        {
            // The local status starts from the caller's code and merges back when it is destroyed,
            // so the inner block must end before the caller is checked.
            tLocalStreamStatus local(caller, "qmior/eeprom/tEEPROMSettings", 1);
            EXPECT_EQ(local.code(), c.caller);
            local.code() = c.local;
        }
        EXPECT_EQ(caller, c.expected) << c.caller << " with local " << c.local;
    }
}

// A settings class whose registered creator answers an object of another class.
class tOtherSettings : public tSettingsFrame<tOtherSettings> {
    QVELRU_CLASS_FRAME()
  public:
    void writeExternal(nQOBJ100::iObjectWriter&, int32_t&) const override {}
    void readExternal(nQOBJ100::iObjectReader&, int32_t&) override {}
};
QVELRU_DEFINE_CLASS_FRAME(tOtherSettings, nQRTL100::tPrimitiveSettings)

class tOddSettings : public tSettingsFrame<tOddSettings> {
    QVELRU_CLASS_FRAME()
  public:
    void writeExternal(nQOBJ100::iObjectWriter&, int32_t&) const override {}
    void readExternal(nQOBJ100::iObjectReader&, int32_t&) override {}
};
QVELRU_DEFINE_CLASS_FRAME(tOddSettings, nQRTL100::tPrimitiveSettings)

class tSettingsFrameCloneTest : public nQVELRU_TEST::tStandInFixture {
  protected:
    nQOBJ100::tClassImplementation mOther{"test::tOtherSettings", &createInstance<tOtherSettings>,
                                          &destroyInstance, &tOtherSettings::kClassIDWord};
    // Pairs the class ID of tOddSettings with the creator of tOtherSettings, so cloning a
    // tOddSettings yields a tOtherSettings.
    nQOBJ100::tClassImplementation mOdd{"test::tOddSettings", &createInstance<tOtherSettings>,
                                        &destroyInstance, &tOddSettings::kClassIDWord};
};

TEST_F(tSettingsFrameCloneTest, AForeignInstanceIsDeletedThroughItsOwnClass) {
    tOddSettings odd;
    int32_t status = 0;
    // The instance made for the clone has the wrong class, so the caller gets null and an error.
    // The count of 1 below shows that the instance was deleted under the name of its real class
    // and not leaked.
    EXPECT_EQ(odd.clone(status), nullptr);
    EXPECT_EQ(status, kErrWrongClass);
    EXPECT_EQ(nQOBJ100::testing::deletedCount("test::tOtherSettings"), 1u);

    // An incoming error gives null as well and keeps its own code, here -3.
    int32_t failed = -3;
    EXPECT_EQ(odd.clone(failed), nullptr);
    EXPECT_EQ(failed, -3);
}

TEST_F(tSettingsFrameCloneTest, ACloneThatCannotBeAllocatedFails) {
    tOtherSettings other;
    // Armed only after the object to be cloned exists, so the allocation that fails is one made
    // inside clone().
    nQHOST::testing::failNthAllocation(1);
    int32_t status = 0;
    EXPECT_EQ(other.clone(status), nullptr);
    EXPECT_EQ(status, kErrAllocationFailed);
}

TEST_F(tSettingsFrameCloneTest, ValidateParameterBlock) {
    const uint32_t block = 0;
    struct {
        const void* block;
        int32_t statusIn, statusOut;
    } cases[] = {{nullptr, 0, -50004}, {nullptr, 5, -50004}, {nullptr, -9, -9}, {&block, 0, 0}};
    // A null block raises -50004 over success and over the warning 5, but the earlier error -9
    // stays. A non-null block leaves the status at 0, even though the word it points to is zero.
    for (const auto& c : cases) {
        nQSTAT100::tStatus2 status;
        status.code = c.statusIn;
        validateParameterBlock(c.block, status);
        EXPECT_EQ(status.code, c.statusOut) << c.statusIn;
        // The source details are checked only where the validation raised the error itself. The -9
        // row was given a bare code, so it has no details from here.
        if (c.statusOut == -50004) {
            EXPECT_STREQ(status.getComponent(), "qvelru");
            EXPECT_STREQ(status.getSourceFile(), "qmior/tParameterBlockValidateHelper");
            EXPECT_EQ(status.getLine(), 29u);
        }
    }
}

}  // namespace
}  // namespace nQVELR100
