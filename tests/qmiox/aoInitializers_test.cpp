// The AO device, timing and channel columns: the rows that have them, the attributes of the AO
// experts they set, what differs by board, and the timing head on a timing expert of each
// engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/tTimingExpertAttributeProvider.h"
#include "support/initializerCells.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using namespace nQATTR100;
using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAttributeInitializerFunction;

// Decides which timing head a board gets: the newer one on Dravik, the older one on the other
// engines.
bool isDravik(const tDeviceModelRecord* model) {
    return model->engineTag == nQVELRLP100::kEngineTagDravik;
}

// The attributes of the AO experts, in the order of their cells.
const std::vector<tHeldAttribute> kAODevice = {
    {6253, kHeld<uint64_t>},
    {8971, kHeld<uint64_t>},
    {8881, kHeldEnum<tWaitMode>},
    {8882, kHeld<double>},
    {5203, kHeldEnum<tRegenerationMode>},
};

// These come before kAOTiming in the timing cell of boards that are not Dravik.
const std::vector<tHeldAttribute> kOlderTimingHead = {
    {4931, kHeld<tCellText>},
    {5269, kHeld<double>},
    {4869, kHeld<uint32_t>},
    {5719, kHeld<tCellTextList>},
};
// The Dravik counterpart has three entries and no uint32_t among them, which is why the list of
// words stays empty in one branch of LeavesTheOtherEnginesHeadAlone.
const std::vector<tHeldAttribute> kNewerTimingHead = {
    {4886, kHeld<tCellText>},
    {4885, kHeld<double>},
    {8814, kHeld<tCellTextList>},
};
// The part of the timing cell that follows the head and is the same list for both engines. The
// cell's full order is the head and then these, as joined by timing().
const std::vector<tHeldAttribute> kAOTiming = {
    {6379, kHeld<uint32_t>},
    {4867, kHeld<double>},
    {4872, kHeld<tCellText>},
    {6380, kHeldEnum<tEdge>},
    {4865, kHeldEnum<tEdge>},
    {8941, kHeld<uint32_t>},
    {8942, kHeld<uint32_t>},
    {8943, kHeldEnum<tWaitMode>},
    {4932, kHeld<double>},
    {5011, kHeld<int32_t>},  // the trigger types are plain integers
    {6230, kHeld<double>},
    {6344, kHeldEnum<tDigitalWidthUnits>},
    {5127, kHeld<tCellText>},
    {5124, kHeldEnum<tEdge>},
    {1412, kHeld<tCellTextList>},
    {5016, kHeld<tCellText>},
    {5015, kHeldEnum<tSlope>},
    {5014, kHeld<double>},
    {5013, kHeld<double>},
    {8755, kHeldEnum<tCoupling>},
    {5120, kHeld<tCellText>},
    {5121, kHeldEnum<tWindowTriggerCondition1>},
    {5123, kHeld<double>},
    {5122, kHeld<double>},
    {8756, kHeldEnum<tCoupling>},
    {4966, kHeld<int32_t>},
    {4985, kHeld<tCellText>},
    {4992, kHeldEnum<tLevel>},
    {4976, kHeld<tCellText>},
    {4977, kHeldEnum<tActiveLevel>},
    {4969, kHeld<double>},
    {4968, kHeld<double>},
    {8758, kHeldEnum<tCoupling>},
    {4979, kHeld<tCellText>},
    {4980, kHeldEnum<tWindowTriggerCondition2>},
    {4982, kHeld<double>},
    {4981, kHeld<double>},
    {8759, kHeldEnum<tCoupling>},
    {4864, kHeldEnum<tAcquisitionType>},
    {4880, kHeld<uint64_t>},
    {4935, kHeldEnum<tSampleTimingType>},
    {6226, kHeld<tCellText>},
    {5731, kHeld<tCellTextList>},
    {8608, kHeld<uint32_t>},
    {8981, kHeld<uint64_t>},
    {12540, kHeld<uint32_t>},
};

// Expected on all boards with an analog output record, whatever their engine.
const std::vector<tHeldAttribute> kAOChannel = {
    {307, kHeld<uint32_t>},
    {6202, kHeld<uint32_t>},
    {6287, kHeld<uint32_t>},
    {6438, kHeld<tCellText>},
    {6286, kHeldEnum<tTerminalConfiguration>},
    {6271, kHeldEnum<tChannelType>},
    {4360, kHeldEnum<tUsageTypeAO>},
    {4484, kHeldEnum<tVoltageUnits>},
    {4486, kHeld<double>},
    {4487, kHeld<double>},
    {4361, kHeldEnum<tCurrentUnits>},
    {6192, kHeld<uint32_t>},
    {304, kHeld<uint32_t>},
    {6204, kHeldEnum<tOutputDataTransferCondition>},
    {308, kHeldEnum<tDataTransferActiveTransferMode>},
    {6190, kHeld<double>},
    {6189, kHeld<double>},
    {6194, kHeld<double>},
    {306, kHeldEnum<tSourceSelection>},
    {8786, kHeld<tCellText>},
    {8789, kHeld<double>},
    {8787, kHeldEnum<tSourceSelection>},
    {8788, kHeld<tCellText>},
    {6187, kHeldEnum<tResolutionType>},
    {6188, kHeld<double>},
};

// The qualified names are columns of the initializer table. The unqualified kAODevice, kAOTiming
// and kAOChannel in this file are the attribute lists above, so dropping the qualifier would
// change the meaning.
TEST(AOColumns, RowsWithCellsAreThoseWithAnAORecord) {
    expectCellsExactlyWith(&tDeviceModelRecord::analogOutput,
                           {nQVELX100::kAODevice, nQVELX100::kAOTiming, nQVELX100::kAOChannel});
}

// The parameter is a model record with analogOutput set, which lets the tests dereference that
// pointer without a check.
class AOCells : public tStandInFixture,
                public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // Runs the board's cell of the column on a provider holding the attributes.
    void run(nQVELX100::tModelInitializerColumn column,
             const std::vector<tHeldAttribute>& attributes) {
        // The attributes have to be on the provider before the cell runs, because the cell looks
        // them up there by ID.
        holdAll(mProvider, attributes);
        tAttributeInitializerFunction cell = cellOf(GetParam(), column);
        // A null cell would be called on the next line, so the test of this board stops here.
        ASSERT_NE(cell, nullptr);
        cell(mProvider, mStatus);
        EXPECT_EQ(mStatus.code, 0);
    }
    // Puts the head that belongs to the board's engine in front of the shared timing list.
    std::vector<tHeldAttribute> timing() const {
        return joined(isDravik(GetParam()) ? kNewerTimingHead : kOlderTimingHead, kAOTiming);
    }

    tRecordingAttributeProvider mProvider;
    nQSTAT100::tStatus2 mStatus;
};

TEST_P(AOCells, EachCellSetsItsExpertsAttributesInOrder) {
    const struct {
        const char* name;
        nQVELX100::tModelInitializerColumn column;
        std::vector<tHeldAttribute> attributes;
    } cells[] = {
        {"device", nQVELX100::kAODevice, kAODevice},
        {"timing", nQVELX100::kAOTiming, timing()},
        {"channel", nQVELX100::kAOChannel, kAOChannel},
    };
    // The name of the column goes into the trace, as the checks in this loop are the same lines
    // for all three cells.
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        // A new provider for each cell; otherwise requests() would still contain the IDs that the
        // cells before it asked for.
        mProvider = tRecordingAttributeProvider();
        run(c.column, c.attributes);
        EXPECT_EQ(mProvider.requests(), idsOf(c.attributes));
        expectAllDefaultAndInRange(mProvider, c.attributes);
    }
}

TEST_P(AOCells, BufferSizeAndResolutionComeFromTheAORecord) {
    const auto& ao = *GetParam()->analogOutput;
    // Both cells run on one provider, since the buffer size is set by the device cell and the
    // resolution by the channel cell.
    run(nQVELX100::kAODevice, kAODevice);
    run(nQVELX100::kAOChannel, kAOChannel);

    auto& bufferSize = heldAttribute<uint64_t>(mProvider, 8971);
    expectDefault<uint64_t>(bufferSize, ao.bufferSize);
    // The default is also the upper bound: a record with a buffer size of 2048 gives the default
    // 2048 and the range 0 to 2048.
    EXPECT_EQ(continuousBounds(bufferSize), (std::pair<uint64_t, uint64_t>(0, ao.bufferSize)));

    auto& resolution = heldAttribute<double>(mProvider, 6188);
    expectDefault<double>(resolution, ao.resolution);
    // The record's resolution is the one permitted value, so 16 gives the list {16.0}.
    EXPECT_EQ(discreteValues(resolution), std::vector<double>{double(ao.resolution)});
}

// Spells out the expected values per model instead of reading them from the record, so a wrong
// record is noticed too. PCI-Z890 has shorter lists of start and pause types, and PXIe-Z866 is the
// one without 12522 among its acquisition types.
TEST_P(AOCells, WhatDiffersByBoard) {
    const std::vector<int32_t> allStartTypes = {10099, 10103, 10150, 10230};
    const std::vector<int32_t> allPauseTypes = {10101, 10103, 10152, 10230};
    const std::vector<int32_t> bothCouplings = {10045, 10050};
    const std::vector<int32_t> withSinglePoint = {10178, 10123, 12522};
    const struct {
        const char* model;
        uint64_t bufferSize;
        double resolution;
        uint32_t divisorMaximum;
        const char16_t* timebase;
        std::vector<int32_t> startTypes, pauseTypes, couplings, acquisitionTypes;
    } cases[] = {
        {"PCI-Z820", 2048, 16, 16777216, u"MasterTimebase", allStartTypes, allPauseTypes,
         bothCouplings, withSinglePoint},
        {"PCI-Z822", 2048, 16, 16777216, u"MasterTimebase", allStartTypes, allPauseTypes,
         bothCouplings, withSinglePoint},
        {"PCI-Z840", 33554432, 12, 16777216, u"MasterTimebase", allStartTypes, allPauseTypes,
         bothCouplings, withSinglePoint},
        {"PCI-Z850", 33554432, 16, 16777216, u"MasterTimebase", allStartTypes, allPauseTypes,
         bothCouplings, withSinglePoint},
        {"PXI-Z840", 33554432, 12, 16777216, u"MasterTimebase", allStartTypes, allPauseTypes,
         bothCouplings, withSinglePoint},
        {"PXI-Z850", 33554432, 16, 16777216, u"MasterTimebase", allStartTypes, allPauseTypes,
         bothCouplings, withSinglePoint},
        {"PCI-Z890",
         8191,
         16,
         4294967295,
         u"20MHzTimebase",
         {10150, 10230},
         {10152, 10230},
         {10050},
         withSinglePoint},
        {"PXIe-Z866",
         8191,
         16,
         4294967295,
         u"20MHzTimebase",
         allStartTypes,
         allPauseTypes,
         {10050},
         {10178, 10123}},
    };
    // Matched by model name, so the order of the cases is free.
    const auto* c = std::find_if(std::begin(cases), std::end(cases), [](const auto& c) {
        return std::string(c.model) == GetParam()->modelName;
    });
    // A board that gains an analog output record fails here until it has a case of its own.
    ASSERT_NE(c, std::end(cases));
    run(nQVELX100::kAODevice, kAODevice);
    run(nQVELX100::kAOTiming, timing());
    run(nQVELX100::kAOChannel, kAOChannel);

    EXPECT_EQ(heldAttribute<uint64_t>(mProvider, 8971).getDefaultValue(), c->bufferSize);
    EXPECT_EQ(heldAttribute<double>(mProvider, 6188).getDefaultValue(), c->resolution);
    // The lower bound is 2 on all boards; the maximum is what varies.
    EXPECT_EQ(continuousBounds(heldAttribute<uint32_t>(mProvider, 6379)),
              (std::pair<uint32_t, uint32_t>(2, c->divisorMaximum)));
    expectDefault(heldAttribute<tCellText>(mProvider, 4872), c->timebase);
    EXPECT_EQ(discreteValues(heldAttribute<int32_t>(mProvider, 5011)), c->startTypes);
    EXPECT_EQ(discreteValues(heldAttribute<int32_t>(mProvider, 4966)), c->pauseTypes);
    // All four coupling attributes share one expected list. They are enum attributes in kAOTiming
    // and are read here through their int32_t values.
    for (nQATTR100::tAttributeID coupling : {8755, 8756, 8758, 8759})
        EXPECT_EQ(discreteValues(heldAttribute<int32_t>(mProvider, coupling)), c->couplings)
            << coupling;
    EXPECT_EQ(discreteValues(heldAttribute<int32_t>(mProvider, 4864)), c->acquisitionTypes);

    // 6192 is pinned to 0 on the older boards only.
    auto& channelWord = heldAttribute<uint32_t>(mProvider, 6192);
    // The default is 0 on both engines; what differs is whether a range restricts the attribute to
    // it.
    expectDefault<uint32_t>(channelWord, 0);
    if (isDravik(GetParam()))
        EXPECT_FALSE(hasRange(channelWord));
    else
        EXPECT_EQ(discreteValues(channelWord), std::vector<uint32_t>{0});
}

// One test per board whose analogOutput pointer is set, named by boardName.
INSTANTIATE_TEST_SUITE_P(BoardsWithAO, AOCells,
                         ::testing::ValuesIn(boardsWith(&tDeviceModelRecord::analogOutput)),
                         boardName);

// ---- the timing cell on a timing expert ----------------------------------------------------

// A snapshot of an attribute that a cell must not touch.
template <class T>
struct tUntouched {
    // Points at the live attribute in the expert, so the expert has to outlive the snapshot. The
    // state and the value beside it are copies from before the cell ran.
    nQEXP200::tAttribute<T>* attribute;
    int32_t state;
    T value;
    void expectKept() const {
        // All kept attributes are checked on the same two lines, so the ID in the trace is what
        // tells them apart.
        SCOPED_TRACE(::testing::Message() << "attribute " << attribute->getID());
        EXPECT_EQ(attribute->getState(), state);
        EXPECT_EQ(attribute->getDefaultValue(), value);
    }
};

// Runs the timing cell on a real timing expert instead of a recording provider, to see what
// happens to attributes that the expert holds but the cell should not name.
class AOTimingOnTimingExpert : public tRouteTestFixture,
                               public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // The expert was initialized with the base fixture's mFacade and mUtilities, so it has to go
    // before the base TearDown.
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();
        tRouteTestFixture::TearDown();
    }
    // A timing expert of the board's engine or of the other one.
    void build(bool sameEngine) {
        // Comparing the two flags gives the engine wanted: a Dravik board with sameEngine false
        // gives true == false, so the older engine, and an older board with false gives false ==
        // false, so Dravik.
        const bool dravik = isDravik(GetParam()) == sameEngine;
        // The rows are picked by index. The ASSERT below catches a reordered table before an
        // expert of the wrong engine is built.
        const tDeviceModelRecord* model = dravik ? kDeviceModelTable[9] : kDeviceModelTable[0];
        ASSERT_EQ(isDravik(model), dravik);
        mExpert = std::make_unique<nQVELX100::tTimingExpert>();
        mExpert->initialize(&mFacade, &mUtilities, kDev1, model, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        mProvider = std::make_unique<nQVELX100::tTimingExpertAttributeProvider>(*mExpert);
    }
    // T has to be the stored value type; enum attributes are asked for as int32_t. A mismatch
    // throws, because ASSERT macros work only in functions that return void and this one returns a
    // reference. GoogleTest reports the exception as a failure of the test.
    template <class T>
    nQEXP200::tAttribute<T>& attribute(nQATTR100::tAttributeID id) {
        nQEXP200::iAttribute* found = mProvider->getAttributePtr(id, mStatus);
        auto* typed =
            nQOBJ100::checkedCast<nQEXP200::tAttribute<T>>(static_cast<nQOBJ100::tObject*>(found));
        if (typed == nullptr) throw std::runtime_error("the expert holds no such attribute");
        return *typed;
    }
    void runCell() {
        // The cell is the one of the parameter's board, even when build has made an expert of the
        // other engine.
        cellOf(GetParam(), nQVELX100::kAOTiming)(*mProvider, mStatus);
        EXPECT_EQ(mStatus.code, 0);
    }
    // What the expert holds of every engine.
    void expectSharedEntriesSet() {
        // Checked on both kinds of expert, as these entries belong to the shared list. The numbers
        // agree with one another: 2e7 / 20000 = 1000.0, the value of 4932.
        expectDefault<uint32_t>(attribute<uint32_t>(6379), 20000);
        expectDefault<double>(attribute<double>(4867), 2e7);
        expectDefault<int32_t>(attribute<int32_t>(6380), 10280);
        expectDefault<int32_t>(attribute<int32_t>(4865), 10280);
        expectDefault<double>(attribute<double>(4932), 1000.0);
        expectDefault(attribute<tCellText>(6226), u"ao/SampleClockTimebase");
    }

    std::unique_ptr<nQVELX100::tTimingExpert> mExpert;
    std::unique_ptr<nQVELX100::tTimingExpertAttributeProvider> mProvider;
};

// The usual pairing of board and expert: the shared entries and the head of the board's own engine
// must both be set.
TEST_P(AOTimingOnTimingExpert, SetsTheHeadOfItsOwnEngine) {
    build(true);
    runCell();
    expectSharedEntriesSet();
    if (isDravik(GetParam())) {
        expectDefault(attribute<tCellText>(4886), u"None");
        auto& rate = attribute<double>(4885);
        expectDefault<double>(rate, 1e7);
        // Here the default is one of two permitted values, 1e7 and 2e7.
        EXPECT_EQ(discreteValues(rate), (std::vector<double>{1e7, 2e7}));
        expectDefault(attribute<tCellTextList>(8814), tCellTextList(1));
    } else {
        expectDefault(attribute<tCellText>(4931), u"20MHzTimebase");
        expectDefault<double>(attribute<double>(5269), 2e7);
        expectDefault<uint32_t>(attribute<uint32_t>(4869), 1);
        expectDefault(attribute<tCellTextList>(5719), tCellTextList(1));
    }
}

TEST_P(AOTimingOnTimingExpert, LeavesTheOtherEnginesHeadAlone) {
    build(false);
    // One list per value type, because tUntouched is a template and its instances cannot share a
    // vector.
    std::vector<tUntouched<tCellText>> texts;
    std::vector<tUntouched<double>> doubles;
    std::vector<tUntouched<uint32_t>> words;
    std::vector<tUntouched<tCellTextList>> lists;
    // Takes the attribute by reference, so the stored pointer leads to the expert's own attribute
    // and not to a copy. It has to be called before runCell, or the snapshot would show the state
    // after the cell.
    auto keep = [](auto& list, auto& attribute) {
        list.push_back({&attribute, attribute.getState(), attribute.getDefaultValue()});
    };
    // The expert holds them: the cell of the other engine must not name them.
    if (isDravik(GetParam())) {
        keep(texts, attribute<tCellText>(4931));
        keep(doubles, attribute<double>(5269));
        keep(words, attribute<uint32_t>(4869));
        keep(lists, attribute<tCellTextList>(5719));
    } else {
        keep(texts, attribute<tCellText>(4886));
        keep(doubles, attribute<double>(4885));
        keep(lists, attribute<tCellTextList>(8814));
    }
    runCell();
    // Shows that the cell did its work on this expert too; without it, a cell that set nothing
    // would pass the checks below.
    expectSharedEntriesSet();
    for (const auto& kept : texts) kept.expectKept();
    for (const auto& kept : doubles) kept.expectKept();
    for (const auto& kept : words) kept.expectKept();
    for (const auto& kept : lists) kept.expectKept();
}

INSTANTIATE_TEST_SUITE_P(BoardsWithAO, AOTimingOnTimingExpert,
                         ::testing::ValuesIn(boardsWith(&tDeviceModelRecord::analogOutput)),
                         boardName);

}  // namespace
}  // namespace nQVELRU_TEST
