/*
 * Checks the fixed table of terminal names and the helpers that work on a single name.
 * splitTerminalName turns text into a pair of terminal and optional device, and the channel,
 * on-device and qualified-name helpers take that pair, so the tests split first and then ask. A
 * status runs through these calls: one that already holds an error makes the tested helpers give
 * null, false or an empty name and keeps its first code. The tests also make allocations and route
 * utility calls fail on purpose, to pin what is left behind afterwards.
 */
#include "qmiox/terminalNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qhost/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtx2/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tRouteTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tCIString;
using nQVELX100::tTerminalNameParts;

class TerminalNames : public tRouteTestFixture {};

// The vocabulary as it must be, in table order.
constexpr const char16_t* kExpected[] = {
    u"100kHzTimebase",
    u"20MHzTimebase",
    u"80MHzTimebase",
    u"-",
    u"",
    u"High",
    u"Low",
    u"MasterTimebase",
    u"MasterTimebaseDiv200",
    u"Software",
    u"10MHzRefClock",
    u"None",
    u"PXI_Clk10",
    u"RefClock",
    u"RefClockRate",
    u"20MHzRefClock",
    u"FrequencyOutput",
    u"AIHoldComplete",
    u"ai/ConvertClock",
    u"ai/ConvertClockTimebase",
    u"ai/ReadClock",
    u"ai/ReadClockTimebase",
    u"ai/HoldCompleteEvent",
    u"ai/PauseTrigger",
    u"ai/ReferenceTrigger",
    u"ai/SafeStartTrigger",
    u"ai/SampleClock",
    u"ai/SampleClockTimebase",
    u"ai/SampleEnd",
    u"ai/SampleStop",
    u"ai/SampleStart",
    u"ai/SamplePulse",
    u"ai/ScanInProgress",
    u"SharedSampleClockTimebase",
    u"ai/StartTrigger",
    u"SyncPulse",
    u"DelayedSyncPulse",
    u"_external_channel",
    u"_cjtemp",
    u"_aignd_vs_aignd",
    u"_kondPxiTrig0",
    u"_kondPxiTrig1",
    u"PFI7",
    u"ao/PauseTrigger",
    u"ao/SampleClock",
    u"ao/SampleClockTimebase",
    u"ao/StartTrigger",
    u"di/SampleClock",
    u"ChangeDetectionEvent",
    u"do/SampleClock",
    u"AnalogComparisonEvent",
    u"PFI0",
    u"PFI0InputLockOut",
    u"PFI0OutputLockOut",
    u"APFI0",
    u"APFI1",
};
// The loop below indexes kExpected up to kTerminalNameCount, so a shorter list would be read past
// its end. A name added to only one of the two stops the build here.
static_assert(std::size(kExpected) == nQVELX100::kTerminalNameCount);

TEST_F(TerminalNames, TheLoadedVocabularyHoldsThe56NamesInOrder) {
    for (std::size_t i = 0; i < nQVELX100::kTerminalNameCount; ++i) {
        // Fatal on purpose, because the next check dereferences the entry.
        ASSERT_NE(nQVELX100::kTerminalNames[i], nullptr) << i;
        // Exact spelling, not only the same name without regard to case.
        EXPECT_EQ(nQVELX100::kTerminalNames[i]->str(), kExpected[i]) << i;
    }
    // Ties the index constants to table positions: ai/SampleClock is entry 26 and APFI1 is entry
    // 55, the last. Inserting a name in the middle of the table without moving the constants would
    // fail here.
    EXPECT_EQ(nQVELX100::terminalName(nQVELX100::kTerminalAISampleClock).str(), u"ai/SampleClock");
    EXPECT_EQ(nQVELX100::terminalName(nQVELX100::kTerminalAPFI1).str(), u"APFI1");
}

TEST_F(TerminalNames, AnEntryThatCannotBeAllocatedStaysNullAndTheRestAreFreed) {
    nQVELX100::tTerminalNameTable names = {};
    // Each entry takes one allocation, in table order, so failing the third leaves entry 2
    // (80MHzTimebase) null while entry 3 ("-") is still made. Creation goes on to entry 55 and
    // does not stop at the failure.
    nQHOST::testing::failNthAllocation(3);
    nQVELX100::createTerminalNames(names);
    EXPECT_EQ(names[2], nullptr);
    ASSERT_NE(names[3], nullptr);
    EXPECT_EQ(names[3]->str(), u"-");
    EXPECT_EQ(names[55]->str(), u"APFI1");
    // Must cope with the null at entry 2, and sets every pointer to null so that no entry is left
    // dangling.
    nQVELX100::destroyTerminalNames(names);
    for (auto* entry : names) EXPECT_EQ(entry, nullptr);
    // The fixture checks that every string was given back.
}

// Only the first slash splits. "/Dev1/PFI0" therefore has an empty device and keeps "Dev1/PFI0" as
// its terminal, while "ai0" has no device at all. Callers must tell an empty device from an absent
// one.
TEST_F(TerminalNames, SplitAtTheFirstSlash) {
    struct tCase {
        const char16_t* name;
        const char16_t* terminal;
        const char16_t* device;  // null: absent
    } cases[] = {
        {u"ai0", u"ai0", nullptr},
        {u"Dev1/ai0", u"ai0", u"Dev1"},
        {u"/Dev1/PFI0", u"Dev1/PFI0", u""},
        {u"Dev1/", u"", u"Dev1"},
        {u"", u"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        auto parts = nQVELX100::splitTerminalName(c.name, mStatus);
        ASSERT_NE(parts, nullptr);
        EXPECT_EQ(parts->terminal.str(), c.terminal);
        ASSERT_EQ(parts->device.has_value(), c.device != nullptr);
        if (c.device != nullptr) {
            EXPECT_EQ(parts->device->str(), c.device);
        }
    }
    EXPECT_EQ(mStatus.code, 0);

    // With an error already in the status no pair is made, and the earlier code -3 stays.
    nQSTAT100::tStatus2 failed;
    failed.code = -3;
    EXPECT_EQ(nQVELX100::splitTerminalName(u"Dev1/ai0", failed), nullptr);
    EXPECT_EQ(failed.code, -3);
}

TEST_F(TerminalNames, APairThatCannotBeAllocatedIsReported) {
    failNthGlobalAllocation(1);
    auto parts = nQVELX100::splitTerminalName(u"ai0", mStatus);
    // Disarmed before the checks, so that a later allocation is not counted by the armed failure.
    failNthGlobalAllocation(0);
    EXPECT_EQ(parts, nullptr);
    EXPECT_EQ(mStatus.code, -50352);
}

TEST_F(TerminalNames, ChannelNamesOfTheModelMatchWithoutRegardToCase) {
    // PCI-Z822: two AI channels, two AO channels, port0 with eight lines, two counters.
    const nQVELRLP100::tDeviceModelRecord* z822 = nQVELRLP100::kDeviceModelTable[1];
    // The model is picked by table position, so the product ID guards against a reordered table
    // giving the cases below the wrong channel counts.
    ASSERT_EQ(z822->productId, 0x5a11u);
    // Numbering starts at zero: with two AI channels ai1 exists and ai2 does not, and with eight
    // lines line7 is the last. "Dev1/Port0/Line7" loses only "Dev1" in the split, which leaves
    // "Port0/Line7" to match.
    struct tCase {
        const char16_t* name;
        bool channel;
    } cases[] = {
        {u"AI0", true},
        {u"Dev7/ai1", true},
        {u"ai2", false},
        {u"ao1", true},
        {u"port0", true},
        {u"Dev1/Port0/Line7", true},
        {u"Dev1/port0/line8", false},
        {u"port0/line7", false},
        {u"freqout", true},
        {u"ctr1", true},
        {u"PFI0", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        auto parts = nQVELX100::splitTerminalName(c.name, mStatus);
        // The device part is ignored (Dev7/ai1 names ai1); the split is at the first "/", so
        // port0/line7 names line7.
        EXPECT_EQ(nQVELX100::isDeviceChannelName(*parts, *z822, mStatus), c.channel)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
    // No AO list on PCI-Z880.
    const nQVELRLP100::tDeviceModelRecord* z880 = nQVELRLP100::kDeviceModelTable[8];
    EXPECT_FALSE(nQVELX100::isDeviceChannelName(*nQVELX100::splitTerminalName(u"ao0", mStatus),
                                                *z880, mStatus));
    // A name that matches no channel is an ordinary false answer and sets no error.
    EXPECT_EQ(mStatus.code, 0);

    nQSTAT100::tStatus2 failed;
    failed.code = -3;
    EXPECT_FALSE(nQVELX100::isDeviceChannelName(*nQVELX100::splitTerminalName(u"ai0", mStatus),
                                                *z822, failed));
}

TEST_F(TerminalNames, ANameLiesOnTheDeviceItsDevicePartResolvesTo) {
    struct tCase {
        const char16_t* name;
        bool onDev1;
        int32_t code;
    } cases[] = {
        {u"PFI3", true, 0},
        {u"Dev1/PFI0", true, 0},
        {u"dev1/PFI0", true, 0},
        {u"Dev2/PFI0", false, 0},
        {u"Dev9/PFI0", false, nQRTX220::testing::kUnknownTerminalDevice},
    };
    for (const auto& c : cases) {
        const std::u16string text(c.name);
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        // A new status for each case, since an error left by one case would make the next split
        // return null.
        nQSTAT100::tStatus2 status;
        auto parts = nQVELX100::splitTerminalName(c.name, status);
        // Dev2 and Dev9 both answer false, but only the unknown Dev9 also sets an error. Callers
        // have to look at the status to tell another device from an unresolved one.
        EXPECT_EQ(nQVELX100::isTerminalOnDevice(*parts, kDev1, mUtilities, status), c.onDev1);
        EXPECT_EQ(status.code, c.code);
    }
    // A name without a device part is on the device without asking the utilities.
    const auto calls = nQRTX220::testing::terminalCalls();
    // Five cases make four calls, because "PFI3" needs none. The name is handed on with a leading
    // slash, although the split had removed the separator.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, u"/Dev1/PFI0");
}

TEST_F(TerminalNames, AFailedResolutionIsNeverOnTheDevice) {
    nQRTX220::testing::failTerminalCall(nQRTX220::testing::tTerminalCall::kResolve, 1, -77);
    auto parts = nQVELX100::splitTerminalName(u"Dev1/PFI0", mStatus);
    // Not even on a device whose GUID is the zero GUID a failed resolution leaves behind.
    EXPECT_FALSE(nQVELX100::isTerminalOnDevice(*parts, nQOBJ100::tGUID(), mUtilities, mStatus));
    EXPECT_EQ(mStatus.code, -77);
}

TEST_F(TerminalNames, TheQualifiedNameComesWithoutItsLeadingSlash) {
    auto parts = nQVELX100::splitTerminalName(u"Dev1/PFI0", mStatus);
    // The device passed in decides the prefix, not the one in the name: Dev1/PFI0 qualified for
    // kDev2 becomes Dev2/PFI0.
    EXPECT_EQ(nQVELX100::getQualifiedTerminalName(*parts, kDev2, mUtilities, mStatus).str(),
              u"Dev2/PFI0");
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(nQRTX220::testing::terminalCalls().back().call,
              nQRTX220::testing::tTerminalCall::kQualifyNarrow);

    // A qualification that failed gives an empty name, not an indexed one.
    nQRTX220::testing::failTerminalCall(nQRTX220::testing::tTerminalCall::kQualifyNarrow, 1, -77);
    EXPECT_TRUE(nQVELX100::getQualifiedTerminalName(*parts, kDev1, mUtilities, mStatus).empty());
    EXPECT_EQ(mStatus.code, -77);
    // The status still holds -77, so this call gives an empty name as well.
    EXPECT_TRUE(nQVELX100::getQualifiedTerminalName(*parts, kDev1, mUtilities, mStatus).empty());
}

// The limit is inclusive and absolute: 0.75 against 0.5 within 0.25 is beyond, and near 1e7 a
// difference of about 1e-6 exceeds 1e-7. Equal values are never beyond, even with tolerance 0,
// where a plain "difference >= tolerance" would say so. A NaN value always counts as beyond, even
// against a NaN reference.
TEST_F(TerminalNames, BeyondToleranceCountsADifferenceEqualToTheTolerance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct tCase {
        double x;
        double reference;
        double tolerance;
        bool beyond;
    } cases[] = {
        {0.75, 0.5, 0.25, true}, {0.625, 0.5, 0.25, false}, {0.25, 0.5, 0.25, true},
        {3.0, 3.0, 0.0, false},  {3.0, 3.0, 1e-7, false},   {1e7 + 1e-6, 1e7, 1e-7, true},
        {nan, 0.5, 0.25, true},  {nan, nan, 0.25, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nQVELX100::isBeyondTolerance(c.x, {c.reference, c.tolerance}), c.beyond)
            << c.x << " against " << c.reference << " within " << c.tolerance;
}

}  // namespace
}  // namespace nQVELRU_TEST
