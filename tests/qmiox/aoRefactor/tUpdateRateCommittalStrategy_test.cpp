// The update-rate committal strategy: its interval, the divisor it sends with one control per
// change, rates outside the interval, a control that does not take, and what it leaves alone.
#include "qmiox/aoRefactor/tUpdateRateCommittalStrategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "qexp/testing.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/reportables.h"
#include "qstat/tStatus2Description.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELX100::tUpdateRateCommittalStrategy;
using tCall = nQRTX220::testing::tCall;

// The fixture hands this id to the strategy and scripts the control output under it, and sent()
// checks that every recorded control went to it.
constexpr uint32_t kTiming = 9;
constexpr double kTimebase = 2e7;

class UpdateRateStrategy : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The three defaults agree with one another: 2e7 / 200 = 1e5, the rate make() gives the
    // strategy as already applied. Changing one means changing the others, or the first commit
    // starts from a mismatch.
    void SetUp() override {
        tStandInFixture::SetUp();
        nQSTAT100::tStatus2 status;
        mTimebase.setDefault(kTimebase, status);
        mRate.setDefault(1e5, status);
        mDivisor.setDefault(200, status);
        make();
        answer(1);
    }
    // The strategy holds on to the facade and the attributes, so it is dropped before the base
    // fixture tears down.
    void TearDown() override {
        mStatus.clear();
        mStrategy.reset();
        tStandInFixture::TearDown();
    }
    // Can be called again within a test: emplace destroys the previous strategy and builds a new
    // one over the same attributes. The timebase is set first so that the constructor already
    // finds it.
    void make(double timebase = kTimebase) {
        nQSTAT100::tStatus2 status;
        mTimebase.setCoercedValue(timebase, status);
        // With divisors from 2 to 2^24, a timebase of 2e7 allows rates from 2e7 / 16777216, about
        // 1.192, up to 2e7 / 2 = 1e7.
        mStrategy.emplace(kTiming, 257, mFacade, &mTimebase, 1e5, 2, 1u << 24, &mDivisor, status);
        ASSERT_EQ(status.code, 0);
    }
    // The u32 the timing part answers to every update-rate control.
    void answer(uint32_t value) {
        // Four bytes, lowest first: answer(1) stores 1, 0, 0, 0. The tests use 1 for a control
        // that took and 0 for one that did not.
        mFacade.runtime().setControlOutput(
            kTiming, 257,
            {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
    }
    // Returns what commitAttribute returns: true when the rate was refused or the control failed,
    // false on success, on a warning and when there was nothing to do. mStatus starts fresh, so it
    // shows this commit alone.
    bool commit(double rate) {
        nQSTAT100::tStatus2 scratch;
        mRate.setCoercedValue(rate, scratch);
        mStatus = nQSTAT100::tStatus2();
        return mStrategy->commitAttribute(mRate, mStatus);
    }
    // The divisors sent so far, each checked to be one 4-byte block to the timing part.
    std::vector<uint32_t> sent() {
        // Walks the whole call log, so the result is cumulative over a test and callers compare it
        // with everything sent up to that point.
        std::vector<uint32_t> divisors;
        for (const auto& call : mFacade.runtime().calls()) {
            if (call.call != tCall::kControl) continue;
            EXPECT_EQ(call.primitiveID, kTiming);
            EXPECT_EQ(call.controlCode, 257u);
            EXPECT_EQ(call.outputCapacity, 4u);
            EXPECT_EQ(call.input.size(), 4u);
            // EXPECT_EQ does not stop the function, so a short block has to be skipped here before
            // its bytes are indexed.
            if (call.input.size() != 4) continue;
            // Rebuilds the value lowest byte first; 2^24 arrives as 0, 0, 0, 1. The top byte is
            // widened to unsigned before the shift, since 24 places could otherwise reach the sign
            // bit of an int.
            divisors.push_back(call.input[0] | call.input[1] << 8 | call.input[2] << 16 |
                               static_cast<uint32_t>(call.input[3]) << 24);
        }
        return divisors;
    }

    // Members are destroyed in reverse order, so mStrategy has to stay declared after the facade
    // and the attributes it points to.
    nQEXP200::testing::tRuntimeTaskFacade mFacade;
    nQEXP200::tAttribute<double> mTimebase{4867};
    nQEXP200::tAttribute<double> mRate{4932};
    nQEXP200::tAttribute<uint32_t> mDivisor{6379};
    std::optional<tUpdateRateCommittalStrategy> mStrategy;
    nQSTAT100::tStatus2 mStatus;
};

TEST_F(UpdateRateStrategy, TheIntervalSpansTheDivisorsAndTheRateGivenIsInEffect) {
    const auto& interval = mStrategy->getInterval();
    EXPECT_DOUBLE_EQ(interval.lower.value, kTimebase / (1u << 24));
    EXPECT_NEAR(interval.lower.value, 1.192, 1e-3);
    EXPECT_DOUBLE_EQ(interval.upper.value, 1e7);
    EXPECT_TRUE(interval.lower.isKnown() && interval.upper.isKnown());
    EXPECT_EQ(mStrategy->getAppliedRate(), 1e5);
    ASSERT_NE(mStrategy->getControlOperation(), nullptr);
    EXPECT_EQ(*mStrategy->getControlOperation(), (nQRTL100::tControlOperation{kTiming, 257}));
    // The rate already in effect sends nothing.
    EXPECT_FALSE(commit(1e5));
    EXPECT_TRUE(sent().empty());
}

TEST_F(UpdateRateStrategy, RoundsToTheNearestDivisorAndAppliesWhatTheTimebaseGives) {
    // 2e7 / 330000 is 60.6, which rounds to 61 and gives about 327869 Hz. The attribute then reads
    // that rate, not the one requested.
    const struct {
        double requested;
        uint32_t divisor;
    } cases[] = {{333333.0, 60}, {330000.0, 61}, {1e7, 2}, {2e6, 10}};
    std::vector<uint32_t> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_FALSE(commit(c.requested));
        EXPECT_EQ(mStatus.code, 0);
        expected.push_back(c.divisor);
        EXPECT_EQ(sent(), expected);
        EXPECT_EQ(mDivisor.peekCoercedValue(), c.divisor);
        EXPECT_DOUBLE_EQ(mRate.peekCoercedValue(), kTimebase / c.divisor);
        EXPECT_DOUBLE_EQ(mStrategy->getAppliedRate(), kTimebase / c.divisor);
    }
    // The applied rate written again is one control fewer, not one more.
    EXPECT_FALSE(commit(kTimebase / 10));
    EXPECT_EQ(sent().size(), std::size(cases));
}

TEST_F(UpdateRateStrategy, ARateAboveTheFastestOrNotANumberIsRefusedWithTheInterval) {
    // NaN compares false with both limits, so a plain "above the maximum" test would let it
    // through; it must be refused like 15e6 and infinity.
    for (double requested : {15e6, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(requested);
        EXPECT_TRUE(commit(requested));
        EXPECT_EQ(mStatus.code, -200490);
        EXPECT_EQ(mStatus.getLine(), tUpdateRateCommittalStrategy::kRateAboveMaximumLine);
        EXPECT_STREQ(mStatus.getSourceFile(), tUpdateRateCommittalStrategy::kSourceFile);
        const auto& items = mStatus.getDescription()->getItems();
        std::vector<uint32_t> kinds;
        for (const auto& item : items) kinds.push_back(item.kind);
        EXPECT_EQ(kinds, (std::vector<uint32_t>{43, 83, 81, 179, 180}));
        auto value = [&](std::size_t i) {
            return dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>&>(
                       *items[i].value)
                .getValues()
                .at(0);
        };
        EXPECT_EQ(value(1), kTimebase);
        EXPECT_DOUBLE_EQ(value(3), kTimebase / (1u << 24));
        EXPECT_DOUBLE_EQ(value(4), 1e7);
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mStrategy->getAppliedRate(), 1e5);
    EXPECT_EQ(mDivisor.peekCoercedValue(), 200u);
}

TEST_F(UpdateRateStrategy, ARateBelowTheSlowestIsRaisedToItWithAWarning) {
    // 1.0 lies below the lower limit of about 1.192. The code is positive, a warning, so commit
    // returns false and the largest divisor is sent.
    EXPECT_FALSE(commit(1.0));
    EXPECT_EQ(mStatus.code, 200027);
    EXPECT_EQ(mStatus.getLine(), tUpdateRateCommittalStrategy::kRateBelowMinimumLine);
    EXPECT_EQ(sent(), std::vector<uint32_t>{1u << 24});
    EXPECT_DOUBLE_EQ(mStrategy->getAppliedRate(), kTimebase / (1u << 24));
    EXPECT_DOUBLE_EQ(mRate.peekCoercedValue(), kTimebase / (1u << 24));
}

TEST_F(UpdateRateStrategy, AControlThatDoesNotTakeKeepsTheAppliedRate) {
    // The control call itself succeeds here; the zero it answers is what makes the commit fail.
    answer(0);
    EXPECT_TRUE(commit(2e6));
    EXPECT_EQ(sent(), std::vector<uint32_t>{10});
    EXPECT_EQ(mStrategy->getAppliedRate(), 1e5);
    EXPECT_EQ(mRate.peekCoercedValue(), 2e6);
    // The divisor attribute already holds the new divisor.
    EXPECT_EQ(mDivisor.peekCoercedValue(), 10u);

    answer(1);
    mFacade.runtime().failCall(tCall::kControl, 1, -88123);
    EXPECT_TRUE(commit(4e6));
    EXPECT_EQ(mStatus.code, -88123);
    EXPECT_EQ(mStrategy->getAppliedRate(), 1e5);
    // Asked again, the rate still owed is sent.
    EXPECT_FALSE(commit(4e6));
    EXPECT_DOUBLE_EQ(mStrategy->getAppliedRate(), 4e6);
}

TEST_F(UpdateRateStrategy, OtherAttributesAndAZeroTimebaseSendNothing) {
    nQEXP200::tAttribute<double> other{4933};
    mStatus = nQSTAT100::tStatus2();
    EXPECT_FALSE(mStrategy->commitAttribute(other, mStatus));
    nQEXP200::tAttribute<uint32_t> wrongType{4932};
    EXPECT_FALSE(mStrategy->commitAttribute(wrongType, mStatus));
    EXPECT_EQ(mStatus.code, 0);
    // Without a timebase rate no divisor gives any rate: refused, not divided by zero.
    make(0.0);
    // Zero divided by any divisor is zero, so 0.0 is the one request that could seem to fit a zero
    // timebase.
    EXPECT_TRUE(commit(0.0));
    EXPECT_EQ(mStatus.code, -200490);
    EXPECT_TRUE(sent().empty());
}

TEST_F(UpdateRateStrategy, WithoutAU32DivisorAttributeNothingCanBeSent) {
    // The id is that of the divisor attribute but the value type is double. Construction still
    // reports no error; the failure appears at the first commit.
    nQEXP200::tAttribute<double> notADivisor{6379};
    nQSTAT100::tStatus2 status;
    tUpdateRateCommittalStrategy strategy(kTiming, 257, mFacade, &mTimebase, 1e5, 2, 1u << 24,
                                          &notADivisor, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(strategy.getControlOperation(), nullptr);
    EXPECT_EQ(strategy.getRounding(), nullptr);
    mStatus = nQSTAT100::tStatus2();
    mRate.setCoercedValue(2e6, mStatus);
    EXPECT_TRUE(strategy.commitAttribute(mRate, mStatus));
    EXPECT_EQ(mStatus.code, -50004);
    EXPECT_TRUE(sent().empty());
}

}  // namespace
