// The timing expert base: the divisor-range search and the sample-clock divisor.
#include "qmiox/tTimingExpert.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/roundHalfUpToU32.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/tStatus2Description.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELX100::f64k;

f64k known(double value) {
    f64k out;
    out = value;
    return out;
}

const uint32_t* listEnd(const uint32_t* list) {
    while (*list != 0) ++list;
    return list;
}

// ---- divisor range, over every board's timing record --------------------------------------

class DivisorRange : public nQVELRU_TEST::tStandInFixture,
                     public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {
  protected:
    std::vector<uint32_t> narrow(const f64k& requested, double low, double high,
                                 uint32_t* first = nullptr) {
        const auto& timing = *GetParam()->timing;
        const uint32_t* start = timing.timebaseDivisors;
        const uint32_t* end = listEnd(start);
        const uint32_t answer = nQVELX100::narrowDivisorRange(requested, known(timing.timebaseRate),
                                                              low, high, start, end);
        if (first != nullptr) *first = answer;
        return {start, end};
    }
};

TEST_P(DivisorRange, KeepsTheTimebasesThatReachTheRate) {
    const auto& timing = *GetParam()->timing;
    ASSERT_EQ(timing.timebaseRate, 2e7);
    ASSERT_EQ(std::vector<uint32_t>(timing.timebaseDivisors, listEnd(timing.timebaseDivisors)),
              (std::vector<uint32_t>{1, 200}));
    // With factors 1 and 100 the 20 MHz timebase reaches [200 kHz, 20 MHz] and the 100 kHz
    // one [1 kHz, 100 kHz]; with 1 and 1000 they overlap.
    const struct {
        double rate, low, high;
        std::vector<uint32_t> kept;
    } cases[] = {
        {1e6, 1, 100, {1}},              // only 20 MHz
        {5e3, 1, 100, {200}},            // only 100 kHz
        {5e4, 1, 1000, {1, 200}},        // both
        {3e7, 1, 100, {1}},              // above every interval
        {500, 1, 100, {200}},            // below every interval
        {1.5e5, 1, 100, {1, 200}},       // between the two intervals: the range stays
        {1e5 + 5e-8, 1, 100, {200}},     // within the tolerance of the 100 kHz ceiling
        {1e5 + 1e-6, 1, 100, {1, 200}},  // just beyond it: between again
        {2e5 - 5e-8, 1, 100, {1}},       // within the tolerance of the 20 MHz floor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        uint32_t first = 0;
        EXPECT_EQ(narrow(known(c.rate), c.low, c.high, &first), c.kept);
        EXPECT_EQ(first, c.kept.front());
    }
}

TEST_P(DivisorRange, UnknownRatesKeepOrShrinkTheRange) {
    uint32_t first = 0;
    EXPECT_EQ(narrow(f64k(), 1, 100, &first), (std::vector<uint32_t>{1, 200}));
    EXPECT_EQ(first, 1u);

    const auto& timing = *GetParam()->timing;
    const uint32_t* start = timing.timebaseDivisors;
    const uint32_t* end = listEnd(start);
    EXPECT_EQ(nQVELX100::narrowDivisorRange(known(1e3), f64k(), 1, 100, start, end), 1u);
    EXPECT_EQ(std::vector<uint32_t>(start, end), (std::vector<uint32_t>{1}));
}

TEST_P(DivisorRange, ASecondSearchNarrowsWhatTheFirstLeft) {
    const auto& timing = *GetParam()->timing;
    const uint32_t* start = timing.timebaseDivisors;
    const uint32_t* end = listEnd(start);
    nQVELX100::narrowDivisorRange(known(5e4), known(2e7), 1, 1000, start, end);
    ASSERT_EQ(std::vector<uint32_t>(start, end), (std::vector<uint32_t>{1, 200}));
    // With factors 2 and 100 the 20 MHz timebase starts at 200 kHz; 50 kHz is the fastest
    // rate of the 100 kHz one.
    EXPECT_EQ(nQVELX100::narrowDivisorRange(known(5e4), known(2e7), 2, 100, start, end), 200u);
    EXPECT_EQ(std::vector<uint32_t>(start, end), (std::vector<uint32_t>{200}));
}

INSTANTIATE_TEST_SUITE_P(AllBoards, DivisorRange,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable));

TEST(DivisorRangeBounds, AnEmptyRangeIsNotRead) {
    const uint32_t divisors[] = {0};
    const uint32_t* start = divisors;
    const uint32_t* end = divisors;
    EXPECT_EQ(nQVELX100::narrowDivisorRange(known(1e3), known(2e7), 1, 100, start, end), 0u);
    EXPECT_EQ(start, end);
}

// ---- sample-clock divisor ----------------------------------------------------------------

class SampleClockDivisor : public nQVELRU_TEST::tStandInFixture {};

constexpr uint32_t kMinimum = 2;
constexpr uint32_t kMaximum = 16777215;

TEST_F(SampleClockDivisor, RoundsTheUserRateAndClamps) {
    const struct {
        double rate;
        uint32_t divisor;
        int32_t code;
    } cases[] = {
        {1e7, 2, 0},                 // exactly timebase / minimum
        {1.2e7, 2, 0},               // 1.67 rounds up to the minimum
        {1e3, 20000, 0},             //
        {1.5e7, kMinimum, -200332},  // 1.33 rounds below the minimum
        {1.0, kMaximum, 200017},     // 2e7 periods
        {0.0, kMaximum, 200017},     // infinitely many
        {std::numeric_limits<double>::quiet_NaN(), kMinimum, -200332},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(nQVELX100::computeSampleClockDivisor(2e7, c.rate, kMinimum, kMaximum,
                                                       nQVELX100::roundHalfUpToU32, status),
                  c.divisor);
        EXPECT_EQ(status.code, c.code);
        if (c.code != 0) {
            EXPECT_STREQ(status.getSourceFile(), "tTimingExpert");
            EXPECT_EQ(status.getLine(), c.code < 0 ? 394u : 399u);
        }
    }
}

TEST_F(SampleClockDivisor, BelowTheMinimumDescribesRateAndFastestRate) {
    nQSTAT100::tStatus2 status;
    nQVELX100::computeSampleClockDivisor(2e7, 1.5e7, 4, kMaximum, nQVELX100::roundHalfUpToU32,
                                         status);
    ASSERT_EQ(status.code, -200332);
    const auto* description = status.getDescription();
    ASSERT_NE(description, nullptr);
    const auto& items = description->getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, 43u);
    EXPECT_EQ(dynamic_cast<const nQSTAT100::tPropertyIDReportable&>(*items[0].value).getID(),
              4932u);
    using tDouble = nQSTAT100::tIntrinsicTypeReportable<double>;
    EXPECT_EQ(items[1].kind, 83u);
    EXPECT_EQ(dynamic_cast<const tDouble&>(*items[1].value).getValues(),
              std::vector<double>{1.5e7});
    EXPECT_EQ(items[2].kind, 115u);
    EXPECT_EQ(dynamic_cast<const tDouble&>(*items[2].value).getValues(), std::vector<double>{5e6});
}

TEST_F(SampleClockDivisor, AboveTheMaximumKeepsAnEarlierWarningAndStillClamps) {
    nQSTAT100::tStatus2 status;
    status.code = 12345;
    EXPECT_EQ(nQVELX100::computeSampleClockDivisor(2e7, 1.0, kMinimum, kMaximum,
                                                   nQVELX100::roundHalfUpToU32, status),
              kMaximum);
    EXPECT_EQ(status.code, 12345);
}

}  // namespace
