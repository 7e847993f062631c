#include "qmior/tScaledValue.h"

#include <cmath>
#include <limits>

#include "qmior/status.h"
#include "qrtl/iControlParameterBlock.h"

namespace nQVELR100 {

void writeScaledRange(nQRTL100::iControlParameterBlock& block, const tScaledRange& range,
                      nQSTAT100::tStatus2& status) {
    for (const tScaledValue* value : {&range.minimum, &range.maximum}) {
        block.writeI32(value->mantissa, status);
        block.writeI16(value->exponent, status);
        block.writeI16(value->unit, status);
    }
}

namespace {

constexpr double kContainsTolerance = 1e-7;

// Lowers the exponent by 3 per step until it is not above `target`, multiplying the mantissa
// by 1000 each step; false as soon as the mantissa leaves the i32 range.
bool lowerExponent(int64_t& mantissa, int32_t& exponent, int32_t target) {
    if (exponent <= target) return true;
    // The distance divided by 3, rounded up: from 0 to -6 is 2 steps, so a mantissa of 5 becomes
    // 5000000. A distance of 4 also takes 2 steps and overshoots the target by 2, which the caller
    // notices as unequal exponents.
    const int32_t steps = ((exponent - target - 1) / 3) + 1;
    for (int32_t i = 0; i < steps; ++i) {
        mantissa *= 1000;
        // Checking after each step keeps the 64-bit product from overflowing, as the mantissa is
        // within 32 bits before every multiplication.
        if (mantissa > std::numeric_limits<int32_t>::max() ||
            mantissa < std::numeric_limits<int32_t>::min())
            return false;
    }
    exponent -= 3 * steps;
    return true;
}

}  // namespace

void tScaledValue::alignExponents(tScaledValue& a, tScaledValue& b, int32_t& status) {
    if (a.unit != b.unit) {
        setCode(status, kErrNotSupported);
        return;
    }
    // The work is done on wider copies, so a failure leaves both arguments as they were.
    int64_t ma = a.mantissa;
    int64_t mb = b.mantissa;
    int32_t ea = a.exponent;
    int32_t eb = b.exponent;
    // The second call sees the exponent the first may have lowered. When the two differ by a
    // multiple of 3, just one of the calls has work to do.
    const bool fits = lowerExponent(ma, ea, eb) && lowerExponent(mb, eb, ea);
    if (!fits || ea != eb) {
        setCode(status, kErrNotSupported);
        return;
    }
    // Equal exponents are the smaller of the two given ones, so they fit in 16 bits.
    a = {static_cast<int32_t>(ma), static_cast<int16_t>(ea), a.unit};
    b = {static_cast<int32_t>(mb), static_cast<int16_t>(eb), b.unit};
}

double tScaledValue::toDouble(const tScaledValue& value) {
    const double m = value.mantissa;
    switch (value.exponent) {
        case -15:
            return m * 1e-15;
        case -12:
            return m * 1e-12;
        case -9:
            return m * 1e-9;
        case -6:
            return m * 1e-6;
        case -3:
            return m * 0.001;
        case 3:
            return m * 1000.0;
        case 6:
            return m * 1e6;
        // Exponent 0 comes here too, where the mantissa already is the value.
        default:
            return m;
    }
}

double tScaledRange::width(const tScaledRange& range, int32_t& status) {
    if (status < 0) return 0.0;
    // Units are not looked at here; computeRangeCoverage compares them before it asks for the
    // width.
    const double w = tScaledValue::toDouble(range.maximum) - tScaledValue::toDouble(range.minimum);
    if (w < 0.0) {
        setCode(status, kErrNotSupported);
        return 0.0;
    }
    return w;
}

bool tScaledRange::contains(const tScaledRange& range, double x) {
    const double m = tScaledValue::toDouble(range.minimum);
    const double M = tScaledValue::toDouble(range.maximum);
    // A NaN fails all of these comparisons, so no range contains it.
    const bool aboveMin = x == m || std::fabs(x - m) < kContainsTolerance || x > m;
    const bool belowMax = x == M || std::fabs(x - M) < kContainsTolerance || M > x;
    return aboveMin && belowMax;
}

namespace {
// Compares one pair of bounds: aligned copies when the status is good, as stored otherwise.
bool isEqualBound(const tScaledValue& a, const tScaledValue& b, int32_t& status) {
    // Tested before aligning, so that different units answer false instead of putting an alignment
    // error in the status.
    if (a.unit != b.unit) return false;
    tScaledValue ca = a;
    tScaledValue cb = b;
    if (status >= 0) tScaledValue::alignExponents(ca, cb, status);
    return ca.mantissa == cb.mantissa;
}
}  // namespace

bool isEqualScaledRange(const tScaledRange& a, const tScaledRange& b, int32_t& status) {
    if (!isEqualBound(a.minimum, b.minimum, status)) return false;
    return isEqualBound(a.maximum, b.maximum, status);
}

bool isEqualTaggedScaledValue(const tTaggedScaledValue& a, const tTaggedScaledValue& b,
                              nQSTAT100::tStatus2& status) {
    if (a.tag != b.tag || a.value.unit != b.value.unit) return false;
    tScaledValue ca = a.value;
    tScaledValue cb = b.value;
    if (status.code >= 0) {
        // alignExponents takes a bare code, so it reports into a local one that is then merged
        // into the full status.
        int32_t code = 0;
        tScaledValue::alignExponents(ca, cb, code);
        mergeCode(status, code);
    }
    return ca.mantissa == cb.mantissa;
}

double computeRangeCoverage(double lo, double hi, uint32_t unit, const tScaledRange& range,
                            int32_t& status) {
    if (status < 0) return 0.0;
    // The unit codes are compared as the caller's u32 against the sign-extended stored ones.
    if (unit != static_cast<uint32_t>(static_cast<int32_t>(range.minimum.unit)) ||
        unit != static_cast<uint32_t>(static_cast<int32_t>(range.maximum.unit)))
        return 0.0;
    // Containment comes before the order check: a reversed pair with an end outside the range is 0
    // without an error, while one that fits is -50150.
    if (!tScaledRange::contains(range, lo) || !tScaledRange::contains(range, hi)) return 0.0;
    if (hi - lo < 0.0) {
        setCode(status, kErrNotSupported);
        return 0.0;
    }
    const double w = tScaledRange::width(range, status);
    // For -1 to 1 in a range of -10 to 10 this is 2 / 20 = 0.1. The test keeps a range of zero
    // width from dividing by zero.
    return w > 0.0 ? (hi - lo) / w : 0.0;
}

bool tRangeCoverageLess::operator()(const tScaledRange* a, const tScaledRange* b) const {
    if (a == nullptr || b == nullptr) return false;
    // Errors stay in this local code, as a comparison has no status to report to. With lo above hi
    // both coverages are 0, so neither range sorts before the other.
    int32_t local = 0;
    const double coverageA = computeRangeCoverage(lo, hi, unit, *a, local);
    const double coverageB = computeRangeCoverage(lo, hi, unit, *b, local);
    return coverageB > coverageA;
}

bool tRangePolarityLess::operator()(const tScaledRange* a, const tScaledRange* b) const {
    if (a == nullptr || b == nullptr) return false;
    // The minimum's sign alone decides, and the exponent cannot change it: -10 to 10 sorts before
    // 0 to 10 whatever their coverage.
    const bool bipolarA = a->minimum.mantissa < 0;
    const bool bipolarB = b->minimum.mantissa < 0;
    if (bipolarA != bipolarB) return bipolarA;
    return tRangeCoverageLess{lo, hi, unit}(a, b);
}

}  // namespace nQVELR100
