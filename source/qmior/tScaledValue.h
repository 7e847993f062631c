// Exact decimal device values and ranges.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQRTL100 {
class iControlParameterBlock;
}

namespace nQVELR100 {

// mantissa x 10^exponent in the unit; the exponent is a multiple of 3 from -15 to +6.
struct tScaledValue {
    int32_t mantissa;
    int16_t exponent;
    int16_t unit;

    // Brings both to the smaller exponent. -50150 (unless the status holds an error), with
    // neither value changed, when the units differ, the exponents do not align or a mantissa
    // would leave the i32 range.
    static void alignExponents(tScaledValue& a, tScaledValue& b, int32_t& status);
    // Exponents other than -15, -12, -9, -6, -3, 3 and 6 leave the mantissa unscaled.
    static double toDouble(const tScaledValue& value);
};
static_assert(sizeof(tScaledValue) == 8);

struct tScaledRange {
    tScaledValue minimum;
    tScaledValue maximum;

    // Maximum minus minimum; 0 with an error in the status, and -50150 when reversed.
    static double width(const tScaledRange& range, int32_t& status);
    // Both ends inclusive, within an absolute 1e-7.
    static bool contains(const tScaledRange& range, double x);
};

struct tTaggedScaledValue {
    uint32_t tag;
    tScaledValue value;
};

// The minimum, then the maximum, each as i32 mantissa, i16 exponent and i16 unit: 16 bytes.
void writeScaledRange(nQRTL100::iControlParameterBlock& block, const tScaledRange& range,
                      nQSTAT100::tStatus2& status);

// Both bounds equal after alignment; false when a pair's units differ.
bool isEqualScaledRange(const tScaledRange& a, const tScaledRange& b, int32_t& status);
// Same tag, same unit and the same value after alignment.
bool isEqualTaggedScaledValue(const tTaggedScaledValue& a, const tTaggedScaledValue& b,
                              nQSTAT100::tStatus2& status);
// The share of the range that [lo, hi] covers; 0 when the range does not hold both ends in
// the unit.
double computeRangeCoverage(double lo, double hi, uint32_t unit, const tScaledRange& range,
                            int32_t& status);

// Orders candidate ranges by increasing coverage of [lo, hi]: the widest fitting range first,
// ranges that do not fit before all others.
struct tRangeCoverageLess {
    double lo;
    double hi;
    uint32_t unit;
    bool operator()(const tScaledRange* a, const tScaledRange* b) const;
};

// Bipolar ranges before unipolar ones, then by coverage.
struct tRangePolarityLess {
    double lo;
    double hi;
    uint32_t unit;
    bool operator()(const tScaledRange* a, const tScaledRange* b) const;
};

}  // namespace nQVELR100
