// The clocked digital I/O device, timing and channel columns: the rows that have them, the
// attributes of the clocked digital I/O experts they set and the FIFO depth by board.
#include <gtest/gtest.h>

#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "support/initializerCells.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using namespace nQATTR100;
using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAttributeInitializerFunction;

// The device expert's attributes in the order of the device cell, then of the timing cell.
const std::vector<tHeldAttribute> kCDIODevice = {
    {6252, kHeld<uint64_t>},      {8970, kHeld<uint64_t>}, {4625, kHeldEnum<tOverwriteMode>},
    {6253, kHeld<uint64_t>},      {8971, kHeld<uint64_t>}, {5203, kHeldEnum<tRegenerationMode>},
    {8754, kHeldEnum<tWaitMode>}, {8880, kHeld<double>},   {8881, kHeldEnum<tWaitMode>},
    {8882, kHeld<double>},
};
// The order of entries is part of the check: the tests compare idsOf of this list with the
// requests the provider recorded, so moving an entry fails the test even when the same attributes
// are set.
const std::vector<tHeldAttribute> kCDIOTiming = {
    {4935, kHeldEnum<tSampleTimingType>},
    {4864, kHeldEnum<tAcquisitionType>},
    {4880, kHeld<uint64_t>},
    {4932, kHeld<double>},
    {6226, kHeld<tCellText>},
    {4865, kHeldEnum<tEdge>},
    {5731, kHeld<tCellTextList>},
    {8980, kHeld<uint64_t>},
    {8981, kHeld<uint64_t>},
    {12540, kHeld<uint32_t>},
};
const std::vector<tHeldAttribute> kCDIOChannel = {
    {8803, kHeldEnum<tDataTransferActiveTransferMode>},
    {8806, kHeldEnum<tDataTransferActiveTransferMode>},
    {8804, kHeldEnum<tInputDataTransferCondition>},
    {8807, kHeldEnum<tOutputDataTransferCondition>},
    {8805, kHeld<uint32_t>},
};

TEST(CDIOColumns, RowsWithCellsAreThoseWithAClockedDIORecord) {
    expectCellsExactlyWith(
        &tDeviceModelRecord::clockedDIO,
        {nQVELX100::kCDIODevice, nQVELX100::kCDIOTiming, nQVELX100::kCDIOChannel});
}

class CDIOCells : public tStandInFixture,
                  public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // The null check ends only this helper, not the calling test, because a fatal gtest assertion
    // returns from the function it stands in. The status is shared by successive runs, so a
    // failure in the first cell also shows up after the second.
    void run(nQVELX100::tModelInitializerColumn column) {
        tAttributeInitializerFunction cell = cellOf(GetParam(), column);
        ASSERT_NE(cell, nullptr);
        cell(mProvider, mStatus);
        EXPECT_EQ(mStatus.code, 0);
    }

    // gtest builds a new fixture for each test, so the request log starts empty, but it keeps
    // growing across several runs within one test.
    tRecordingAttributeProvider mProvider;
    nQSTAT100::tStatus2 mStatus;
};

// The device expert runs its two cells in turn on its one provider.
TEST_P(CDIOCells, DeviceThenTimingOnOneProvider) {
    // Both lists are held before the first cell runs. The first comparison then proves that the
    // device cell asks for nothing from the timing list, and the second expects the joined list
    // because the log still contains the device cell's requests.
    const auto device = joined(kCDIODevice, kCDIOTiming);
    holdAll(mProvider, device);
    run(nQVELX100::kCDIODevice);
    EXPECT_EQ(mProvider.requests(), idsOf(kCDIODevice));
    run(nQVELX100::kCDIOTiming);
    EXPECT_EQ(mProvider.requests(), idsOf(device));
    expectAllDefaultAndInRange(mProvider, device);

    // Unlike the AO cells: 4932 from 0, no hardware-timed single point, no timebase source.
    EXPECT_EQ(continuousBounds(heldAttribute<double>(mProvider, 4932)),
              (std::pair<double, double>(0.0, 2e7)));
    // The vectors are compared in order, so 10178 has to come before 10123.
    EXPECT_EQ(discreteValues(heldAttribute<int32_t>(mProvider, 4864)),
              (std::vector<int32_t>{10178, 10123}));
    expectDefault(heldAttribute<tCellText>(mProvider, 6226), u"");
    expectDefault(heldAttribute<tCellTextList>(mProvider, 5731), tCellTextList(1));
}

TEST_P(CDIOCells, FIFODepthIsTheOnlyAllowedBufferSize) {
    holdAll(mProvider, kCDIODevice);
    run(nQVELX100::kCDIODevice);
    // The record is dereferenced without a check, which relies on the suite being instantiated
    // with boards that have one.
    const uint64_t depth = GetParam()->clockedDIO->fifoDepth;
    // Both attributes must have the depth as their default and as their single discrete value.
    // With a depth of 2048, for example, the list is {2048} and no other size is accepted.
    for (nQATTR100::tAttributeID id : {8970, 8971}) {
        auto& attribute = heldAttribute<uint64_t>(mProvider, id);
        expectDefault<uint64_t>(attribute, depth);
        EXPECT_EQ(discreteValues(attribute), std::vector<uint64_t>{depth}) << id;
    }
}

TEST_P(CDIOCells, ChannelCellSetsTheChannelExpertsAttributes) {
    holdAll(mProvider, kCDIOChannel);
    run(nQVELX100::kCDIOChannel);
    EXPECT_EQ(mProvider.requests(), idsOf(kCDIOChannel));
    expectAllDefaultAndInRange(mProvider, kCDIOChannel);
}

// The same member pointer selects the boards here and the rows in the column test above, so a
// board that gains the record joins these tests without an edit.
INSTANTIATE_TEST_SUITE_P(BoardsWithClockedDIO, CDIOCells,
                         ::testing::ValuesIn(boardsWith(&tDeviceModelRecord::clockedDIO)),
                         boardName);

}  // namespace
}  // namespace nQVELRU_TEST
