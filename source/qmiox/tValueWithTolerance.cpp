/*
 * Tolerance comparisons on doubles, built on a strict distance test, so a nonzero distance exactly
 * equal to the tolerance already counts as different.
 */
#include "qmiox/tValueWithTolerance.h"

#include <algorithm>
#include <cmath>

namespace nQVELX100 {

namespace {
bool isClose(const tValueWithTolerance& t, double x) {
    return std::fabs(t.value - x) < t.tolerance;
}
}  // namespace

bool tValueWithTolerance::isEqualTo(const tValueWithTolerance& other) const {
    // The exact test is needed because with a zero tolerance the strict distance test fails even
    // for equal values.
    return value == other.value ||
           std::fabs(value - other.value) < std::min(tolerance, other.tolerance);
}

bool tValueWithTolerance::isNotEqualTo(const tValueWithTolerance& other) const {
    return !isEqualTo(other);
}

bool tValueWithTolerance::isNotGreaterThan(double x) const {
    return value == x || isClose(*this, x) || x > value;
}

bool tValueWithTolerance::isNotLessThan(double x) const {
    return value == x || isClose(*this, x) || value > x;
}

bool tValueWithTolerance::isLessThan(double x) const {
    return value != x && !isClose(*this, x) && x > value;
}

bool tValueWithTolerance::isGreaterThan(double x) const {
    return value != x && !isClose(*this, x) && value > x;
}

bool tValueWithTolerance::isNotEqualTo(double x) const { return !isClose(*this, x) && value != x; }

bool isLessThan(double x, const tValueWithTolerance& limit) {
    // Without this check a NaN tolerance would answer true for x = 3 and a limit of 5, because the
    // negated distance test passes.
    if (std::isnan(x) || std::isnan(limit.value) || std::isnan(limit.tolerance)) return false;
    return limit.value > x && !(std::fabs(x - limit.value) < limit.tolerance);
}

}  // namespace nQVELX100
