// A double with an absolute tolerance, and the comparisons of plain doubles against it.
#pragma once

namespace nQVELX100 {

// "Close" below means |value - other| < tolerance.
struct tValueWithTolerance {
    double value;
    double tolerance;  // absolute, not negative

    // Equal values, or a distance below the smaller of the two tolerances.
    bool isEqualTo(const tValueWithTolerance& other) const;
    bool isNotEqualTo(const tValueWithTolerance& other) const;

    bool isNotGreaterThan(double x) const;  // equal, close, or x above the value
    bool isNotLessThan(double x) const;     // equal, close, or the value above x
    bool isLessThan(double x) const;        // not equal, not close, and x above the value
    bool isGreaterThan(double x) const;     // not equal, not close, and the value above x
    // Not close and not equal; with a NaN, not being close decides.
    bool isNotEqualTo(double x) const;
};

// True when the value exceeds x by at least the tolerance; false with a NaN operand.
bool isLessThan(double x, const tValueWithTolerance& limit);

}  // namespace nQVELX100
