// Known-value doubles and intervals: an unknown value read is an error, bounds are read in a
// fixed order, and the linear map between intervals.
#include "qmiox/f64kInterval.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/tStandInFixture.h"

namespace {

using nQVELX100::f64k;
using nQVELX100::f64kInterval;
using nQVELX100::mapValueBetweenIntervals;

constexpr int32_t kUnset = -213706;

class KnownValues : public nQVELRU_TEST::tStandInFixture {};

// An interval whose bounds are known only where a value is given.
f64kInterval interval(std::optional<double> lower, std::optional<double> upper) {
    f64kInterval result;
    if (lower) result.lower = *lower;
    if (upper) result.upper = *upper;
    return result;
}

TEST_F(KnownValues, AnUnknownValueReadsAsZeroWithOneError) {
    f64k value;
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(value.getValue(status), 0.0);
    EXPECT_EQ(status.code, kUnset);
    // A second read keeps the first error and still answers 0.0.
    value.value = 7.0;
    EXPECT_EQ(value.getValue(status), 0.0);
    EXPECT_EQ(status.code, kUnset);

    value = 2.5;
    nQSTAT100::tStatus2 good;
    EXPECT_EQ(value.getValue(good), 2.5);
    EXPECT_EQ(good.code, 0);
}

TEST_F(KnownValues, AnErrorInTheStatusHidesEvenAKnownValue) {
    f64k value;
    value = 3.0;
    nQSTAT100::tStatus2 status;
    status.code = -1;
    EXPECT_EQ(value.getValue(status), 0.0);
    EXPECT_EQ(status.code, -1);
}

TEST_F(KnownValues, WidthOfAnIntervalWithAnUnknownBoundIsAnError) {
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(interval(-2.0, std::nullopt).getWidth(status), 0.0);
    EXPECT_EQ(status.code, kUnset);

    nQSTAT100::tStatus2 good;
    EXPECT_EQ(interval(-2.0, 6.0).getWidth(good), 8.0);
    EXPECT_EQ(interval(6.0, -2.0).getWidth(good), -8.0);
    EXPECT_EQ(good.code, 0);
}

TEST_F(KnownValues, AscendingAndDescending) {
    struct tCase {
        std::optional<double> lower, upper;
        bool ascending, descending;
        int32_t descendingCode;
    };
    const tCase cases[] = {
        {0.0, 1.0, true, false, 0},
        {1.0, 0.0, false, true, 0},
        {0.0, 0.0, false, false, 0},
        {std::nullopt, 1.0, false, false, kUnset},
        {1.0, std::nullopt, false, false, kUnset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower.value_or(-99) << " " << c.upper.value_or(-99));
        const f64kInterval range = interval(c.lower, c.upper);
        nQSTAT100::tStatus2 status;
        // An unknown bound makes an interval not ascending, without an error.
        EXPECT_EQ(range.isAscending(status), c.ascending);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(range.isDescending(status), c.descending);
        EXPECT_EQ(status.code, c.descendingCode);
    }
}

TEST_F(KnownValues, InequalityNeverReportsAndStopsAtAnUnknownUpperBound) {
    struct tCase {
        f64kInterval a, b;
        bool differ;
    };
    const tCase cases[] = {
        {interval(0, 256), interval(0, 256), false},
        {interval(0, 256), interval(0, 255), true},
        {interval(0, 256), interval(1, 256), true},
        // The first unknown read zeroes the rest of the comparison.
        {interval(0, std::nullopt), interval(5, 9), false},
        {interval(3, 9), interval(5, std::nullopt), true},
        {interval(std::nullopt, 9), interval(0, 9), false},
        {interval(std::nullopt, 9), interval(4, 9), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a != c.b, c.differ);
}

TEST_F(KnownValues, ContainsAndContainsWithin) {
    nQSTAT100::tStatus2 status;
    EXPECT_TRUE(interval(-10, 10).contains(interval(-5, 5), status));
    EXPECT_TRUE(interval(-10, 10).contains(interval(-10, 10), status));
    EXPECT_FALSE(interval(-10, 10).contains(interval(-11, 5), status));
    EXPECT_FALSE(interval(-10, 10).contains(interval(-5, 11), status));
    EXPECT_FALSE(interval(-10, std::nullopt).contains(interval(-5, 5), status));
    // Without a lower bound only the upper one limits.
    EXPECT_TRUE(interval(std::nullopt, 10).contains(interval(-50, 5), status));
    EXPECT_EQ(status.code, 0);

    EXPECT_TRUE(interval(0, 10).containsWithin(interval(-0.00000005, 10), 1e-7, status));
    EXPECT_TRUE(interval(0, 10).containsWithin(interval(0, 10.00000005), 1e-7, status));
    EXPECT_FALSE(interval(0, 10).containsWithin(interval(-0.2, 10), 0.1, status));
    // A distance equal to the tolerance fails.
    EXPECT_FALSE(interval(0, 10).containsWithin(interval(-0.5, 10), 0.5, status));
    EXPECT_EQ(status.code, 0);

    // The inner interval's bounds are read with the status: the unknown one reports, and
    // both then read as 0.0.
    EXPECT_TRUE(interval(-10, 10).contains(interval(std::nullopt, 50), status));
    EXPECT_EQ(status.code, kUnset);
}

TEST_F(KnownValues, MapsLinearlyBetweenIntervalsInEitherDirection) {
    nQSTAT100::tStatus2 status;
    EXPECT_DOUBLE_EQ(mapValueBetweenIntervals(5, interval(-10, 10), interval(0, 256), status), 192);
    EXPECT_DOUBLE_EQ(mapValueBetweenIntervals(5, interval(-10, 10), interval(1024, 0), status),
                     256);
    EXPECT_DOUBLE_EQ(mapValueBetweenIntervals(64, interval(256, 0), interval(-1, 1), status), 0.5);
    EXPECT_EQ(status.code, 0);
}

TEST_F(KnownValues, MappingFromAnIntervalOfZeroWidthIsRefused) {
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(mapValueBetweenIntervals(5, interval(3, 3), interval(0, 256), status), 0.0);
    EXPECT_EQ(status.code, -50150);
}

TEST_F(KnownValues, MappingWithAnUnknownBoundAnswersZero) {
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(mapValueBetweenIntervals(5, interval(-10, 10), interval(0, std::nullopt), status),
              0.0);
    EXPECT_EQ(status.code, kUnset);
}

TEST_F(KnownValues, CopiesCarryOnlyKnownBounds) {
    f64kInterval source = interval(std::nullopt, 9);
    source.lower.value = 42.0;  // hidden behind the cleared flag

    const f64kInterval copy(source);
    EXPECT_EQ(copy.lower.known, 0u);
    EXPECT_EQ(copy.lower.value, 0.0);
    EXPECT_EQ(copy.upper.known, 1u);
    EXPECT_EQ(copy.upper.value, 9.0);

    // Assignment clears the flag of an unknown bound and keeps the old value behind it.
    f64kInterval target = interval(3, 4);
    target = source;
    EXPECT_EQ(target.lower.known, 0u);
    EXPECT_EQ(target.lower.value, 3.0);
    EXPECT_EQ(target.upper.known, 1u);
    EXPECT_EQ(target.upper.value, 9.0);
}

}  // namespace
