// The wait for the next sample clock: which control reaches the runtime part with which
// block, the conversion of timeouts, and the code flag.
#include "qmiox/tWaitForNextSampleClockExpert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qmiox/convertTimeout.h"
#include "qrtx2/testing.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

using nQRTX220::testing::tCall;
using nQRTX220::testing::tRecordingSettingsManager;
using nQVELX100::convertTimeout;
using nQVELX100::tWaitForNextSampleClockExpert;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Wires an expert to a recording runtime, so a test can read back which controls a wait issued,
// with which input and with which status on entry.
class WaitForNextSampleClock : public nQVELRU_TEST::tStandInFixture {
  protected:
    // Returns copies of the control calls in the order they were made. Other recorded calls are
    // dropped, so indices in the tests count controls alone.
    std::vector<nQRTX220::testing::tCallRecord> controls() const {
        std::vector<nQRTX220::testing::tCallRecord> out;
        for (const auto& record : runtime.calls())
            if (record.call == tCall::kControl) out.push_back(record);
        return out;
    }

    // Declared before the expert, which is given its address by initialize, so the runtime is
    // destroyed after the expert.
    tRecordingSettingsManager runtime;
    tWaitForNextSampleClockExpert expert;
    nQSTAT100::tStatus2 status;
};

// Builds the expected input block, lowest byte first: 10000 is 0x2710 and becomes 10 27 00 00 in
// hex.
std::vector<uint8_t> le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// Reads the rejected timeout back from report item 200 of the status description. -12345.0 stands
// for a missing description, a missing item, another type or a value count other than one; no test
// passes it as a timeout, so it cannot match by accident.
double reportedTimeout(const nQSTAT100::tStatus2& status) {
    const auto* description = status.getDescription();
    if (description == nullptr) return -12345.0;
    const auto* item = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>*>(
        description->findReportItem(200));
    if (item == nullptr || item->getValues().size() != 1) return -12345.0;
    return item->getValues()[0];
}

// Fractions of a millisecond round up: 0.0004 s is 0.4 ms and becomes 1, so a short wait does not
// turn into no wait. Both -1.0 and infinity map to 0xFFFFFFFF, which leaves 4294967294 as the
// largest finite result.
TEST_F(WaitForNextSampleClock, ConvertsAcceptedTimeoutsToMilliseconds) {
    const struct {
        double seconds;
        uint32_t milliseconds;
    } cases[] = {
        {10.0, 10000},
        {0.0, 0},
        {0.0004, 1},
        {0.001, 1},
        {1.0005, 1001},
        {-1.0, 0xFFFFFFFF},
        {kInfinity, 0xFFFFFFFF},
        {4294967.2934, 4294967294u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        nQSTAT100::tStatus2 local;
        EXPECT_EQ(convertTimeout(c.seconds, local), c.milliseconds);
        EXPECT_EQ(local.code, 0);
    }
}

TEST_F(WaitForNextSampleClock, RefusesNegativeNaNAndTooLongTimeouts) {
    // 4294967.2946 s is 4294967294.6 ms, which would round up to 4294967295 and be
    // indistinguishable from the infinite wait, so it is refused. Of the negative values, -1.0 is
    // accepted but -0.5 and -2.0 are not.
    for (double seconds : {-2.0, -0.5, -kInfinity, kNaN, 4294967.2946, 4294967.295, 1e10}) {
        SCOPED_TRACE(seconds);
        nQSTAT100::tStatus2 local;
        EXPECT_EQ(convertTimeout(seconds, local), 0u);
        EXPECT_EQ(local.code, -200453);
        EXPECT_STREQ(local.getComponent(), "qvelru");
        EXPECT_STREQ(local.getSourceFile(), "convertTimeout");
        EXPECT_EQ(local.getLine(), 47u);
        // NaN never equals itself, so this case needs isnan instead of a comparison.
        if (std::isnan(seconds))
            EXPECT_TRUE(std::isnan(reportedTimeout(local)));
        else
            EXPECT_EQ(reportedTimeout(local), seconds);
    }
    // With an error already in the status, even a valid timeout gives 0 and the first error stays.
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    EXPECT_EQ(convertTimeout(10.0, failed), 0u);
    EXPECT_EQ(failed.code, -1);
}

TEST_F(WaitForNextSampleClock, SendsTheTimeoutOnlyWhenItChanged) {
    expert.initialize(9, &runtime, status);
    uint32_t flag = 7;
    // Control 401 carries the milliseconds as four bytes; control 400 has an empty input and
    // relies on the timeout sent earlier. Only the second wait repeats its predecessor's timeout,
    // so it alone uses 400.
    expert.waitForNextSampleClock(10.0, &flag, status);
    expert.waitForNextSampleClock(10.0, &flag, status);
    expert.waitForNextSampleClock(-1.0, &flag, status);
    expert.waitForNextSampleClock(0.0004, &flag, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(flag, 0u);
    const auto sent = controls();
    ASSERT_EQ(sent.size(), 4u);
    const struct {
        uint32_t code;
        std::vector<uint8_t> input;
    } expected[] = {{401, le32(10000)}, {400, {}}, {401, le32(0xFFFFFFFF)}, {401, le32(1)}};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].primitiveID, 9u);
        EXPECT_EQ(sent[i].controlCode, expected[i].code);
        EXPECT_EQ(sent[i].input, expected[i].input);
        EXPECT_EQ(sent[i].outputCapacity, 0u);
    }
    // The remembered value is the timeout in seconds as passed in, not the rounded 1 ms that was
    // sent.
    EXPECT_EQ(expert.getLastTimeout(), 0.0004);
}

TEST_F(WaitForNextSampleClock, ATimeoutThatFailedToConvertIsNotRemembered) {
    expert.initialize(3, &runtime, status);
    uint32_t flag = 7;
    expert.waitForNextSampleClock(5.0, &flag, status);
    // The failed conversion does not end the wait early: control 401 is still called, with the
    // error already in the status. The remembered timeout stays 5.0, because storing -2.0 would
    // make the next identical call look unchanged and send 400.
    expert.waitForNextSampleClock(-2.0, &flag, status);
    EXPECT_EQ(status.code, -200453);
    EXPECT_EQ(reportedTimeout(status), -2.0);
    EXPECT_EQ(expert.getLastTimeout(), 5.0);
    // Repeating the invalid value fails again instead of waiting with the old timeout.
    status.clear();
    expert.waitForNextSampleClock(-2.0, &flag, status);
    EXPECT_EQ(status.code, -200453);
    const auto sent = controls();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].controlCode, 401u);
    EXPECT_EQ(sent[1].statusOnEntry, -200453);  // refused by the runtime's own guard
    EXPECT_EQ(sent[2].controlCode, 401u);
    EXPECT_EQ(sent[2].statusOnEntry, -200453);
    // The timeout the part still holds is the last good one.
    status.clear();
    expert.waitForNextSampleClock(5.0, &flag, status);
    EXPECT_EQ(controls().back().controlCode, 400u);
}

TEST_F(WaitForNextSampleClock, CodeFlagTellsCodesWithAllMaskBitsAsTheyAreOrNegated) {
    // The flag is 1 when the code or its negation contains all the bits of 0x33380. 0x33300 lacks
    // bit 0x80 and gives 0. The smallest int32_t has no positive counterpart, so its row covers
    // the edge case of the negation.
    const struct {
        int32_t code;
        uint32_t flag;
    } cases[] = {
        {0, 0},
        {0x33380, 1},
        {0x3FFFF, 1},
        {-0x33380, 1},
        {-0x3FFFF, 1},
        {0x33300, 0},
        {-200453, 0},
        {200017, 0},
        {std::numeric_limits<int32_t>::min(), 0},
        {std::numeric_limits<int32_t>::max(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(nQVELX100::waitCodeFlag(c.code), c.flag);
    }
}

TEST_F(WaitForNextSampleClock, CodeFlagComesFromTheStatusTheWaitLeaves) {
    expert.initialize(3, &runtime, status);
    uint32_t flag = 7;
    // Makes the next control call leave this code in the status, so the flag has to be computed
    // after the control returns.
    runtime.failCall(tCall::kControl, 1, -0x33380);
    expert.waitForNextSampleClock(1.0, &flag, status);
    EXPECT_EQ(status.code, -0x33380);
    EXPECT_EQ(flag, 1u);

    status.clear();
    runtime.failCall(tCall::kControl, 1, 0x33380);
    expert.waitForNextSampleClock(1.0, &flag, status);
    EXPECT_EQ(status.code, 0x33380);
    EXPECT_EQ(flag, 1u);
    // The first wait ended in an error, yet its timeout converted and was remembered, so the
    // second wait sends 400.
    EXPECT_EQ(controls().back().controlCode, 400u);
}

TEST_F(WaitForNextSampleClock, DoesNothingOnAFailedStatus) {
    expert.initialize(3, &runtime, status);
    nQSTAT100::tStatus2 failed;
    failed.code = -5;
    // The starting value 7 is neither 0 nor 1, so it shows whether the wait wrote the flag. With
    // an error on entry it is left alone.
    uint32_t flag = 7;
    expert.waitForNextSampleClock(1.0, &flag, failed);
    EXPECT_EQ(failed.code, -5);
    EXPECT_EQ(flag, 7u);
    EXPECT_TRUE(controls().empty());
}

TEST_F(WaitForNextSampleClock, InitializeStartsOverWithTheNewPart) {
    expert.initialize(3, &runtime, status);
    uint32_t flag = 0;
    expert.waitForNextSampleClock(2.0, &flag, status);
    tRecordingSettingsManager other;
    expert.initialize(8, &other, status);
    // Initializing replaces the remembered 2.0 with -10.0. Otherwise the next wait would match it
    // and send 400 to a part that has never received a timeout.
    EXPECT_EQ(expert.getLastTimeout(), -10.0);
    expert.waitForNextSampleClock(2.0, &flag, status);
    // Counts all recorded calls, not just controls, so it also shows that initialize itself makes
    // no call on the runtime.
    ASSERT_EQ(other.calls().size(), 1u);
    EXPECT_EQ(other.calls()[0].primitiveID, 8u);
    EXPECT_EQ(other.calls()[0].controlCode, 401u);
    EXPECT_EQ(other.calls()[0].input, le32(2000));
}

TEST_F(WaitForNextSampleClock, AWaitWithoutControlOperationsIsRefusedNotFollowed) {
    uint32_t flag = 7;
    expert.waitForNextSampleClock(1.0, &flag, status);  // never initialized
    EXPECT_EQ(status.code, -50004);
    // Unlike a wait entered with an error, this one starts with a good status and fails inside, so
    // the flag is written: -50004 gives 0.
    EXPECT_EQ(flag, 0u);

    status.clear();
    {
        // The block limits the failing allocation to initialize. Its failure leaves the expert
        // without control operations, so the next wait reports -50004 just as before any
        // initialization.
        nQVELRU_TEST::tFailNthGlobalAllocation failing(2);
        expert.initialize(3, &runtime, status);
    }
    EXPECT_EQ(status.code, -50352);
    status.clear();
    expert.waitForNextSampleClock(1.0, &flag, status);
    EXPECT_EQ(status.code, -50004);
    EXPECT_TRUE(controls().empty());
}

TEST_F(WaitForNextSampleClock, AnswersTheFrameworkInterface) {
    nQOBJ100::tObject* object = &expert;
    EXPECT_EQ(nQOBJ100::checkedCast<nQEXP200::iWaitForNextSampleClockExpert>(object),
              static_cast<nQEXP200::iWaitForNextSampleClockExpert*>(&expert));
    EXPECT_EQ(nQOBJ100::checkedCast<tWaitForNextSampleClockExpert>(object), &expert);
    // Device experts answer a query by the interface's class with the expert.
    const nQOBJ100::tClass& queried = nQEXP200::iWaitForNextSampleClockExpert::getInterfaceClass();
    EXPECT_STREQ(queried.getName(), "nQEXP200::iWaitForNextSampleClockExpert");
    // The expected pointer is converted to the interface first, because a base class part may lie
    // at a different address than the expert itself.
    EXPECT_EQ(object->___CPPKRLDynamicCast(queried.getClassIDWord()),
              static_cast<nQEXP200::iWaitForNextSampleClockExpert*>(&expert));
}

}  // namespace
