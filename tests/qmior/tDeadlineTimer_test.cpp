/*
 * Checks a deadline timer that counts in steps of the host's timebase, and the waits built on it.
 * A deadline is set before the start, elapsed time is the sum of the finished runs and the current
 * one, and the remaining time and expiry follow from both. The tests set the counter and its
 * resolution by hand, and the sleeps move the counter on, so results are exact and no real time
 * has to pass. Where a test sets no resolution, one count is one microsecond.
 */
#include "qmior/tDeadlineTimer.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "qhost/testing.h"
#include "qmior/status.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELR100::tDeadlineTimer;
namespace host = nQHOST::testing;

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
constexpr tTimerTimeUnit ps = kTimerUnitPicoseconds;
constexpr tTimerTimeUnit ns = kTimerUnitNanoseconds;
constexpr tTimerTimeUnit us = kTimerUnitMicroseconds;
constexpr tTimerTimeUnit ms = kTimerUnitMilliseconds;
constexpr tTimerTimeUnit s = kTimerUnitSeconds;
constexpr tTimerTimeUnit h = kTimerUnitHours;

class tDeadlineTimerTest : public nQVELRU_TEST::tStandInFixture {};

// Conversion to a larger unit rounds down, and conversion to a smaller one stops at the largest
// value instead of wrapping. 6000 hours are 2.16e19 picoseconds, above the 64-bit limit of about
// 1.84e19, so the result is kMax. An unknown unit on either side leaves the amount as it is.
TEST_F(tDeadlineTimerTest, conversionsDivideUpAndSaturateDown) {
    struct tCase {
        uint64_t amount;
        tTimerTimeUnit from, to;
        uint64_t expected;
    };
    const tCase cases[] = {
        {1234, ms, ms, 1234},
        {1999, ms, s, 1},  // into a larger unit: rounded down
        {59, s, kTimerUnitMinutes, 0},
        {2, s, ms, 2000},
        {2, h, ps, 7200000000000000},
        {5125, ps, ns, 5},
        {kMax / 1000, ms, us, (kMax / 1000) * 1000},
        {kMax / 1000 + 1, ms, us, kMax},  // would wrap
        {6000, h, ps, kMax},
        {7, static_cast<tTimerTimeUnit>(7), ms, 7},  // not a unit of the platform
        {7, ms, static_cast<tTimerTimeUnit>(-1), 7},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(tDeadlineTimer::convert(c.amount, c.from, c.to), c.expected)
            << c.amount << " from " << c.from << " to " << c.to;
}

TEST_F(tDeadlineTimerTest, aNewTimerIsStoppedWithoutDeadline) {
    tDeadlineTimer timer;
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.isDeadlineSet());
    EXPECT_EQ(timer.getDeadline(), 0u);
    EXPECT_EQ(timer.getDeadlineUnit(), 0);
    EXPECT_EQ(timer.getAccumulated(), 0u);
}

TEST_F(tDeadlineTimerTest, theDeadlineIsOneResolutionStepLonger) {
    struct tCase {
        uint64_t resolution;
        tTimerTimeUnit resolutionUnit;
        uint64_t amount;
        tTimerTimeUnit unit;
        uint64_t deadline;
    };
    // The amount is converted to the resolution's unit and one step is added. An amount in a finer
    // unit that converts to an exact multiple of the step gets a second one: 8000 ns is 8 us, a
    // multiple of 4, giving 8 + 4 + 4 = 16, while 9000 ns gives 9 + 4 = 13. With a step of 1 ms,
    // 1500 us becomes 1, then 1 + 1 + 1 = 3.
    const tCase cases[] = {
        {1, us, 150, us, 151},               // same unit: the amount plus one step
        {1, us, 150, ms, 150001},            // coarser unit
        {4, us, 8000, ns, 16},               // finer unit, exact multiple: one more step
        {4, us, 9000, ns, 13},               // finer unit, not a multiple
        {1, ms, 1500, us, 3},                // 1 ms, rounded down, is a multiple of 1
        {1, us, kMax, us, kMax},             // the sum wraps: the amount alone
        {1, us, kMax / 1000 + 1, ms, kMax},  // the conversion saturates
    };
    for (const tCase& c : cases) {
        host::setTimebaseResolution(c.resolution, c.resolutionUnit);
        tDeadlineTimer timer;
        timer.setDeadline(c.amount, c.unit);
        EXPECT_EQ(timer.getDeadline(), c.deadline) << c.amount << " in unit " << c.unit;
        // The deadline is kept in the unit of the resolution, not in the caller's.
        EXPECT_EQ(timer.getDeadlineUnit(), c.resolutionUnit);
        EXPECT_TRUE(timer.isDeadlineSet());
    }
}

TEST_F(tDeadlineTimerTest, aDeadlineSetWhileRunningIsIgnored) {
    tDeadlineTimer timer;
    timer.setDeadline(10, us);
    timer.start();
    timer.setDeadline(500, ms);
    // Still 10 plus one step; the second call would have given 500001.
    EXPECT_EQ(timer.getDeadline(), 11u);
}

// Counts are scaled by the resolution: from 100 to 160 is 60 counts, or 600 us. Stopping stores
// those 600, the counts up to 1000 pass unmeasured, and the second run adds 50 counts, which makes
// 1100.
TEST_F(tDeadlineTimerTest, elapsedCountsFromTheStartInTheResolution) {
    host::setTimebaseResolution(10, us);  // one count is 10 microseconds
    host::setTimerCounter(100);
    tDeadlineTimer timer;
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(timer.now(us, status), 1000u);
    EXPECT_EQ(timer.elapsed(us, status), 0u);  // not started
    timer.start();
    host::setTimerCounter(160);
    EXPECT_EQ(timer.elapsed(us, status), 600u);
    EXPECT_EQ(timer.elapsed(ms, status), 0u);
    EXPECT_EQ(timer.elapsed(ns, status), 600000u);
    timer.stop();
    host::setTimerCounter(1000);
    EXPECT_EQ(timer.elapsed(us, status), 600u);  // stopped: only the accumulated time
    timer.start();
    host::setTimerCounter(1050);
    EXPECT_EQ(timer.elapsed(us, status), 1100u);
    EXPECT_EQ(status.code, 0);

    // With an error already in the status, both readings are 0, although the timer is running.
    nQSTAT100::tStatus2 error;
    nQVELR100::setCode(error, -50004);
    EXPECT_EQ(timer.elapsed(us, error), 0u);
    EXPECT_EQ(timer.now(us, error), 0u);
}

// The second run starts at 1300 and the counter then reads 1200. The negative run counts as
// nothing, so the 300 of the first run remain. The warning 50202 is set only where the code was 0;
// an earlier warning stays, and an earlier error makes the result 0.
TEST_F(tDeadlineTimerTest, aBackwardsCounterWarnsOnlyACleanStatus) {
    host::setTimerCounter(1000);
    tDeadlineTimer timer;
    timer.start();
    host::setTimerCounter(1300);
    timer.stop();  // 300 accumulated
    timer.start();
    host::setTimerCounter(1200);  // before the second start

    nQSTAT100::tStatus2 clean;
    EXPECT_EQ(timer.elapsed(us, clean), 300u);
    EXPECT_EQ(clean.code, 50202);

    nQSTAT100::tStatus2 warned;
    nQVELR100::setCode(warned, 50100);
    EXPECT_EQ(timer.elapsed(us, warned), 300u);
    EXPECT_EQ(warned.code, 50100);

    nQSTAT100::tStatus2 failed;
    nQVELR100::setCode(failed, -50004);
    EXPECT_EQ(timer.elapsed(us, failed), 0u);
    EXPECT_EQ(failed.code, -50004);
}

// The timer expires as soon as the elapsed time reaches the deadline: at 2000 one microsecond is
// left, at 2001 none. Past the deadline, the remaining time stays at 0.
TEST_F(tDeadlineTimerTest, remainingAndExpiry) {
    tDeadlineTimer timer;
    timer.setDeadline(2, ms);  // 2001 us
    timer.start();
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(timer.remaining(us, status), 2001u);
    EXPECT_EQ(timer.remaining(ms, status), 2u);
    EXPECT_FALSE(timer.isExpired(status));
    host::setTimerCounter(2000);
    EXPECT_EQ(timer.remaining(us, status), 1u);
    EXPECT_FALSE(timer.isExpired(status));
    host::setTimerCounter(2001);
    EXPECT_TRUE(timer.isExpired(status));
    host::setTimerCounter(999999);
    EXPECT_EQ(timer.remaining(us, status), 0u);  // never a wrapped large number
    EXPECT_EQ(status.code, 0);

    // This timer was never started, so the expiry comes from the error alone. A caller that polls
    // until expiry therefore does not go on for ever after an error.
    tDeadlineTimer fresh;
    fresh.setDeadline(5, s);
    nQSTAT100::tStatus2 error;
    nQVELR100::setCode(error, -50004);
    EXPECT_TRUE(fresh.isExpired(error));
    EXPECT_EQ(fresh.remaining(us, error), 0u);
}

// The remaining time is converted to the sleeper's unit and rounded down: 150001 us give a sleep
// of 150 ms. One microsecond is then left, so the loop has to go round again with an amount of 0.
TEST_F(tDeadlineTimerTest, theWaitSleepsUntilTheDeadlineHasPassed) {
    tDeadlineTimer timer;
    timer.setDeadline(150, ms);  // 150001 us; the sleeper sleeps in ms
    timer.start();
    EXPECT_TRUE(nQVELR100::waitForTimerDeadline(timer));
    const auto& sleeps = host::sleeps();
    ASSERT_EQ(sleeps.size(), 2u);
    EXPECT_EQ(sleeps[0].amount, 150u);
    EXPECT_EQ(sleeps[0].unit, ms);
    EXPECT_EQ(sleeps[1].amount, 0u);  // the last microsecond, below the sleeper's resolution
    EXPECT_GE(host::timerCounter(), 150001u);
}

// A timer that is not running could never expire, so the wait gives up before it even asks whether
// sleeping is allowed.
TEST_F(tDeadlineTimerTest, theWaitGivesUpWhenItMayNotSleep) {
    tDeadlineTimer stopped;
    stopped.setDeadline(1, ms);
    EXPECT_FALSE(nQVELR100::waitForTimerDeadline(stopped));
    EXPECT_EQ(host::maySleepQueries(), 0u);

    host::setMaySleepNow(false);
    tDeadlineTimer refused;
    refused.setDeadline(1, ms);
    refused.start();
    EXPECT_FALSE(nQVELR100::waitForTimerDeadline(refused));
    EXPECT_TRUE(host::sleeps().empty());

    host::setMaySleepNow(true);
    // Permission is asked again before each sleep. The first sleep of 10 ms leaves the extra step
    // of 1 us, so a second one is needed, and that one is refused.
    host::scriptMaySleepNow({true, false});
    tDeadlineTimer later;
    later.setDeadline(10, ms);
    later.start();
    EXPECT_FALSE(nQVELR100::waitForTimerDeadline(later));
    EXPECT_EQ(host::sleeps().size(), 1u);
    EXPECT_FALSE(host::sleepOverrun());
}

TEST_F(tDeadlineTimerTest, theSettlingWaitLastsAtLeast150Milliseconds) {
    // Starting above zero shows that the wait is measured from its own start and not from the
    // counter's origin.
    host::setTimerCounter(5000);
    EXPECT_TRUE(nQVELR100::waitSettlingTime());
    EXPECT_GE(host::timerCounter() - 5000, 150001u);
    ASSERT_FALSE(host::sleeps().empty());
    EXPECT_EQ(host::sleeps()[0].amount, 150u);
}

TEST_F(tDeadlineTimerTest, theSettlingWaitOfAnAmountLastsItAndOneStepInEitherUnit) {
    // With a sleeper as fine as the timebase nothing is rounded away, so the exact length can be
    // checked. Even an amount of 0 waits one step, because the deadline adds it.
    host::setSleeperResolutionUnit(kTimerUnitMicroseconds);
    for (const auto& [amount, unit, micros] :
         {std::tuple{uint64_t{30000}, kTimerUnitMicroseconds, uint64_t{30000}},
          std::tuple{uint64_t{0}, kTimerUnitMicroseconds, uint64_t{0}},
          std::tuple{uint64_t{50}, kTimerUnitMilliseconds, uint64_t{50000}}}) {
        const uint64_t before = host::timerCounter();
        EXPECT_TRUE(nQVELR100::waitSettlingTime(amount, unit));
        EXPECT_EQ(host::timerCounter() - before, micros + 1) << amount << " in unit " << unit;
    }
}

}  // namespace
