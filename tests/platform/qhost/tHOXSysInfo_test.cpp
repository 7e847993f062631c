// The stand-in's time of day: set by a test, moved on by the fake counter.
#include "qhost/tHOXSysInfo.h"

#include <gtest/gtest.h>

#include "qhost/testing.h"
#include "qhost/timers.h"

namespace {

class TimeOfDay : public ::testing::Test {
  protected:
    void SetUp() override { nQHOST::testing::reset(); }
    void TearDown() override { nQHOST::testing::reset(); }
};

TEST_F(TimeOfDay, StartsAtTheLoadTimeAndMovesWithTheCounter) {
    EXPECT_EQ(tHOXSysInfo::getTime(), (tQFWTimeAbsolute{0, 3881606400}));
    nQHOST::testing::setTimerCounter(2500000);  // 2.5 s of 1 us ticks
    // Two whole seconds go to the second field. The first counts in units of 2^-64 s, so the half
    // second is 2^63.
    EXPECT_EQ(tHOXSysInfo::getTime(), (tQFWTimeAbsolute{uint64_t{1} << 63, 3881606402}));
    tTimerTimeWasterSleep().sleep(500, kTimerUnitMilliseconds);
    // The sleep advances the fake counter by 0.5 s; the two halves carry into the seconds and the
    // fraction returns to zero.
    EXPECT_EQ(tHOXSysInfo::getTime(), (tQFWTimeAbsolute{0, 3881606403}));
    EXPECT_EQ(nQHOST::testing::absoluteTimeQueries(), 3u);
}

TEST_F(TimeOfDay, ASetTimeHoldsFromThatCounterOnAlsoBackwards) {
    nQHOST::testing::setTimerCounter(1000000);
    nQHOST::testing::setAbsoluteTime({0, -5});
    EXPECT_EQ(tHOXSysInfo::getTime(), (tQFWTimeAbsolute{0, -5}));
    nQHOST::testing::setTimerCounter(250000);  // 0.75 s back
    // -5 less 0.75 is -5.75, held as -6 plus a quarter (2^62), since the fraction is unsigned.
    EXPECT_EQ(tHOXSysInfo::getTime(), (tQFWTimeAbsolute{uint64_t{1} << 62, -6}));
    nQHOST::testing::setTimebaseResolution(1, kTimerUnitSeconds);
    nQHOST::testing::setTimerCounter(1000002);
    // Two ticks past the counter at which the time was set, now one second each: -5 + 2 = -3.
    EXPECT_EQ(tHOXSysInfo::getTime(), (tQFWTimeAbsolute{0, -3}));
}

}  // namespace
