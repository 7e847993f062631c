// Sample periods in signed 64.64 fixed point, most significant word first on the stream.
#include "qmiox/ai/convertToFixedPoint64x64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using nQVELR100::tFixedPoint64x64;
using nQVELX100::convertToFixedPoint64x64;

struct tCase {
    const char* name;
    double seconds;
    tFixedPoint64x64 expected;  // {low, high}
};

constexpr uint64_t kHalf = uint64_t{1} << 63;
constexpr uint64_t kAll = ~uint64_t{0};
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ConvertToFixedPoint64x64, ExactValuesSignsAndSaturation) {
    const tCase cases[] = {
        {"zero", 0.0, {0, 0}},
        {"negative zero", -0.0, {0, 0}},
        {"one", 1.0, {0, 1}},
        {"half", 0.5, {kHalf, 0}},
        {"two", 2.0, {0, 2}},
        {"quarter", 0.25, {uint64_t{1} << 62, 0}},
        {"1.5", 1.5, {kHalf, 1}},
        {"smallest step", std::ldexp(1.0, -64), {1, 0}},
        {"below the smallest step", std::ldexp(1.0, -65), {0, 0}},
        {"subnormal", std::numeric_limits<double>::denorm_min(), {0, 0}},
        {"minus half", -0.5, {kHalf, kAll}},
        {"minus two", -2.0, {0, ~uint64_t{1}}},
        {"minus smallest step", -std::ldexp(1.0, -64), {kAll, kAll}},
        {"largest that fits", std::ldexp(1.0, 62) * 1.5, {0, (uint64_t{3} << 61)}},
        {"+inf", kInf, {kAll, ~kHalf}},
        {"-inf", -kInf, {0, kHalf}},
        {"NaN", kNaN, {kAll, ~kHalf}},
        {"negative NaN", -kNaN, {0, kHalf}},
        // Whole parts from 2^63 on do not fit: they saturate instead of wrapping.
        {"2^63", std::ldexp(1.0, 63), {kAll, ~kHalf}},
        {"1e300", 1e300, {kAll, ~kHalf}},
        {"-2^63", -std::ldexp(1.0, 63), {0, kHalf}},
        {"-1e300", -1e300, {0, kHalf}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tFixedPoint64x64 value = convertToFixedPoint64x64(c.seconds);
        EXPECT_EQ(value.high, c.expected.high);
        EXPECT_EQ(value.low, c.expected.low);
    }
}

TEST(ConvertToFixedPoint64x64, FractionBitsBelowTheLastStepAreDropped) {
    // 1/3 s: the fraction is the 53 significant bits moved into place, the rest zero.
    const tFixedPoint64x64 third = convertToFixedPoint64x64(1.0 / 3.0);
    EXPECT_EQ(third.high, 0u);
    EXPECT_EQ(third.low, 0x5555555555555400u);
    // A rate of 3 S/s is its negation bit for bit.
    const tFixedPoint64x64 minusThird = convertToFixedPoint64x64(-1.0 / 3.0);
    EXPECT_EQ(minusThird.high, kAll);
    EXPECT_EQ(minusThird.low, ~uint64_t{0x5555555555555400} + 1);
}

}  // namespace
