/*
 * Copies, compares and maps intervals whose bounds may be unknown. Bounds are mostly read through
 * f64k::getValue, which reports an unknown bound in the status and yields 0.0, so a numeric result
 * counts only while the status is not fatal.
 */
#include "qmiox/f64kInterval.h"

#include <cmath>

#include "qmior/status.h"

namespace nQVELX100 {

f64kInterval::f64kInterval(const f64kInterval& other) {
    // A bound that lost its flag by assignment may still hold an old number, say 5.0; skipping it
    // here leaves the copy at the default 0.0.
    if (other.lower.isKnown()) lower = other.lower;
    if (other.upper.isKnown()) upper = other.upper;
}

namespace {

void assignBound(f64k& to, const f64k& from) {
    if (from.isKnown())
        to = from.value;
    else
        to.known = 0;
}

}  // namespace

f64kInterval& f64kInterval::operator=(const f64kInterval& other) {
    assignBound(lower, other.lower);
    assignBound(upper, other.upper);
    return *this;
}

double f64kInterval::getWidth(nQSTAT100::tStatus2& status) const {
    if (status.isFatal()) return 0.0;
    const double u = upper.getValue(status);
    const double l = lower.getValue(status);
    return u - l;
}

bool f64kInterval::isAscending(nQSTAT100::tStatus2& status) const {
    // Testing the flags first keeps getValue from reporting an unknown bound, which isDescending
    // does report.
    if (!lower.isKnown() || !upper.isKnown()) return false;
    const double l = lower.getValue(status);
    const double u = upper.getValue(status);
    return u > l;
}

bool f64kInterval::isDescending(nQSTAT100::tStatus2& status) const {
    const double u = upper.getValue(status);
    const double l = lower.getValue(status);
    return l > u;
}

bool f64kInterval::operator!=(const f64kInterval& other) const {
    nQSTAT100::tStatus2 scratch;
    const double ownUpper = upper.getValue(scratch);
    const double otherUpper = other.upper.getValue(scratch);
    if (ownUpper != otherUpper) return true;
    const double ownLower = lower.getValue(scratch);
    const double otherLower = other.lower.getValue(scratch);
    return ownLower != otherLower;
}

bool f64kInterval::contains(const f64kInterval& inner, nQSTAT100::tStatus2& status) const {
    // An unknown lower bound admits every inner lower bound without reading it, whereas an unknown
    // upper bound admits nothing. The negated comparison also rejects a NaN.
    if (lower.isKnown() && !(inner.lower.getValue(status) >= lower.value)) return false;
    if (!upper.isKnown()) return false;
    return inner.upper.getValue(status) <= upper.value;
}

bool f64kInterval::containsWithin(const f64kInterval& inner, double tolerance,
                                  nQSTAT100::tStatus2& status) const {
    if (lower.isKnown()) {
        const double l = inner.lower.getValue(status);
        // With lower 0 and tolerance 0.1, an inner lower of -0.05 passes and -0.1 fails, since the
        // comparison is strict. A tolerance of 0 gives the same answer as contains.
        if (!(l >= lower.value || std::fabs(lower.value - l) < tolerance)) return false;
    }
    if (!upper.isKnown()) return false;
    const double u = inner.upper.getValue(status);
    return u <= upper.value || std::fabs(u - upper.value) < tolerance;
}

double mapValueBetweenIntervals(double x, const f64kInterval& from, const f64kInterval& to,
                                nQSTAT100::tStatus2& status) {
    const double fromLower = from.lower.getValue(status);
    const double fromUpper = from.upper.getValue(status);
    const double toLower = to.lower.getValue(status);
    const double toUpper = to.upper.getValue(status);
    // Failed reads leave 0.0 in the bounds, which must not pass for a real zero width or be mapped
    // to a plausible number.
    if (status.isFatal()) return 0.0;
    const double fromWidth = fromUpper - fromLower;
    if (fromWidth == 0.0) {
        nQVELR100::setCode(status, nQVELR100::kErrNotSupported);
        return 0.0;
    }
    // Mapping 2.5 from [0, 10] onto [4, 0] gives -4 * 2.5 / 10 + 4 = 3. Nothing is clamped: 12
    // gives -0.8.
    return (toUpper - toLower) * (x - fromLower) / fromWidth + toLower;
}

}  // namespace nQVELX100
