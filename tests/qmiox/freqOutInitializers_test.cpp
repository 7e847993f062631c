// The frequency-output cells, and which of them a board gets: by its port layout and its
// reference clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qmiox/freqOutInitializerChoice.h"
#include "support/initializerCells.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRLP100::tModelDIOPortRecord;
using nQVELRLP100::tModelDIOPortTable;
using nQVELRLP100::tModelTimingRecord;
using nQVELX100::findFREQOUTChannelAttributeInitializer;
using nQVELX100::findFREQOUTDeviceAttributeInitializer;
using nQVELX100::tAttributeInitializerFunction;

using namespace nQATTR100;

using FreqOutChoice = tStandInFixture;

// Compares which function the finder returns for the boards in the model table. The cell itself is
// not called here; its effects are checked by the FreqOutCells tests below.
TEST_F(FreqOutChoice, ChannelCellOverTheBoards) {
    for (const tDeviceModelRecord* model : kDeviceModelTable) {
        SCOPED_TRACE(model->modelName);
        // Only PCI-Z890 has ports of 6 and 4 lines; the others have 8 and 8 or a single port.
        const tAttributeInitializerFunction expected =
            std::string(model->modelName) == "PCI-Z890"
                ? nQVELX100::initFREQOUTChannelAttributesPFI8
                : nQVELX100::initFREQOUTChannelAttributesPFI14;
        EXPECT_EQ(findFREQOUTChannelAttributeInitializer(*model), expected);
    }
}

TEST_F(FreqOutChoice, ChannelCellOverPortLayouts) {
    // Zero-filled, and the loop later sets only lineCount. The lists below hold pointers to these
    // two objects, so a new line count is seen through a list without rebuilding it.
    tModelDIOPortRecord first{};
    tModelDIOPortRecord second{};
    // Port lists end with a null pointer, so the number of ports is given by where the null stands
    // and not by a separate count.
    const tModelDIOPortRecord* twoPorts[] = {&first, &second, nullptr};
    const tModelDIOPortRecord* onePort[] = {&first, nullptr};
    const tModelDIOPortRecord* noPorts[] = {nullptr};
    tModelDIOPortTable table{};
    // A copy, so that redirecting staticDIO leaves the shared model table as it was for other
    // tests. The remaining fields stay those of entry 0.
    tDeviceModelRecord record = *kDeviceModelTable[0];
    record.staticDIO = &table;

    // The order of the ports counts: 6 then 4 lines gives PFI8 and 2 then 8 gives PFI5, while the
    // swapped pairs 4, 6 and 8, 2 fall back to PFI14. The single-port rows still fill in the
    // second line count that would complete a match, so a finder that looked past the end of the
    // list and found the second port would be noticed.
    const struct {
        const char* name;
        const tModelDIOPortRecord* const* ports;
        uint32_t firstLines;
        uint32_t secondLines;
        tAttributeInitializerFunction expected;
    } cases[] = {
        {"6 and 4", twoPorts, 6, 4, nQVELX100::initFREQOUTChannelAttributesPFI8},
        {"2 and 8", twoPorts, 2, 8, nQVELX100::initFREQOUTChannelAttributesPFI5},
        {"4 and 6", twoPorts, 4, 6, nQVELX100::initFREQOUTChannelAttributesPFI14},
        {"8 and 2", twoPorts, 8, 2, nQVELX100::initFREQOUTChannelAttributesPFI14},
        {"8 and 8", twoPorts, 8, 8, nQVELX100::initFREQOUTChannelAttributesPFI14},
        {"a single port of 6", onePort, 6, 4, nQVELX100::initFREQOUTChannelAttributesPFI14},
        {"a single port of 2", onePort, 2, 8, nQVELX100::initFREQOUTChannelAttributesPFI14},
        {"no ports", noPorts, 6, 4, nQVELX100::initFREQOUTChannelAttributesPFI14},
        {"no port list", nullptr, 6, 4, nQVELX100::initFREQOUTChannelAttributesPFI14},
    };
    // A row sets the list and both line counts, so no row depends on what the one before it left
    // behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.ports = c.ports;
        first.lineCount = c.firstLines;
        second.lineCount = c.secondLines;
        EXPECT_EQ(findFREQOUTChannelAttributeInitializer(record), c.expected);
    }

    // A board with no static DIO table at all gets the same fallback as one whose table has no
    // port list.
    record.staticDIO = nullptr;
    EXPECT_EQ(findFREQOUTChannelAttributeInitializer(record),
              nQVELX100::initFREQOUTChannelAttributesPFI14);
}

TEST_F(FreqOutChoice, DeviceCellByTheReferenceClockFlag) {
    for (const tDeviceModelRecord* model : kDeviceModelTable) {
        SCOPED_TRACE(model->modelName);
        // The two newer boards have the reference clock, and only they.
        const tAttributeInitializerFunction expected =
            model->engineTag == nQVELRLP100::kEngineTagDravik
                ? nQVELX100::initFREQOUTDeviceAttributesWithRefClock
                : nQVELX100::initFREQOUTDeviceAttributes;
        EXPECT_EQ(findFREQOUTDeviceAttributeInitializer(*model), expected);
    }

    // Both records are copied because the model record only points to its timing record. Once the
    // copy points to the local timing, a change of the flag reaches the finder and the shared
    // table stays untouched. Entry 9 must exist and have a timing record, since it is dereferenced
    // here.
    tModelTimingRecord timing = *kDeviceModelTable[9]->timing;
    tDeviceModelRecord record = *kDeviceModelTable[9];
    record.timing = &timing;
    // With 2 instead of 1, a finder that compared the flag with 1 would fail.
    timing.referenceClockFlag = 2;  // any non-zero value
    EXPECT_EQ(findFREQOUTDeviceAttributeInitializer(record),
              nQVELX100::initFREQOUTDeviceAttributesWithRefClock);
    timing.referenceClockFlag = 0;
    EXPECT_EQ(findFREQOUTDeviceAttributeInitializer(record),
              nQVELX100::initFREQOUTDeviceAttributes);
    // Without a timing record the finder must answer as it does for a cleared flag, so it has to
    // test the pointer before reading the flag.
    record.timing = nullptr;
    EXPECT_EQ(findFREQOUTDeviceAttributeInitializer(record),
              nQVELX100::initFREQOUTDeviceAttributes);
}

// ---- the cells ---------------------------------------------------------------------------

const std::vector<tHeldAttribute> kChannel = {
    {6271, kHeldEnum<tChannelType>}, {6438, kHeld<tCellText>},  {6325, kHeldEnum<tUsageTypeCO>},
    {6369, kHeld<tCellText>},        {4464, kHeldEnum<tLevel>}, {6357, kHeldEnum<tFrequencyUnits>},
    {4472, kHeld<double>},           {4470, kHeld<double>},     {665, kHeld<double>},
};
const std::vector<tHeldAttribute> kDevice = {
    {4935, kHeldEnum<tSampleTimingType>},
    {4864, kHeldEnum<tAcquisitionType>},
    {4880, kHeld<uint64_t>},
};
// Kept apart from kDevice so that one test can expect both groups to be requested and the other
// can expect only the first.
const std::vector<tHeldAttribute> kReferenceClock = {
    {8814, kHeld<tCellTextList>},
    {4885, kHeld<double>},
    {4886, kHeld<tCellText>},
};

// A test calls run() first and then the expect helpers, which read the attributes the cell left in
// mProvider.
class FreqOutCells : public tStandInFixture {
  protected:
    // The attributes must list what the cell is going to ask for, with matching value types. A
    // cell that ends with a non-zero status code fails here, before its values are looked at.
    void run(tAttributeInitializerFunction cell, const std::vector<tHeldAttribute>& attributes) {
        // A fresh provider for each run: the channel test runs three cells on one fixture, and
        // requests left from an earlier cell would spoil the comparison of ids.
        mProvider = tRecordingAttributeProvider();
        holdAll(mProvider, attributes);
        mStatus.clear();
        cell(mProvider, mStatus);
        EXPECT_EQ(mStatus.code, 0);
    }
    // Default and the one allowed value.
    template <class T>
    void expectPinned(nQATTR100::tAttributeID id, T value) {
        // T is the type the attribute is read as; the enum attributes of the lists are read as
        // int32_t.
        auto& attribute = heldAttribute<T>(mProvider, id);
        expectDefault<T>(attribute, value);
        // Comparing with a one-element vector fails both when the value is missing and when a
        // further value is allowed.
        EXPECT_EQ(discreteValues(attribute), std::vector<T>{value}) << id;
    }
    // Unlike expectPinned, this demands that no range is set: the text is a default and other
    // texts are not ruled out by the attribute.
    void expectText(nQATTR100::tAttributeID id, const char16_t* text) {
        auto& attribute = heldAttribute<tCellText>(mProvider, id);
        expectDefault(attribute, text);
        EXPECT_FALSE(hasRange(attribute)) << id;
    }

    tRecordingAttributeProvider mProvider;
    nQSTAT100::tStatus2 mStatus;
};

TEST_F(FreqOutCells, ChannelCellsDifferOnlyInTheOutputTerminal) {
    const struct {
        const char* name;
        tAttributeInitializerFunction cell;
        const char16_t* terminal;
    } cells[] = {
        {"PFI14", nQVELX100::initFREQOUTChannelAttributesPFI14, u"PFI14"},
        {"PFI8", nQVELX100::initFREQOUTChannelAttributesPFI8, u"PFI8"},
        {"PFI5", nQVELX100::initFREQOUTChannelAttributesPFI5, u"PFI5"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.name);
        run(c.cell, kChannel);
        // Equality of the ids catches an attribute the cell requests needlessly as well as one it
        // leaves out.
        EXPECT_EQ(mProvider.requests(), idsOf(kChannel));
        expectPinned<int32_t>(6271, 10132);
        expectText(6438, u"");
        expectPinned<int32_t>(6325, 10119);
        expectText(6369, c.terminal);
        expectPinned<int32_t>(4464, 10214);
        expectPinned<int32_t>(6357, 10373);
        // The frequency is limited by bounds and not by a list of values, and its default of 1e7
        // equals the upper bound.
        auto& frequency = heldAttribute<double>(mProvider, 4472);
        expectDefault<double>(frequency, 1e7);
        EXPECT_EQ(continuousBounds(frequency), (std::pair<double, double>(0.0, 1e7)));
        expectPinned<double>(4470, 0.5);
        expectPinned<double>(665, 0.0);
    }
}

TEST_F(FreqOutCells, DeviceCellWithTheReferenceClock) {
    const auto all = joined(kDevice, kReferenceClock);
    // All six attributes are held, and the cell must request the three general ones as well as the
    // three of the reference clock.
    run(nQVELX100::initFREQOUTDeviceAttributesWithRefClock, all);
    EXPECT_EQ(mProvider.requests(), idsOf(all));
    expectPinned<int32_t>(4935, 10451);
    expectPinned<int32_t>(4864, 10123);
    auto& samples = heldAttribute<uint64_t>(mProvider, 4880);
    expectDefault<uint64_t>(samples, 1000);
    // The sample count has a default of 1000 but no limits, so expectPinned would not fit it.
    EXPECT_FALSE(hasRange(samples));
    expectDefault(heldAttribute<tCellTextList>(mProvider, 8814), tCellTextList(1));
    auto& rate = heldAttribute<double>(mProvider, 4885);
    expectDefault<double>(rate, 1e7);
    // Two rates are allowed, 1e7 and 2e7, with the lower one as default, so the discrete values
    // are compared directly.
    EXPECT_EQ(discreteValues(rate), (std::vector<double>{1e7, 2e7}));
    expectText(4886, u"None");
}

TEST_F(FreqOutCells, DeviceCellWithoutTheReferenceClockLeavesItsAttributesAlone) {
    // The reference clock attributes are held although this cell should not touch them; that makes
    // it possible to look at their state afterwards.
    run(nQVELX100::initFREQOUTDeviceAttributes, joined(kDevice, kReferenceClock));
    EXPECT_EQ(mProvider.requests(), idsOf(kDevice));
    expectAllDefaultAndInRange(mProvider, kDevice);
    // The list of requests shows that the cell did not ask for these three; the unset state shows
    // that they received no value either.
    EXPECT_EQ(heldAttribute<tCellTextList>(mProvider, 8814).getState(),
              nQEXP200::iAttribute::kStateUnset);
    EXPECT_EQ(heldAttribute<double>(mProvider, 4885).getState(), nQEXP200::iAttribute::kStateUnset);
    EXPECT_EQ(heldAttribute<tCellText>(mProvider, 4886).getState(),
              nQEXP200::iAttribute::kStateUnset);
}

}  // namespace
}  // namespace nQVELRU_TEST
