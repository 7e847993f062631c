// The immediate taps' sample period: seconds as signed 64.64 fixed point.
#include "qmior/cdio/fixedPointPeriod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using nQVELR100::toFixedPointPeriod;

// The expected value is integerPart read as a signed number plus fraction / 2^64. So 3.75 is 3 and
// 0.75 * 2^64, which is 0xC000000000000000.
struct tPeriodCase {
    const char* what;
    double seconds;
    uint64_t integerPart;
    uint64_t fraction;
};

// Serves both as -1 in two's complement and as the largest value of either half.
constexpr uint64_t kAllOnes = ~uint64_t{0};

// The fraction always counts upwards, so -0.5 is stored as -1 + 0.5: all ones, then
// 0x8000000000000000. Values out of range go to a fixed end by their sign bit, all ones for plus
// and zero for minus, and a NaN follows its sign bit too.
const tPeriodCase kPeriodCases[] = {
    {"1 kS/s: the double nearest 0.001", 1.0 / 1000.0, 0, 0x004189374BC6A7F0ull},
    {"half a second", 0.5, 0, 0x8000000000000000ull},
    {"a quarter second", 0.25, 0, 0x4000000000000000ull},
    {"two seconds", 2.0, 2, 0},
    {"integer and fraction", 3.75, 3, 0xC000000000000000ull},
    {"largest power of two that fits", std::ldexp(1.0, 62), 0x4000000000000000ull, 0},
    {"smallest step", std::ldexp(1.0, -64), 0, 1},
    {"below the smallest step", std::ldexp(1.0, -65), 0, 0},
    {"zero", 0.0, 0, 0},
    {"negative zero", -0.0, 0, 0},
    {"negative: two's complement", -0.5, kAllOnes, 0x8000000000000000ull},
    {"negative whole seconds", -2.0, kAllOnes - 1, 0},
    {"positive infinity", std::numeric_limits<double>::infinity(), kAllOnes, kAllOnes},
    {"negative infinity", -std::numeric_limits<double>::infinity(), 0, 0},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), kAllOnes, kAllOnes},
    {"negative not a number", -std::numeric_limits<double>::quiet_NaN(), 0, 0},
    // Too large for a signed integer half: treated as not finite instead of wrapping.
    {"2^63 seconds", std::ldexp(1.0, 63), kAllOnes, kAllOnes},
    {"largest double", std::numeric_limits<double>::max(), kAllOnes, kAllOnes},
    {"minus 2^63 seconds", -std::ldexp(1.0, 63), 0, 0},
};

TEST(FixedPointPeriod, ConvertsSecondsTo64Point64) {
    for (const auto& c : kPeriodCases) {
        // Names the table row in a failure message, as all rows share the same two expectations.
        SCOPED_TRACE(c.what);
        const auto period = toFixedPointPeriod(c.seconds);
        EXPECT_EQ(period.integerPart, c.integerPart);
        EXPECT_EQ(period.fraction, c.fraction);
    }
}

}  // namespace
