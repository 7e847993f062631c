/*
 * Exercises the DAC settings as a list of channel records that is written to, read from and cloned
 * through object streams. The settings hold a kept status: a storage failure found in one
 * operation is stored there and handed to later ones, which then write, read or clone nothing.
 * Most tests build records with the record helper, compare the written tapes, and then look at the
 * kept status and the check flag. Allocation failures are confined to small scopes so that only
 * the operation under test meets them.
 */
#include "qmior/aoRefactor/tAO_DACSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtl/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using V = nQOBJ100::tStreamValue;
using nQOBJ100::tTape;
using tRecord = tAO_DACSettings::tChannelRecord;

const nQOBJ100::tGUID kDevice(0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8});

// Builds a record whose identifier carries the DAC index, so two records with different indexes
// differ in more than one field. The status used for the identifier is local and dropped; a
// failure there can be noticed only through the record itself.
tRecord record(uint32_t dacIndex) {
    nQSTAT100::tStatus2 status;
    tRecord r;
    r.dacIndex = dacIndex;
    r.updateMode = 1;
    r.referenceCode = 6;
    r.identifier =
        nQRTL100::tGeneralIdentifier(kDevice, "AODAC", static_cast<int32_t>(dacIndex), status);
    return r;
}

using nQVELRU_TEST::deleteClone;
using nQVELRU_TEST::tapeOf;

class tAO_DACSettingsTest : public nQVELRU_TEST::tStandInFixture {
  protected:
    nQSTAT100::tStatus2 mStatus;
};

TEST_F(tAO_DACSettingsTest, ADefaultRecordWritesItsDefaults) {
    tAO_DACSettings dac;
    dac.addChannel(tRecord{}, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    int32_t status = 0;
    // The tape starts with the record count, here 1, followed by the values of the single record
    // and of the settings.
    EXPECT_EQ(tapeOf(dac, status),
              (tTape{V::u32(1), V::u32(0), V::i32(0), V::i32(1), V::i32(0), V::i32(0), V::i32(7),
                     V::u32(0), V::u32(0), V::u32(0), V::u32(0), V::string(""), V::i32(-1),
                     V::u32(0), V::u32(0xFFFFFFFF)}));
}

// A storage failure found by the check is kept and replayed into every later operation; a
// clone made before it is not touched.
TEST_F(tAO_DACSettingsTest, AKeptFailureReachesEveryLaterOperation) {
    tAO_DACSettings dac;
    dac.addChannel(record(3), mStatus);
    int32_t code = 0;
    // Taken while the settings are still good: the clone later supplies a valid stream and proves
    // that the failure stays with its source.
    nQOBJ100::iCloneable* earlier = dac.clone(code);
    ASSERT_NE(earlier, nullptr);
    const tTape goodTape = tapeOf(dac, code);
    ASSERT_EQ(code, 0);

    // Built before the failing scope; otherwise the first allocation, the one set to fail, could
    // be spent on the record instead of inside addChannel.
    const tRecord fourth = record(4);
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failGrowth(1);
        dac.addChannel(fourth, mStatus);
    }
    EXPECT_EQ(mStatus.code, -50352);
    EXPECT_STREQ(mStatus.getComponent(), "qvelru");
    EXPECT_STREQ(mStatus.getSourceFile(), "qmior/aoRefactor/tAO_DACSettings");
    // The source line tells the two storage failures apart: 170 when adding the record finds no
    // room, 179 when the record's own name has no storage.
    EXPECT_EQ(mStatus.getLine(), 170u);
    EXPECT_EQ(dac.getKeptStatus().code, -50352);
    ASSERT_EQ(dac.channels.size(), 1u);

    // Both a clean status and a warning of 5 are replaced by the kept error, and not even the
    // record count is written.
    for (int32_t entry : {0, 5}) {
        int32_t status = entry;
        EXPECT_TRUE(tapeOf(dac, status).empty());
        EXPECT_EQ(status, -50352) << "write entered with " << entry;
    }

    // The stream comes from the good clone, so the read can fail only through the kept status.
    // That no byte is consumed shows the check comes before the first value.
    nQOBJ100::tRecordingObjectWriter goodStream;
    dynamic_cast<tAO_DACSettings*>(earlier)->writeExternal(goodStream, code);
    nQOBJ100::tBytesObjectReader reader(goodStream);
    int32_t readStatus = 0;
    dac.readExternal(reader, readStatus);
    EXPECT_EQ(readStatus, -50352);
    EXPECT_EQ(reader.consumed(), 0u);

    nQSTAT100::tStatus2 clearStatus;
    dac.clearChannels(clearStatus);
    EXPECT_EQ(clearStatus.code, -50352);
    EXPECT_EQ(clearStatus.getLine(), 170u);
    nQSTAT100::tStatus2 addStatus;
    dac.addChannel(record(5), addStatus);
    EXPECT_EQ(addStatus.code, -50352);
    EXPECT_EQ(dac.channels.size(), 1u);

    int32_t cloneStatus = 0;
    EXPECT_EQ(dac.clone(cloneStatus), nullptr);
    EXPECT_EQ(cloneStatus, -50352);

    int32_t earlierStatus = 0;
    EXPECT_EQ(tapeOf(*dynamic_cast<tAO_DACSettings*>(earlier), earlierStatus), goodTape);
    EXPECT_EQ(earlierStatus, 0);
    deleteClone(earlier);
}

TEST_F(tAO_DACSettingsTest, ARecordWhoseNameHasNoStorageIsKept) {
    tAO_DACSettings dac;
    // The switch is on while record(1) is built as the argument, so its name loses its storage
    // before addChannel sees the record. It goes off again right after, so that the later checks
    // run with working storage.
    nQRTL100::testing::failStringAllocations(true);
    dac.addChannel(record(1), mStatus);
    nQRTL100::testing::failStringAllocations(false);
    EXPECT_EQ(mStatus.code, -50352);
    EXPECT_EQ(mStatus.getLine(), 179u);
    int32_t status = 0;
    EXPECT_TRUE(tapeOf(dac, status).empty());
    EXPECT_EQ(status, -50352);
}

TEST_F(tAO_DACSettingsTest, ACloneStartsWithAKeptStatusOfItsOwn) {
    tAO_DACSettings dac;
    // A positive code is a warning: the record is still added, and the 42 becomes the kept status.
    nQSTAT100::tStatus2 warning;
    warning.code = 42;
    dac.addChannel(record(0), warning);
    EXPECT_EQ(dac.getKeptStatus().code, 42);

    int32_t status = 0;
    nQOBJ100::iCloneable* clone = dac.clone(status);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(status, 42) << "the source replays its warning";
    auto* copy = dynamic_cast<tAO_DACSettings*>(clone);
    // The kept status is not cloned and the copy's check flag is 1, so the copy starts without the
    // source's history while holding the same records.
    EXPECT_EQ(copy->getKeptStatus().code, 0);
    EXPECT_EQ(copy->checkFlag, 1u);

    int32_t sourceStatus = 0;
    int32_t copyStatus = 0;
    // Each side gets its own status. The tapes match although one write ends with 42 and the other
    // with 0, so a kept warning, unlike a kept error, does not stop writing.
    EXPECT_EQ(tapeOf(*copy, copyStatus), tapeOf(dac, sourceStatus));
    EXPECT_EQ(sourceStatus, 42);
    EXPECT_EQ(copyStatus, 0);
    deleteClone(clone);
}

TEST_F(tAO_DACSettingsTest, ReadingReplacesTheRecordsAndClearsTheCheckFlag) {
    tAO_DACSettings source;
    source.addChannel(record(7), mStatus);
    source.addChannel(record(8), mStatus);
    source.reserved = 3;
    source.setRuntimePrimitiveID(4, mStatus);
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    source.writeExternal(writer, status);

    tAO_DACSettings target;
    // Three records against the two in the stream: if reading appended, five would be left, and if
    // it only overwrote, three.
    for (uint32_t i : {0u, 1u, 2u}) target.addChannel(record(i), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    nQOBJ100::tBytesObjectReader reader(writer);
    target.readExternal(reader, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reader.remaining(), 0u);
    ASSERT_EQ(target.channels.size(), 2u);
    EXPECT_EQ(target.channels[0].dacIndex, 7u);
    EXPECT_EQ(target.channels[1].dacIndex, 8u);
    EXPECT_EQ(target.checkFlag, 0u);
    // Writing the target again must give the source's tape, so every value the source wrote has
    // survived the read.
    EXPECT_EQ(tapeOf(target, status), writer.tape());
}

TEST_F(tAO_DACSettingsTest, AnErrorLeavesRecordsAndCheckFlagAlone) {
    tAO_DACSettings dac;
    nQSTAT100::tStatus2 error;
    // With an error on entry the call returns early: no record, and the check flag stays at its
    // initial 1. The good add further down brings it to 0.
    error.code = -1;
    dac.addChannel(record(0), error);
    EXPECT_TRUE(dac.channels.empty());
    EXPECT_EQ(dac.checkFlag, 1u);

    dac.addChannel(record(0), mStatus);
    ASSERT_EQ(dac.checkFlag, 0u);
    dac.clearChannels(error);
    EXPECT_EQ(dac.channels.size(), 1u);
    EXPECT_EQ(dac.checkFlag, 0u);
    EXPECT_EQ(error.code, -1);
    // An error that the caller passes in is not kept, so the settings remain usable afterwards;
    // compare the warning 42, which is kept.
    EXPECT_EQ(dac.getKeptStatus().code, 0);
}

// Whatever storage a read loses, the records that remain are never written as if whole.
TEST_F(tAO_DACSettingsTest, RecordsThatLostStorageWhileReadingAreNotWritten) {
    tAO_DACSettings source;
    source.addChannel(record(7), mStatus);
    source.addChannel(record(8), mStatus);
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t sourceStatus = 0;
    source.writeExternal(writer, sourceStatus);
    ASSERT_EQ(sourceStatus, 0);

    int lost = 0;
    // Fails the first allocation, then the second and so on, until a read meets no failure and
    // succeeds. The limit of 64 turns an endless loop into a test failure.
    for (uint64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 64u) << "the read never succeeded";
        // A new target for each round, because a kept failure from the round before would stop the
        // read at once.
        tAO_DACSettings target;
        nQOBJ100::tBytesObjectReader reader(writer);
        int32_t readStatus = 0;
        {
            nQVELRU_TEST::tFailNthGlobalAllocation failing(n);
            target.readExternal(reader, readStatus);
        }
        if (readStatus == 0) break;
        ASSERT_EQ(readStatus, -50352);
        ++lost;
        for (int32_t onEntry : {0, 5}) {
            int32_t code = onEntry;
            EXPECT_TRUE(tapeOf(target, code).empty()) << "write entered with " << onEntry;
            EXPECT_EQ(code, -50352) << "write entered with " << onEntry;
        }
    }
    // Without at least one failed read the loop would have proved nothing.
    EXPECT_GT(lost, 0);
}

// The record count comes from the stream: a huge one with nothing behind it must end at the
// stream's end, not reserve storage for it.
TEST_F(tAO_DACSettingsTest, AHugeCountEndsWithTheStream) {
    // A count of 4294967295 and then only four bytes, enough for the first value of a record but
    // not for the whole of it.
    const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
    tAO_DACSettings dac;
    nQOBJ100::tBytesObjectReader reader(bytes, sizeof bytes);
    int32_t status = 0;
    dac.readExternal(reader, status);
    EXPECT_EQ(status, nQOBJ100::testing::kStreamEnded);
    // The record cut short by the end of the stream is not left in the list.
    EXPECT_TRUE(dac.channels.empty());
    EXPECT_LE(dac.channels.capacity(), 1u) << "no more storage than the input could fill";
}

}  // namespace
}  // namespace nQVELR100
