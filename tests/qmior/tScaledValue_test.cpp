/*
 * Checks arithmetic on values stored as an integer mantissa, a power-of-ten exponent and a unit,
 * and on ranges made of two such values. Alignment brings two values to a common exponent; the
 * equality checks for ranges and tagged values are tested on top of it, as are widths, coverage
 * and the sort orders built on ranges. Most functions take a status that is also an input: an
 * error already in it is kept and, where a number is returned, the answer is 0. The last test
 * fixes the byte layout of a range in a control block.
 */
#include "qmior/tScaledValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "qrtl/iControlParameterBlock.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

// Compares field by field without aligning, so 5e0 and 5000e-3 count as different. The alignment
// cases need this to see which exponent a value ended up with.
bool operator==(const tScaledValue& a, const tScaledValue& b) {
    return a.mantissa == b.mantissa && a.exponent == b.exponent && a.unit == b.unit;
}

// One alignment with its status before and after. In the failing cases the expected values repeat
// the inputs, because a failed alignment must change neither side.
struct tAlignCase {
    const char* what;
    tScaledValue a, b;
    int32_t statusIn;
    tScaledValue expectA, expectB;
    int32_t statusOut;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description in place of
// its raw bytes.
void PrintTo(const tAlignCase& c, std::ostream* out) { *out << c.what; }

class tAlignExponentsTest : public ::testing::TestWithParam<tAlignCase> {};

TEST_P(tAlignExponentsTest, AlignsOrFailsWithoutChange) {
    const auto& c = GetParam();
    // Alignment works in place and the parameter is const, so it runs on copies.
    tScaledValue a = c.a;
    tScaledValue b = c.b;
    int32_t status = c.statusIn;
    tScaledValue::alignExponents(a, b, status);
    EXPECT_TRUE(a == c.expectA) << c.what << ": a = " << a.mantissa << "e" << a.exponent;
    EXPECT_TRUE(b == c.expectB) << c.what << ": b = " << b.mantissa << "e" << b.exponent;
    EXPECT_EQ(status, c.statusOut) << c.what;
}

// The code expected for differing units, exponents that cannot be aligned, mantissa overflow and
// reversed ranges alike.
constexpr int32_t kFail = -50150;

// The value with the larger exponent is rewritten to the smaller one, by 1000 for each step of 3:
// 5e0 against e-3 becomes 5000e-3, and 7e3 becomes 7000000e-3 in two steps. The limits are those
// of a signed 32-bit mantissa, so 2e6 still fits as 2000000000e-3. Differing units fail even when
// both mantissas are 0. A positive incoming status is overwritten by a failure, a negative one is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, tAlignExponentsTest,
    ::testing::Values(
        tAlignCase{"a larger", {5, 0, 1}, {250, -3, 1}, 0, {5000, -3, 1}, {250, -3, 1}, 0},
        tAlignCase{"b larger", {2, -3, 1}, {7, 3, 1}, 0, {2, -3, 1}, {7000000, -3, 1}, 0},
        tAlignCase{"already equal", {7, -3, 1}, {9, -3, 1}, 0, {7, -3, 1}, {9, -3, 1}, 0},
        tAlignCase{"largest fitting", {2, -3, 1}, {2, 6, 1}, 0, {2, -3, 1}, {2000000000, -3, 1}, 0},
        tAlignCase{
            "smallest fitting", {-2147483, 3, 1}, {0, 0, 1}, 0, {-2147483000, 0, 1}, {0, 0, 1}, 0},
        // 3e9 fits 64 bits but not the i32 mantissa.
        tAlignCase{"just over i32", {2, -3, 1}, {3, 6, 1}, 0, {2, -3, 1}, {3, 6, 1}, kFail},
        // Seven steps of 1000 would be 10^21: fails at the first step that leaves i32.
        tAlignCase{"widest gap", {1, 6, 1}, {1, -15, 1}, 0, {1, 6, 1}, {1, -15, 1}, kFail},
        tAlignCase{"widest gap, large mantissa",
                   {2147483647, 6, 1},
                   {-5, -15, 1},
                   0,
                   {2147483647, 6, 1},
                   {-5, -15, 1},
                   kFail},
        tAlignCase{"units differ", {0, 0, 1}, {0, 0, 2}, 0, {0, 0, 1}, {0, 0, 2}, kFail},
        tAlignCase{"not a multiple of 3", {1, 1, 1}, {1, 0, 1}, 0, {1, 1, 1}, {1, 0, 1}, kFail},
        tAlignCase{"warning replaced", {1, 0, 1}, {1, 0, 2}, 7, {1, 0, 1}, {1, 0, 2}, kFail},
        tAlignCase{"error kept", {1, 0, 1}, {1, 0, 2}, -1, {1, 0, 1}, {1, 0, 2}, -1}),
    [](const ::testing::TestParamInfo<tAlignCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "a larger"
        // becomes "a_larger". Descriptions must stay distinct after this replacement. The cast
        // matters because isalnum is undefined for negative char values.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Multiples of 3 from -15 to 6 are scaled; the exponents 9 and 1 leave the mantissa as it is, so
// 7e9 reads as 7.0. Expected values such as 7 * 1e-15 are written as products because the
// comparison is exact and a literal 7e-15 could round differently.
TEST(tScaledValueTest, ToDoubleScalesOnlyTheKnownExponents) {
    struct {
        tScaledValue v;
        double expected;
    } cases[] = {
        {{7, 9, 1}, 7.0},           {{7, 1, 1}, 7.0},          {{4, 0, 1}, 4.0},
        {{7, -15, 1}, 7 * 1e-15},   {{-5, -3, 1}, -5 * 0.001}, {{25, -6, 1}, 25 * 1e-6},
        {{3, 6, 1}, 3e6},           {{3, 3, 2}, 3000.0},       {{11, -9, 1}, 11 * 1e-9},
        {{11, -12, 1}, 11 * 1e-12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tScaledValue::toDouble(c.v), c.expected) << c.v.mantissa << "e" << c.v.exponent;
}

const tScaledRange kPlusMinus10{{-10, 0, 1}, {10, 0, 1}};
// Written in thousandths, unlike its neighbours, so tests that mix the ranges also cover differing
// exponents.
const tScaledRange kPlusMinus5{{-5000, -3, 1}, {5000, -3, 1}};
const tScaledRange kZeroTo10{{0, 0, 1}, {10, 0, 1}};
const tScaledRange kPlusMinus1{{-1, 0, 1}, {1, 0, 1}};

// The limits give way by a fixed small amount at both ends: 5e-8 beyond 10 is still inside, 2e-7
// beyond is not. NaN is in no range.
TEST(tScaledRangeTest, ContainsWithinAnAbsoluteTolerance) {
    EXPECT_TRUE(tScaledRange::contains(kPlusMinus10, 10.00000005));
    EXPECT_FALSE(tScaledRange::contains(kPlusMinus10, 10.0000002));
    EXPECT_TRUE(tScaledRange::contains(kPlusMinus10, -10.00000005));
    EXPECT_FALSE(tScaledRange::contains(kPlusMinus10, -10.0000002));
    EXPECT_TRUE(tScaledRange::contains(kPlusMinus10, 0.0));
    EXPECT_FALSE(tScaledRange::contains(kPlusMinus10, std::nan("")));
}

TEST(tScaledRangeTest, WidthReportsReversedRanges) {
    int32_t status = 0;
    // Both ends are scaled before subtracting: 5.0 - (-5.0) = 10.0.
    EXPECT_EQ(tScaledRange::width(kPlusMinus5, status), 10.0);
    EXPECT_EQ(status, 0);
    const tScaledRange reversed{{10, 0, 1}, {-10, 0, 1}};
    EXPECT_EQ(tScaledRange::width(reversed, status), 0.0);
    EXPECT_EQ(status, kFail);
    // An error passed in gives width 0 even for a valid range, and its code is not replaced.
    int32_t failed = -7;
    EXPECT_EQ(tScaledRange::width(kPlusMinus10, failed), 0.0);
    EXPECT_EQ(failed, -7);
}

// Coverage is the requested span divided by the range's width: 4 / 20 = 0.2 for plus or minus 10,
// and 4 / 10 = 0.4 for plus or minus 5.
TEST(tScaledRangeTest, Coverage) {
    int32_t status = 0;
    EXPECT_DOUBLE_EQ(computeRangeCoverage(0, 4, 1, kPlusMinus10, status), 0.2);
    EXPECT_DOUBLE_EQ(computeRangeCoverage(0, 4, 1, kPlusMinus5, status), 0.4);
    // A range that cannot serve the request scores 0 without an error, so the status stays 0
    // through these checks.
    EXPECT_EQ(computeRangeCoverage(0, 4, 2, kPlusMinus10, status), 0.0) << "other unit";
    EXPECT_EQ(computeRangeCoverage(0, 4, 1, kPlusMinus1, status), 0.0) << "does not fit";
    // A range of width 0 contains the request 5 to 5, yet must give 0 and not the result of
    // dividing by zero.
    const tScaledRange point{{5, 0, 1}, {5, 0, 1}};
    EXPECT_EQ(computeRangeCoverage(5, 5, 1, point, status), 0.0) << "width 0";
    EXPECT_EQ(status, 0);
    // Comes after the checks that expect status 0, because a reversed request is an error and
    // leaves its code in the shared status.
    EXPECT_EQ(computeRangeCoverage(4, 0, 1, kPlusMinus10, status), 0.0);
    EXPECT_EQ(status, kFail) << "reversed request";
    int32_t failed = -3;
    EXPECT_EQ(computeRangeCoverage(0, 4, 1, kPlusMinus10, failed), 0.0);
    EXPECT_EQ(failed, -3);
}

TEST(tScaledRangeTest, SortOrders) {
    std::vector<const tScaledRange*> ranges{&kPlusMinus10, &kZeroTo10, &kPlusMinus5};
    // For 0 to 4, the ranges of plus or minus 5 and 0 to 10 both have coverage 0.4, so polarity
    // has to separate them; the one that spans both signs comes first.
    std::sort(ranges.begin(), ranges.end(), tRangePolarityLess{0, 4, 1});
    EXPECT_EQ(ranges, (std::vector<const tScaledRange*>{&kPlusMinus10, &kPlusMinus5, &kZeroTo10}));

    std::vector<const tScaledRange*> byCoverage{&kPlusMinus5, &kPlusMinus10, &kPlusMinus1};
    // Ascending coverage puts the tightest fit last: plus or minus 1 does not fit and scores 0,
    // then come 0.2 and 0.4.
    std::sort(byCoverage.begin(), byCoverage.end(), tRangeCoverageLess{0, 4, 1});
    EXPECT_EQ(byCoverage,
              (std::vector<const tScaledRange*>{&kPlusMinus1, &kPlusMinus10, &kPlusMinus5}));

    // A null pointer on either side compares as not less, without being dereferenced.
    EXPECT_FALSE(tRangeCoverageLess({0, 4, 1})(nullptr, &kPlusMinus5));
    EXPECT_FALSE(tRangePolarityLess({0, 4, 1})(&kPlusMinus5, nullptr));
}

TEST(tScaledRangeTest, EqualityAfterAlignment) {
    int32_t status = 0;
    const tScaledRange milli{{-10000, -3, 1}, {10000, -3, 1}};
    EXPECT_TRUE(isEqualScaledRange(kPlusMinus10, milli, status));
    EXPECT_FALSE(isEqualScaledRange(kPlusMinus10, kPlusMinus5, status));
    // A different unit is an ordinary "not equal" here and sets no error, although aligning such
    // values directly would fail.
    const tScaledRange otherUnit{{-10, 0, 2}, {10, 0, 2}};
    EXPECT_FALSE(isEqualScaledRange(kPlusMinus10, otherUnit, status));
    EXPECT_EQ(status, 0);
    // Exponent 1 is not a multiple of 3 away from 0, so alignment fails; only the status is
    // checked, not the answer.
    const tScaledRange unaligned{{-10, 1, 1}, {10, 1, 1}};
    isEqualScaledRange(kPlusMinus10, unaligned, status);
    EXPECT_EQ(status, kFail);
}

using tTaggedScaledValueTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tTaggedScaledValueTest, EqualityAfterAlignment) {
    nQSTAT100::tStatus2 status;
    // 5e0 and 5000e-3 are equal once aligned, provided the leading tags match; a differing tag or
    // unit makes them unequal without an error.
    EXPECT_TRUE(isEqualTaggedScaledValue({3, {5, 0, 1}}, {3, {5000, -3, 1}}, status));
    EXPECT_FALSE(isEqualTaggedScaledValue({3, {5, 0, 1}}, {4, {5, 0, 1}}, status));
    EXPECT_FALSE(isEqualTaggedScaledValue({3, {5, 0, 1}}, {3, {5, 0, 2}}, status));
    EXPECT_EQ(status.code, 0);

    // A warning with details gives way to the bare code of the failed alignment.
    status._allocateImplementationObject(12, "x", "y", 1, nullptr);
    isEqualTaggedScaledValue({3, {1, 6, 1}}, {3, {1, -15, 1}}, status);
    EXPECT_EQ(status.code, kFail);
    EXPECT_FALSE(status.hasImplementationObject());
}

}  // namespace
}  // namespace nQVELR100

// Each value takes eight bytes, low byte first: a 32-bit mantissa, a 16-bit exponent and a 16-bit
// unit. So -10 is F6 FF FF FF, 2500 is C4 09 00 00 and the exponent -3 is FD FF.
TEST(tScaledRangeTest, WritesOntoAControlBlockAsSixteenBytes) {
    nQRTL100::tFixedSizeControlParameterBlock block(16);
    nQSTAT100::tStatus2 status;
    nQVELR100::writeScaledRange(block, {{-10, 0, 1}, {2500, -3, 7}}, status);
    EXPECT_EQ(status.code, 0);
    const std::vector<uint8_t> bytes(block.getBufferPtr(), block.getBufferPtr() + 16);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xF6, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0,  //
                                           0xC4, 0x09, 0, 0, 0xFD, 0xFF, 7, 0}));
    // A block too small keeps what fits and warns.
    nQRTL100::tFixedSizeControlParameterBlock small(12);
    nQVELR100::writeScaledRange(small, {{-10, 0, 1}, {2500, -3, 7}}, status);
    EXPECT_EQ(status.code, nQRTL100::kBlockOverrunWarning);
}
