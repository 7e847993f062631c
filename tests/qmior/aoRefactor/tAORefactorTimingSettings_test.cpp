/*
 * Checks how the timing record travels through the stream, above all its signed entries and its
 * list of DAC indexes in the middle. Most tests write one object with a recording writer and read
 * the bytes into a second that holds other values, so what the reader fails to replace shows. The
 * list is also tested without storage and with a count far beyond the data. A failed list
 * allocation is kept as a flag in the record, and writing and cloning refuse to go on while it is
 * set.
 */
#include "qmior/aoRefactor/tAORefactorTimingSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using V = nQOBJ100::tStreamValue;
using tRecord = tAORefactorTimingSettings::tTimingRecord;

// Writes the source and reads the bytes into the target.
int32_t roundTrip(const tAORefactorTimingSettings& source, tAORefactorTimingSettings& target) {
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    source.writeExternal(writer, status);
    nQOBJ100::tBytesObjectReader reader(writer);
    target.readExternal(reader, status);
    // Bytes left over mean that the reader stopped before the writer did, which counts as a
    // failure though both calls succeeded. An earlier error is kept as it is.
    if (status >= 0 && reader.remaining() != 0) status = -1;
    return status;
}

using tAORefactorTimingSettingsTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tAORefactorTimingSettingsTest, SignedEntriesKeepNegativeValues) {
    tAORefactorTimingSettings source;
    tRecord& r = source.record;
    int32_t tRecord::*const kSigned[] = {
        &tRecord::notFinite,       &tRecord::noStartTriggerA, &tRecord::noStartTriggerB,
        &tRecord::startTriggerC,   &tRecord::timingCommitted, &tRecord::startTriggerD,
        &tRecord::hardwareTimedA,  &tRecord::hardwareTimedB,  &tRecord::outputBufferNotEmpty,
        &tRecord::requestCondition};
    int32_t value = -1;
    // Gives the ten entries -1 down to -10, so no two are alike. The first is then replaced by the
    // lowest 32-bit value.
    for (auto entry : kSigned) r.*entry = value--;
    r.notFinite = INT32_MIN;

    tAORefactorTimingSettings target;
    ASSERT_EQ(roundTrip(source, target), 0);
    for (auto entry : kSigned) EXPECT_EQ(target.record.*entry, r.*entry);

    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    source.writeExternal(writer, status);
    // The tape counts from 0, so entry 5 is at index 4. Comparing with a signed value also checks
    // the type, which a plain round trip would not reveal.
    EXPECT_EQ(writer.tape()[4], V::i32(INT32_MIN)) << "entry 5 goes out signed";
    EXPECT_EQ(writer.tape()[15], V::i32(-10)) << "entry 16 goes out signed";
}

TEST_F(tAORefactorTimingSettingsTest, TheListIsWrittenInOrderAndReplacesTheTargets) {
    tAORefactorTimingSettings source;
    source.record.dacIndexes = {3, 1, 2};
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    source.writeExternal(writer, status);
    const auto& tape = writer.tape();
    ASSERT_GE(tape.size(), 22u);
    // Seventeen values come before the list. From index 17 on there are the count 3, the elements
    // 3, 1 and 2 in their own order, and then the next entry with its default of 1.
    EXPECT_EQ(std::vector<V>(tape.begin() + 17, tape.begin() + 22),
              (std::vector<V>{V::u32(3), V::u32(3), V::u32(1), V::u32(2), V::u32(1)}));

    tAORefactorTimingSettings target;
    target.record.dacIndexes = {9, 9, 9, 9, 9};
    ASSERT_EQ(roundTrip(source, target), 0);
    EXPECT_EQ(target.record.dacIndexes, (std::vector<uint32_t>{3, 1, 2}));
}

TEST_F(tAORefactorTimingSettingsTest, AListWithoutStorageIsReportedAndKept) {
    tAORefactorTimingSettings source;
    source.record.dacIndexes = {4, 5};
    tAORefactorTimingSettings copy;
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failCopy(1);
        // The failed copy does not throw; it leaves the object without its list and sets the flag
        // checked next.
        copy = source;
    }
    ASSERT_TRUE(copy.record.dacIndexesAllocationFailed);
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 3;
    copy.writeExternal(writer, status);
    EXPECT_EQ(status, -50352);
    // The flag is looked at before the first value is written, so no partial record reaches the
    // stream. The warning 3 does not prevent the error.
    EXPECT_TRUE(writer.tape().empty());
    int32_t cloneStatus = 0;
    EXPECT_EQ(copy.clone(cloneStatus), nullptr);
    EXPECT_EQ(cloneStatus, -50352);

    // Growth that fails while reading ends the read and stays recorded.
    nQOBJ100::tRecordingObjectWriter stream;
    status = 0;
    source.writeExternal(stream, status);
    tAORefactorTimingSettings target;
    nQOBJ100::tBytesObjectReader reader(stream);
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failGrowth(1);
        target.readExternal(reader, status);
    }
    EXPECT_EQ(status, -50352);
    EXPECT_TRUE(target.record.dacIndexesAllocationFailed);
    // Seventeen values, the count and the first element make 19. That element was read but found
    // no room, and reading ends there.
    EXPECT_EQ(reader.valuesRead(), 19u) << "nothing after the first element";
}

TEST_F(tAORefactorTimingSettingsTest, AHugeCountEndsWithTheStream) {
    tAORefactorTimingSettings source;
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    source.writeExternal(writer, status);
    // The first 18 values, then one element, 7; sized once (GCC 12 misreads a later growth).
    std::vector<uint8_t> bytes(18 * 4 + 4, 0);
    // The first 18 values take four bytes each, so the count, the eighteenth, starts at byte 17 *
    // 4 = 68.
    std::copy_n(writer.bytes().begin(), 18 * 4, bytes.begin());
    for (int i = 0; i < 4; ++i) bytes[17 * 4 + i] = 0xFF;  // the count
    bytes[18 * 4] = 7;

    tAORefactorTimingSettings target;
    nQOBJ100::tBytesObjectReader reader(bytes);
    target.readExternal(reader, status);
    EXPECT_EQ(status, nQOBJ100::testing::kStreamEnded);
    EXPECT_EQ(target.record.dacIndexes, (std::vector<uint32_t>{7}));
    // The input has 76 bytes, so at most 19 values. Reserving by the count of 0xFFFFFFFF would ask
    // for room for over four billion.
    EXPECT_LE(target.record.dacIndexes.capacity(), bytes.size() / 4)
        << "no more storage than the input could fill";
}

}  // namespace
}  // namespace nQVELR100
