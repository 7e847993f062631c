// The timing expert base: the divisor-range search, the sample-clock divisor, and the expert
// over its sub-experts and routes for every board.
#include "qmiox/tTimingExpert.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/roundHalfUpToU32.h"
#include "qmiox/tFixedFreqTimebaseSubExpert.h"
#include "qmiox/tMasterTimebaseSubExpert.h"
#include "qmiox/tRefClkSubExpert.h"
#include "qobj/testing.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/tStatus2Description.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQVELX100::f64k;

// A default-constructed f64k is unknown, and assigning a double makes it known. Tests therefore
// pass f64k() for an unknown rate and go through this helper for a known one, even for 0.
f64k known(double value) {
    f64k out;
    out = value;
    return out;
}

// The divisor lists carry no length and end with a 0. The returned pointer stands on that 0, so
// the half-open range from the list to it holds just the divisors. A list without a closing 0
// would be read past its end.
const uint32_t* listEnd(const uint32_t* list) {
    while (*list != 0) ++list;
    return list;
}

// ---- divisor range, over every board's timing record --------------------------------------

class DivisorRange : public nQVELRU_TEST::tStandInFixture,
                     public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {
  protected:
    // Runs one search over the board's whole list and returns the divisors that are left. The
    // search moves the two local pointers and never the list, so every call starts again from the
    // full range and the board's record stays unchanged.
    std::vector<uint32_t> narrow(const f64k& requested, double low, double high,
                                 uint32_t* first = nullptr) {
        const auto& timing = *GetParam()->timing;
        const uint32_t* start = timing.timebaseDivisors;
        const uint32_t* end = listEnd(start);
        const uint32_t answer = nQVELX100::narrowDivisorRange(requested, known(timing.timebaseRate),
                                                              low, high, start, end);
        if (first != nullptr) *first = answer;
        // The vector is built from the pointers after the search has moved them, so it shows the
        // narrowed range and not the full list.
        return {start, end};
    }
};

// A timebase with divisor d reaches the rates from rate / (d * high) to rate / (d * low). The
// search keeps the divisors whose interval holds the requested rate. When none does, it keeps the
// nearest end of the list, or the whole range if the rate falls into a gap.
TEST_P(DivisorRange, KeepsTheTimebasesThatReachTheRate) {
    const auto& timing = *GetParam()->timing;
    // The cases below are worked out for 20 MHz and the divisors 1 and 200. A board with other
    // values stops here instead of failing in each case with a misleading rate.
    ASSERT_EQ(timing.timebaseRate, 2e7);
    ASSERT_EQ(std::vector<uint32_t>(timing.timebaseDivisors, listEnd(timing.timebaseDivisors)),
              (std::vector<uint32_t>{1, 200}));
    // With factors 1 and 100 the 20 MHz timebase reaches [200 kHz, 20 MHz] and the 100 kHz
    // one [1 kHz, 100 kHz]; with 1 and 1000 they overlap.
    const struct {
        // The requested rate, the smallest and largest factor by which the timebase may still be
        // divided, and the divisors expected to remain. For 50 kHz with factors 1 to 1000 the
        // intervals are 20 kHz to 20 MHz and 100 Hz to 100 kHz, so both divisors stay.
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
        // The answer is the first divisor of the range that is left. When both timebases remain,
        // that is 1, the faster one.
        EXPECT_EQ(first, c.kept.front());
    }
}

// The two unknowns act differently. Without a requested rate there is nothing to choose by and the
// range stays whole; without a timebase rate no interval can be computed and the range shrinks to
// its first divisor.
TEST_P(DivisorRange, UnknownRatesKeepOrShrinkTheRange) {
    uint32_t first = 0;
    EXPECT_EQ(narrow(f64k(), 1, 100, &first), (std::vector<uint32_t>{1, 200}));
    EXPECT_EQ(first, 1u);

    const auto& timing = *GetParam()->timing;
    const uint32_t* start = timing.timebaseDivisors;
    const uint32_t* end = listEnd(start);
    // 1 kHz lies below the 200 kHz floor of the 20 MHz timebase, so a search with a known rate
    // would have dropped divisor 1. The answer 1 here comes from the unknown timebase rate alone.
    EXPECT_EQ(nQVELX100::narrowDivisorRange(known(1e3), f64k(), 1, 100, start, end), 1u);
    EXPECT_EQ(std::vector<uint32_t>(start, end), (std::vector<uint32_t>{1}));
}

// The pointers are both input and output of the search, so a caller can apply several limits in
// turn. A later search can only choose among the divisors an earlier one left.
TEST_P(DivisorRange, ASecondSearchNarrowsWhatTheFirstLeft) {
    const auto& timing = *GetParam()->timing;
    const uint32_t* start = timing.timebaseDivisors;
    const uint32_t* end = listEnd(start);
    // The answer is dropped on purpose; the next search needs only the moved pointers. Factors 1
    // to 1000 let both timebases reach 50 kHz, so this first search removes nothing.
    nQVELX100::narrowDivisorRange(known(5e4), known(2e7), 1, 1000, start, end);
    ASSERT_EQ(std::vector<uint32_t>(start, end), (std::vector<uint32_t>{1, 200}));
    // With factors 2 and 100 the 20 MHz timebase starts at 200 kHz; 50 kHz is the fastest
    // rate of the 100 kHz one.
    EXPECT_EQ(nQVELX100::narrowDivisorRange(known(5e4), known(2e7), 2, 100, start, end), 200u);
    EXPECT_EQ(std::vector<uint32_t>(start, end), (std::vector<uint32_t>{200}));
}

INSTANTIATE_TEST_SUITE_P(AllBoards, DivisorRange,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable));

// With start equal to end there is no divisor to answer, and the search returns 0. That cannot be
// mistaken for a divisor, because 0 is the value that ends a list.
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
// This is 2^24 - 1. At a 20 MHz timebase it limits the slowest sample clock to about 1.19 Hz.
constexpr uint32_t kMaximum = 16777215;

// The divisor is timebase rate / user rate, rounded by the function passed in and only then
// compared with the limits. That order matters for 12 MHz: 1.67 becomes 2 and is accepted, while
// 1.33 for 15 MHz becomes 1 and is refused. A NaN rate ends at the minimum with the same error as
// a rate that is too fast.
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
        // Each case needs a fresh status, because a code left by the case before would not be
        // replaced by a later warning.
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(nQVELX100::computeSampleClockDivisor(2e7, c.rate, kMinimum, kMaximum,
                                                       nQVELX100::roundHalfUpToU32, status),
                  c.divisor);
        EXPECT_EQ(status.code, c.code);
        // A negative code is the error for a divisor below the minimum, a positive one the warning
        // for a divisor above the maximum. The recorded position, 394 or 399, shows which of the
        // two branches spoke, so it has to be updated here when tTimingExpert moves them.
        if (c.code != 0) {
            EXPECT_STREQ(status.getSourceFile(), "tTimingExpert");
            EXPECT_EQ(status.getLine(), c.code < 0 ? 394u : 399u);
        }
    }
}

TEST_F(SampleClockDivisor, BelowTheMinimumDescribesRateAndFastestRate) {
    nQSTAT100::tStatus2 status;
    // The minimum is 4 here, so the fastest rate is 2e7 / 4 = 5 MHz. The requested 15 MHz gives a
    // divisor of 1 after rounding and is refused.
    nQVELX100::computeSampleClockDivisor(2e7, 1.5e7, 4, kMaximum, nQVELX100::roundHalfUpToU32,
                                         status);
    ASSERT_EQ(status.code, -200332);
    const auto* description = status.getDescription();
    ASSERT_NE(description, nullptr);
    const auto& items = description->getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, 43u);
    // 4932 is the id under which the expert answers its rate attribute. The cast to a reference
    // throws if the item is of another type, so a wrong item fails the test instead of being
    // misread.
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
    // A positive code is a warning. The first warning wins: the 200017 that this rate would raise
    // does not overwrite it, yet the divisor must be clamped just the same.
    status.code = 12345;
    EXPECT_EQ(nQVELX100::computeSampleClockDivisor(2e7, 1.0, kMinimum, kMaximum,
                                                   nQVELX100::roundHalfUpToU32, status),
              kMaximum);
    EXPECT_EQ(status.code, 12345);
}

}  // namespace

// ---- the timing expert over its sub-experts and routes ---------------------------------------

namespace nQVELRU_TEST {
namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tFixedFreqTimebaseSubExpert;
using nQVELX100::tMasterTimebaseSubExpert;
using nQVELX100::tRefClkSubExpert;
using nQVELX100::tTimebaseSubExpert;
using nQVELX100::tTimingExpert;
using Op = nQRTL100::tControlOperation;

constexpr uint32_t kMinimumDivisor = 2;
constexpr uint32_t kMaximumDivisor = 16777215;
constexpr int32_t kRisingEdge = 10280;

// Holds one expert at a time on the facade of the route fixture. Tests call build, change
// attributes as a user would, run analyze and then look at coerced values, routes and the status.
class tTimingExpertFixture : public tRouteTestFixture {
  protected:
    void TearDown() override {
        // The expert was given pointers to mFacade and mUtilities, so it has to go before the base
        // fixture tears down.
        mExpert.reset();
        mStatus.clear();  // its description holds brokered reportables
        tRouteTestFixture::TearDown();
    }

    // Initializes a fresh expert and gives every attribute the default a board's initializer
    // would.
    void build(const tDeviceModelRecord* model, const nQOBJ100::tGUID& device = kDev1) {
        mStatus.clear();
        // The assignment destroys an earlier expert before initialize runs on the new one. Tests
        // that loop over cases rely on this: routes of the last case do not take part in the next.
        mExpert = std::make_unique<tTimingExpert>();
        mExpert->initialize(&mFacade, &mUtilities, device, model, mStatus);
        // No source route means initialize failed or was given a device that yields no parts. The
        // attributes below belong to those parts, so there is nothing to give defaults to.
        if (mExpert->getSourceRoute() == nullptr) return;
        mExpert->getSourceRoute()->getSourceAttribute().setDefault(u"", mStatus);
        mExpert->getSourceRoute()->getPolarityAttribute().setDefault(kRisingEdge, mStatus);
        mExpert->getRateAttribute().setDefault(1e3, mStatus);
        mExpert->getDivisorAttribute().setDefault(kMinimumDivisor, mStatus);
        // Boards without a reference clock have no such sub-expert, and the defaults are skipped
        // for them.
        if (auto* refClk = mExpert->getRefClkSubExpert()) {
            refClk->getSourceRoute()->getSourceAttribute().setDefault(u"", mStatus);
            refClk->getRateAttribute().setDefault(1e7, mStatus);
        }
        // An expert has one timebase sub-expert of one of two classes. The cast to the other class
        // gives null, so of this block and the next only the fitting one runs.
        if (auto* fixed = fixedTimebase()) {
            fixed->getSourceRoute()->getSourceAttribute().setDefault(u"20MHzTimebase", mStatus);
            fixed->getSourceRoute()->getPolarityAttribute().setDefault(kRisingEdge, mStatus);
            fixed->getRateAttribute().setDefault(2e7, mStatus);
        }
        if (auto* master = masterTimebase()) {
            master->getMasterSourceRoute()->getSourceAttribute().setDefault(u"20MHzTimebase",
                                                                            mStatus);
            master->getMasterRateAttribute().setDefault(2e7, mStatus);
            master->getSourceRoute()->getSourceAttribute().setDefault(u"MasterTimebase", mStatus);
            master->getSourceRoute()->getPolarityAttribute().setDefault(kRisingEdge, mStatus);
            master->getRateAttribute().setDefault(2e7, mStatus);
            // With a master rate of 20 MHz and divisor 1 the timebase also runs at 20 MHz. Older
            // and newer boards thus start from the same rate, and the tests can use one table of
            // numbers for both.
            master->getDivisorAttribute().setDefault(1, mStatus);
        }
    }
    tFixedFreqTimebaseSubExpert* fixedTimebase() const {
        return nQOBJ100::checkedCast<tFixedFreqTimebaseSubExpert>(mExpert->getTimebaseSubExpert());
    }
    tMasterTimebaseSubExpert* masterTimebase() const {
        return nQOBJ100::checkedCast<tMasterTimebaseSubExpert>(mExpert->getTimebaseSubExpert());
    }
    nQEXP200::tAttribute<tName>& source() {
        return mExpert->getSourceRoute()->getSourceAttribute();
    }
    // Gives tests one way to change the timebase source on either kind of board. It needs an
    // expert that has a timebase sub-expert; the second return does not check for null.
    nQEXP200::tAttribute<tName>& timebaseSource() {
        if (auto* fixed = fixedTimebase()) return fixed->getSourceRoute()->getSourceAttribute();
        return masterTimebase()->getSourceRoute()->getSourceAttribute();
    }
    template <class tAttr, class tValue>
    void setAsUser(tAttr& attribute, const tValue& value) {
        // Going through the facade makes the value a user's setting and not a default, a
        // difference the expert acts on. A failed ASSERT leaves only this helper, so the calling
        // test goes on after it.
        mFacade.setAttributeAsUser(attribute, value, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }

    // The timing analysis in the order the AI and AO timing experts run it.
    // A timebase divisor handed in replaces the one the range search finds.
    void analyze(nQEXP200::tAttribute<tName>** sourceOut, nQVELX100::f64k* rateOut,
                 uint32_t timebaseDivisor = 0) {
        // The order follows the signal: reference clock, master timebase, choice of divisor,
        // timebase, sample clock. The divisor has to be chosen before the timebase is verified,
        // and the sample clock comes last because its rate is that of the timebase divided.
        if (auto* refClk = mExpert->getRefClkSubExpert()) refClk->verify(mStatus);
        mExpert->getTimebaseSubExpert()->routeMasterTimebase(mStatus);
        // Null bounds make findDivisorRange begin with the expert's own list of allowed divisors.
        const uint32_t* start = nullptr;
        const uint32_t* end = nullptr;
        // The upper factor is 16777216, one more than the largest divisor. The 20 MHz timebase
        // then reaches down to 2e7 / 16777216, about 1.19 Hz, so a request of 1 Hz is left to the
        // 100 kHz timebase.
        const uint32_t first = mExpert->findDivisorRange(
            known(mExpert->getRateAttribute().getUserDesiredValue()), kMinimumDivisor,
            kMaximumDivisor + 1.0, mStatus, &start, &end);
        // 0 can mean "none handed in" because it is never a divisor.
        mExpert->verifyTimebase(timebaseDivisor != 0 ? timebaseDivisor : first,
                                u"ai/SampleClockTimebase", mStatus, nullptr, 0);
        mExpert->verify(kMinimumDivisor, kMaximumDivisor, u"ai/SampleClock", mStatus, sourceOut,
                        rateOut, nQVELX100::roundHalfUpToU32, 0);
    }

    std::unique_ptr<tTimingExpert> mExpert;
};

class TimingExpert : public tTimingExpertFixture,
                     public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tTimingExpertFixture::SetUp();
        build(GetParam());
        ASSERT_EQ(mStatus.code, 0);
    }
    // Older boards name the master timebase sub-expert in their timing record. Their expectations
    // differ in the exported signal, in the id of its output terminals and in the missing
    // reference clock.
    bool isOlder() const {
        return usesTimebaseClass(GetParam(), tMasterTimebaseSubExpert::kClassName);
    }
};

TEST_P(TimingExpert, InitializeBuildsWhatTheTimingRecordAsksFor) {
    const auto& timing = *GetParam()->timing;
    int32_t broker = 0;
    ASSERT_NE(mExpert->getTimebaseSubExpert(), nullptr);
    // The record points to a pointer to the class name, hence the dereference. The sub-expert is
    // created from that name, so its class must report the same one.
    EXPECT_STREQ(mExpert->getTimebaseSubExpert()->getClass(broker)->getName(),
                 *timing.timebaseSubExpert);
    EXPECT_EQ(mExpert->getRefClkSubExpert() != nullptr, timing.referenceClockFlag != 0);
    // Before any search the expert allows every divisor of its board's list, without the closing
    // 0.
    EXPECT_EQ(
        std::vector<uint32_t>(mExpert->getAllowedDivisorsBegin(), mExpert->getAllowedDivisorsEnd()),
        (std::vector<uint32_t>{1, 200}));
    ASSERT_NE(mExpert->getExportRoute(), nullptr);
    ASSERT_NE(mExpert->getExportSource(), nullptr);
    EXPECT_EQ(mExpert->getExportSource()->str(), isOlder() ? u"20MHzTimebase" : u"10MHzRefClock");
    EXPECT_EQ(mExpert->getExportRoute()->getOutputTerminalsAttribute().getID(),
              isOlder() ? 5719u : 8814u);
    EXPECT_EQ(mExpert->getParameterBlock() != nullptr, true);
}

TEST_P(TimingExpert, AnswersItsAttributesAndThoseOfItsParts) {
    auto* route = mExpert->getSourceRoute();
    // Each id is paired with the object that must answer it, and addresses are compared, so a copy
    // or a look-alike attribute would fail. 1234 belongs to no part and must give null.
    std::vector<std::pair<uint32_t, nQEXP200::iAttribute*>> expected = {
        {4932, &mExpert->getRateAttribute()},
        {6379, &mExpert->getDivisorAttribute()},
        {6226, &route->getSourceAttribute()},
        {4865, &route->getPolarityAttribute()},
        {4867, mExpert->getTimebaseSubExpert()->getAttributePtr(4867, mStatus)},
        {isOlder() ? 5719u : 8814u, &mExpert->getExportRoute()->getOutputTerminalsAttribute()},
        {1234, nullptr},
    };
    if (auto* refClk = mExpert->getRefClkSubExpert()) {
        expected.push_back({4885, &refClk->getRateAttribute()});
        expected.push_back({4886, &refClk->getSourceRoute()->getSourceAttribute()});
    } else {
        // A board without a reference clock answers null for its rate. It has a master timebase
        // instead, whose own rate is found under 5269.
        expected.push_back({4885, nullptr});
        expected.push_back({5269, &masterTimebase()->getMasterRateAttribute()});
    }
    for (const auto& [id, attribute] : expected) {
        SCOPED_TRACE(id);
        EXPECT_EQ(mExpert->queryTimingAttributePtr(id, mStatus), attribute);
    }
    // The entry for 4867 was filled by asking the timebase sub-expert itself. If both lookups gave
    // null the loop would still pass, so this makes sure there is an attribute.
    EXPECT_NE(expected[4].second, nullptr);
    // The form that takes a channel name finds nothing, even for an id the expert has.
    EXPECT_EQ(mExpert->queryTimingAttributePtr(4932, u"Dev1/ai0", mStatus), nullptr);
    nQSTAT100::tStatus2 failed;
    // A status that already holds an error stops the lookup before it can find anything.
    failed.code = -1;
    EXPECT_EQ(mExpert->queryTimingAttributePtr(4932, failed), nullptr);
}

TEST_P(TimingExpert, ComputesTheDivisorFromTheUserRateAndClamps) {
    // On the 20 MHz timebase.
    const struct {
        // The rate set by the user, then the expected status, divisor and coerced rate. For 300
        // kHz the divisor is 67 and the rate becomes 2e7 / 67, about 298507 Hz, since the hardware
        // cannot give the exact request.
        double userRate;
        int32_t code;
        uint32_t divisor;
        double rate;
    } cases[] = {
        {1e6, 0, 20, 1e6},
        {1e7, 0, kMinimumDivisor, 1e7},  // exactly timebase / minimum
        {3e5, 0, 67, 2e7 / 67},          // 66.67 rounds half up
        // Clamped; the error keeps the rate from being stored, the warning does not.
        {1.5e7, -200332, kMinimumDivisor, 1.5e7},
        {1.0, 200017, kMaximumDivisor, 2e7 / kMaximumDivisor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case user rate " << c.userRate);
        // Starts over for each case, because a warning or error left in mStatus would fail the
        // check in setAsUser.
        build(GetParam());
        setAsUser(mExpert->getRateAttribute(), c.userRate);
        // It begins as non-null, so the null found afterwards proves that verify wrote it. Null
        // says that the sample clock is not an external source.
        nQEXP200::tAttribute<tName>* sourceOut = &source();
        nQVELX100::f64k rateOut;
        // Hands in divisor 1 instead of the search result. For 1 Hz the search would answer 200,
        // the 100 kHz timebase, and the case for the largest divisor would not arise.
        analyze(&sourceOut, &rateOut, 1);
        EXPECT_EQ(mStatus.code, c.code);
        EXPECT_EQ(mExpert->getDivisorAttribute().peekCoercedValue(), c.divisor);
        EXPECT_DOUBLE_EQ(mExpert->getRateAttribute().peekCoercedValue(), c.rate);
        EXPECT_EQ(sourceOut, nullptr);
        if (c.code >= 0) {
            EXPECT_TRUE(rateOut.isKnown());
            EXPECT_DOUBLE_EQ(rateOut.value, c.rate);
        }
        // The route is compiled in all cases, also when the divisor had to be clamped with an
        // error.
        EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()).destinations,
                  std::vector<std::u16string>{u"ai/SampleClock"});
    }
}

TEST_P(TimingExpert, TheRangeSearchPicksTheTimebaseForSlowRates) {
    // With the onboard clock as timebase source the divisor the search found decides.
    setAsUser(timebaseSource(), tName(u"OnboardClock"));
    // At 20 MHz a 1 Hz clock would need a divisor of 2e7, above the maximum of 16777215. The
    // search therefore answers 200, and 100 kHz / 1 Hz gives 100000, which fits.
    setAsUser(mExpert->getRateAttribute(), 1.0);
    nQVELX100::f64k rateOut;
    analyze(nullptr, &rateOut);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mExpert->getDivisorAttribute().peekCoercedValue(), 100000u);  // of 100 kHz
    EXPECT_EQ(rateOut.value, 1.0);
}

TEST_P(TimingExpert, ADivisorSetByTheUserIsUsedUnclamped) {
    // 1 is below the minimum of 2 but is taken as it is. The user's rate of 5 Hz gives way to it:
    // the result is 2e7 / 1, the full timebase rate, with neither error nor warning.
    setAsUser(mExpert->getDivisorAttribute(), 1u);
    setAsUser(mExpert->getRateAttribute(), 5.0);
    nQVELX100::f64k rateOut;
    analyze(nullptr, &rateOut);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mExpert->getDivisorAttribute().peekCoercedValue(), 1u);
    EXPECT_EQ(rateOut.value, 2e7);
}

TEST_P(TimingExpert, AnUntellableTimebaseRateStopsTheDivisor) {
    // With an external timebase the fixture's default rate does not count, and the user has set
    // none. There is nothing to divide, so verify has to stop with an error.
    setAsUser(timebaseSource(), tName(u"PFI3"));
    nQEXP200::tAttribute<tName>* sourceOut = &source();
    nQVELX100::f64k rateOut;
    // 42 and the preset source pointer are markers. They must survive, as verify may not touch its
    // outputs when it fails.
    rateOut = 42.0;
    analyze(&sourceOut, &rateOut);
    EXPECT_EQ(mStatus.code, -200132);
    EXPECT_STREQ(mStatus.getSourceFile(), "tTimingExpert");
    EXPECT_EQ(mStatus.getLine(), 382u);
    std::vector<uint32_t> listed;
    // The description also may hold items of other kinds; only kind 43 carries a property id. The
    // ids found belong to the timebase sub-expert, the rate and the divisor.
    for (const auto& item : mStatus.getDescription()->getItems())
        if (item.kind == 43)
            listed.push_back(
                dynamic_cast<const nQSTAT100::tPropertyIDReportable&>(*item.value).getID());
    EXPECT_EQ(listed, (std::vector<uint32_t>{4867, 4932, 6379}));
    // Nothing is written.
    EXPECT_EQ(sourceOut, &source());
    EXPECT_EQ(rateOut.value, 42.0);
}

TEST_P(TimingExpert, AnExternalSampleClockWithItsRateLeftOpenIsKnownAsZero) {
    // Only the source is set, so the rate keeps its default of 1 kHz. The expert must not pass
    // that off as the rate of an external clock and gives a known 0 instead, both in the output
    // and as the coerced value.
    setAsUser(source(), tName(u"PFI5"));
    nQEXP200::tAttribute<tName>* sourceOut = nullptr;
    nQVELX100::f64k rateOut;
    analyze(&sourceOut, &rateOut);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(mExpert->getExternalSource(), 1u);
    EXPECT_EQ(sourceOut, &source());
    EXPECT_TRUE(rateOut.isKnown());
    EXPECT_EQ(rateOut.value, 0.0);
    EXPECT_EQ(mExpert->getRateAttribute().peekCoercedValue(), 0.0);
    EXPECT_EQ(compiledRoute(mExpert->getSourceRoute()),
              (tCompiledRoute{u"PFI5", {u"ai/SampleClock"}, 0}));
}

TEST_P(TimingExpert, AnInternalTimebaseNamedAsSourceMustRunAtItsRate) {
    // Names are matched without regard to case and with or without the device in front. The rate
    // may be off by a tiny tolerance, as 5e-8 Hz shows. PFI5 names no internal timebase, so any
    // rate is accepted for it.
    const struct {
        const char16_t* source;
        double rate;
        bool fails;
    } cases[] = {
        {u"20MHzTimebase", 2e7, false},  {u"/Dev1/20mhztimebase", 2e7 + 5e-8, false},
        {u"20MHzTimebase", 1e7, true},   {u"/Dev1/100kHzTimebase", 2e7, true},
        {u"100kHzTimebase", 1e5, false}, {u"PFI5", 3.3e6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case rate " << c.rate);
        build(GetParam());
        setAsUser(source(), tName(c.source));
        setAsUser(mExpert->getRateAttribute(), c.rate);
        nQVELX100::f64k rateOut;
        analyze(nullptr, &rateOut);
        if (!c.fails) {
            EXPECT_EQ(mStatus.code, 0);
            // The output is the user's own rate, also where it lies within the tolerance; it is
            // not replaced by the timebase's nominal one.
            EXPECT_EQ(rateOut.value, c.rate);
            continue;
        }
        EXPECT_EQ(mStatus.code, -201002);
        EXPECT_EQ(mStatus.getLine(), 435u);
        const auto& items = mStatus.getDescription()->getItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].kind, 81u);
        EXPECT_EQ(dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>&>(*items[0].value)
                      .getValues(),
                  std::vector<double>{c.rate});
        EXPECT_EQ(items[1].kind, 5u);
        // After the error the rate stays unknown, so a caller cannot go on with a rate the source
        // does not have.
        EXPECT_FALSE(rateOut.isKnown());

        // Without a rate output the names are not looked at.
        build(GetParam());
        setAsUser(source(), tName(c.source));
        setAsUser(mExpert->getRateAttribute(), c.rate);
        // The check belongs to working out the rate. The same mismatch passes when the caller does
        // not ask for one.
        analyze(nullptr, nullptr);
        EXPECT_EQ(mStatus.code, 0);
    }
}

TEST_P(TimingExpert, ReleaseOnlyReleasesTheSampleClockRoute) {
    analyze(nullptr, nullptr);
    ASSERT_EQ(compileCount(mExpert->getSourceRoute()), 1u);
    // Clears the mark left by the first analysis, so that the dirty flag found below can only come
    // from the release.
    mExpert->getSourceRoute()->setDirty(0);
    // The id is read while the route is still reserved; afterwards it is looked up among the
    // facade's reserved ids to show that it was given back.
    const uint32_t id = routeID(mExpert->getSourceRoute());
    nQVELX100::f64k rateOut;
    rateOut = 42.0;
    // The last argument of 1 asks for the release alone. No divisor or rate is computed, which is
    // why the marker 42 stays in rateOut.
    mExpert->verify(kMinimumDivisor, kMaximumDivisor, u"ai/SampleClock", mStatus, nullptr, &rateOut,
                    nQVELX100::roundHalfUpToU32, 1);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mExpert->getSourceRoute()->getDirty(), 1u);
    EXPECT_EQ(mFacade.reservedIDs().count(id), 0u);
    EXPECT_EQ(rateOut.value, 42.0);
}

TEST_P(TimingExpert, ListsControlOperationsOfEveryRouteInOrder) {
    analyze(nullptr, nullptr);
    auto& exported = mExpert->getExportRoute()->getOutputTerminalsAttribute();
    // The export route needs an output terminal and a call to exportSignal before it has something
    // to commit. Without them it would be missing from the expected list.
    exported.setDefault({tName(u"PFI1")}, mStatus);
    mExpert->getExportRoute()->exportSignal(*mExpert->getExportSource(), 0, mStatus, nullptr);
    ASSERT_EQ(mStatus.code, 0);

    // Lists the routes from the clock's origin to its export. Commit follows this order so that a
    // route's input exists before the route does; uncommit runs through it backwards.
    std::vector<const nQVELX100::tRouteExpert*> order;
    if (auto* refClk = mExpert->getRefClkSubExpert()) {
        order.push_back(refClk->getRateRoute());
        order.push_back(refClk->getSourceRoute());
    }
    if (auto* master = masterTimebase()) order.push_back(master->getMasterSourceRoute());
    order.push_back(isOlder() ? masterTimebase()->getSourceRoute()
                              : fixedTimebase()->getSourceRoute());
    order.push_back(mExpert->getSourceRoute());
    order.push_back(mExpert->getExportRoute());
    std::vector<Op> expected;
    // Operation 1 belongs to commit and 4 to uncommit. Both lists go into the same adder, so one
    // comparison covers the order within each and between them.
    for (const auto* route : order) expected.push_back({routeID(route), 1});
    for (auto it = order.rbegin(); it != order.rend(); ++it) expected.push_back({routeID(*it), 4});
    // Routes that still had this id would all look alike, and the comparison below could pass
    // without proving any order.
    for (const auto& op : expected) ASSERT_NE(op.primitiveID, 0xFFFFFFFFu);

    mExpert->addCommitControlOperations(mAdder, mStatus);
    mExpert->addUncommitControlOperations(mAdder, mStatus);
    EXPECT_EQ(mAdder.items, expected);
}

TEST_P(TimingExpert, ExportsInOrder) {
    nQOBJ100::tRecordingObjectWriter writer;
    mExpert->exportTimingAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);

    // The expected stream is written part by part in the required order. Comparing bytes catches a
    // swapped, missing or additional attribute; the stream's order is part of the saved format, so
    // a change here changes what is written.
    nQOBJ100::tRecordingObjectWriter expected;
    nQSTAT100::tStatus2 status;
    if (auto* refClk = mExpert->getRefClkSubExpert()) {
        refClk->getRateAttribute().exportUserDesiredValue(expected, status);
        refClk->getSourceRoute()->exportAttributes(expected, status);
    }
    mExpert->getTimebaseSubExpert()->exportAttributes(expected, status);
    mExpert->getRateAttribute().exportUserDesiredValue(expected, status);
    mExpert->getDivisorAttribute().exportUserDesiredValue(expected, status);
    mExpert->getSourceRoute()->exportAttributes(expected, status);
    mExpert->getExportRoute()->exportAttributes(expected, status);
    EXPECT_EQ(writer.bytes(), expected.bytes());
    // Two empty streams would be equal as well.
    EXPECT_FALSE(writer.bytes().empty());
}

TEST_P(TimingExpert, FindDivisorRangeFallsBackToItsOwnBounds) {
    const uint32_t* start = nullptr;
    const uint32_t* end = nullptr;
    mExpert->getTimebaseSubExpert()->routeMasterTimebase(mStatus);
    // With factors 1 to 100, 5 kHz lies only within the 1 kHz to 100 kHz of divisor 200. The start
    // moves one place into the expert's own list and the end stays.
    EXPECT_EQ(mExpert->findDivisorRange(known(5e3), 1, 100, mStatus, &start, &end), 200u);
    EXPECT_EQ(start, mExpert->getAllowedDivisorsBegin() + 1);
    EXPECT_EQ(end, mExpert->getAllowedDivisorsEnd());
    // Without pointers the answer is the same, and nothing is written back.
    EXPECT_EQ(mExpert->findDivisorRange(known(5e3), 1, 100, mStatus, nullptr, nullptr), 200u);
}

// boardName puts the board into the test's name, so a failure shows which record it belongs to.
INSTANTIATE_TEST_SUITE_P(AllBoards, TimingExpert,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), boardName);

// ---- experts left without their parts -------------------------------------------------------

class IncompleteTimingExpert : public tTimingExpertFixture {};

TEST_F(IncompleteTimingExpert, WithoutADeviceModelRecordInitializeFails) {
    // Without a record initialize fails before any part exists, and build returns early at its
    // check for the source route.
    build(nullptr);
    EXPECT_EQ(mStatus.code, -50150);
    EXPECT_STREQ(mStatus.getSourceFile(), "tTimingExpert");
    EXPECT_EQ(mStatus.getLine(), 102u);
}

// Every later operation of an expert without a timebase sub-expert is safe: it answers what
// it has and reports what it lacks.
void exerciseEverything(tTimingExpert& expert, nQSTAT100::tStatus2& status, tRecordingAdder& adder,
                        bool initialized) {
    // The rate attribute is a member of the expert and is answered without any sub-expert, but
    // only once initialize has succeeded. The caller says through the flag which of the two it
    // expects.
    EXPECT_EQ(expert.queryTimingAttributePtr(4932, status),
              initialized ? &expert.getRateAttribute() : nullptr);
    EXPECT_EQ(expert.queryTimingAttributePtr(4867, status), nullptr);
    nQOBJ100::tRecordingObjectWriter writer;
    // All calls share the caller's status, which is checked only after the last one. A single
    // failing call is therefore enough to be seen.
    expert.exportTimingAttributes(writer, status);
    expert.addCommitControlOperations(adder, status);
    expert.addUncommitControlOperations(adder, status);
    const uint32_t* start = nullptr;
    const uint32_t* end = nullptr;
    expert.findDivisorRange(known(1e3), 1, 100, status, &start, &end);
    nQVELX100::f64k rate;
    expert.verifyTimebase(1, u"ai/SampleClockTimebase", status, &rate, 0);
    EXPECT_FALSE(rate.isKnown());
    // Release comes first and the full verification second, so both ways through verify meet the
    // missing source route.
    expert.verify(2, 100, u"ai/SampleClock", status, nullptr, &rate, nQVELX100::roundHalfUpToU32,
                  1);
    expert.verify(2, 100, u"ai/SampleClock", status, nullptr, &rate, nQVELX100::roundHalfUpToU32,
                  0);
}

TEST_F(IncompleteTimingExpert, AnAllZeroDeviceLeavesNoPartsAndNothingBreaks) {
    // With a default-constructed GUID initialize reports success, but creates nothing beyond the
    // parameter block. The later calls must then succeed too, without listing operations or
    // creating route specifiers.
    build(nQVELRLP100::kDeviceModelTable[0], nQOBJ100::tGUID());
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_NE(mExpert->getParameterBlock(), nullptr);
    EXPECT_EQ(mExpert->getTimebaseSubExpert(), nullptr);
    EXPECT_EQ(mExpert->getRefClkSubExpert(), nullptr);
    EXPECT_EQ(mExpert->getSourceRoute(), nullptr);
    EXPECT_EQ(mExpert->getExportRoute(), nullptr);
    exerciseEverything(*mExpert, mStatus, mAdder, true);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(mAdder.items.empty());
    EXPECT_TRUE(nQRTX220::testing::liveRouteSpecifiers().empty());
}

TEST_F(IncompleteTimingExpert, ATimebaseClassThatIsNoTimebaseSubExpertIsRefused) {
    const struct {
        const char* name;
        int32_t code;
    } cases[] = {
        {"nQVELX100::tNoSuchTimebaseSubExpert", -88310},  // the broker's: not registered
        {"nQVELX100::tTimebaseSubExpert", -88306},        // abstract
        {"nQVELX100::tTimingExpert", -89000},             // registered, of another class
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record and its timing part are copied, since the table is shared by all tests. The
        // copies and the name are locals to which the expert is given pointers.
        nQVELRLP100::tDeviceModelRecord model = *nQVELRLP100::kDeviceModelTable[0];
        nQVELRLP100::tModelTimingRecord timing = *model.timing;
        const char* name = c.name;
        timing.timebaseSubExpert = &name;
        model.timing = &timing;
        build(&model);
        EXPECT_EQ(mStatus.code, c.code);
        EXPECT_EQ(mExpert->getTimebaseSubExpert(), nullptr);
        // The third class can be created but is not a timebase. The instance made for it has to be
        // destroyed again when the cast fails.
        EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);  // a foreign instance went again

        // An expert whose initialize failed refuses every later operation, the first one
        // included, and lists nothing.
        mStatus.clear();
        exerciseEverything(*mExpert, mStatus, mAdder, false);
        EXPECT_EQ(mStatus.code, -50004);
        EXPECT_STREQ(mStatus.getSourceFile(), "tTimingExpert");
        EXPECT_EQ(mStatus.getLine(), 140u);
        EXPECT_TRUE(mAdder.items.empty());
        // Destroys the expert while the copied records are still in scope.
        mExpert.reset();
    }
}

}  // namespace
}  // namespace nQVELRU_TEST
