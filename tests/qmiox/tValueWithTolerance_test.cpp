/*
 * Checks how a value with a tolerance compares with another such value and with a plain double,
 * then how a double is rounded into a uint32_t. Closeness comes before order: a number within the
 * tolerance is neither less nor greater. NaN makes ordered comparisons false and only inequality
 * true, while the rounding turns it into 0.
 */
#include "qmiox/tValueWithTolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qmiox/roundHalfUpToU32.h"

namespace nQVELX100 {
namespace {

const double kNaN = std::nan("");

TEST(tValueWithToleranceTest, EqualityUsesTheSmallerTolerance) {
    // The values lie 0.3 apart. The 0.5 tolerance alone would accept that, but the smaller 0.1
    // decides, so they differ; with 0.4 as the smaller one they are equal.
    EXPECT_FALSE((tValueWithTolerance{1.0, 0.5}.isEqualTo({1.3, 0.1})));
    EXPECT_TRUE((tValueWithTolerance{1.0, 0.5}.isNotEqualTo({1.3, 0.1})));
    EXPECT_TRUE((tValueWithTolerance{1.0, 0.5}.isEqualTo({1.3, 0.4})));
    EXPECT_TRUE((tValueWithTolerance{1.0, 0.0}.isEqualTo({1.0, 0.0})));
}

TEST(tValueWithToleranceTest, ComparisonsAgainstAPlainValue) {
    const tValueWithTolerance t{1.0, 0.1};
    struct {
        double x;
        bool notGreater, notLess, less, greater, notEqual;
    } cases[] = {
        {1.0, true, true, false, false, false},    // equal
        {1.05, true, true, false, false, false},   // close above
        {0.95, true, true, false, false, false},   // close below
        {2.0, true, false, true, false, true},     // x above the value
        {0.5, false, true, false, true, true},     // x below the value
        {kNaN, false, false, false, false, true},  // NaN: only "not equal"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.isNotGreaterThan(c.x), c.notGreater) << c.x;
        EXPECT_EQ(t.isNotLessThan(c.x), c.notLess) << c.x;
        EXPECT_EQ(t.isLessThan(c.x), c.less) << c.x;
        EXPECT_EQ(t.isGreaterThan(c.x), c.greater) << c.x;
        EXPECT_EQ(t.isNotEqualTo(c.x), c.notEqual) << c.x;
    }
    EXPECT_TRUE((tValueWithTolerance{kNaN, 0.1}.isNotEqualTo(1.0)));
}

TEST(tValueWithToleranceTest, FreeIsLessThan) {
    // The plain value must lie below 2.0 by more than 1e-7: 2e-7 below counts as less, 5e-8 below
    // does not. A NaN in any of the three positions gives false.
    EXPECT_TRUE(isLessThan(1.0, {2.0, 1e-7}));
    EXPECT_FALSE(isLessThan(2.0 - 5e-8, {2.0, 1e-7})) << "within the tolerance";
    EXPECT_TRUE(isLessThan(2.0 - 2e-7, {2.0, 1e-7}));
    EXPECT_FALSE(isLessThan(3.0, {2.0, 1e-7}));
    EXPECT_FALSE(isLessThan(2.0, {2.0, 0.0}));
    EXPECT_FALSE(isLessThan(kNaN, {2.0, 1e-7}));
    EXPECT_FALSE(isLessThan(1.0, {kNaN, 1e-7}));
    EXPECT_FALSE(isLessThan(1.0, {2.0, kNaN}));
}

// 2.5 must give 3, which rounding half to even would not. Results outside the range stop at 0 or
// 4294967295.
TEST(roundHalfUpToU32Test, RoundsAndClamps) {
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        double x;
        uint32_t expected;
    } cases[] = {
        {0.0, 0},
        {0.49, 0},
        {0.5, 1},
        {2.5, 3},
        {-0.3, 0},
        {-5.0, 0},
        {4294967294.4, 4294967294u},
        {4294967294.6, 4294967295u},
        {1e10, 4294967295u},
        {inf, 4294967295u},
        {-inf, 0},
        {kNaN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(roundHalfUpToU32(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace nQVELX100
