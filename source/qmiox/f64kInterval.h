// A range of two possibly unknown bounds. Nothing keeps lower below upper: an interval may be
// ascending, descending or empty. The bounds are read in a fixed order, so the first unknown
// one decides the error and every later read in the same call answers 0.0.
#pragma once

#include "qmiox/f64k.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

struct f64kInterval {
    f64k lower;  // first, so that an interval reads as its lower bound
    f64k upper;

    f64kInterval() = default;
    f64kInterval(double lowerValue, double upperValue) {
        lower = lowerValue;
        upper = upperValue;
    }
    // Copies only the known bounds; an unknown one starts at 0.0.
    f64kInterval(const f64kInterval& other);
    // A known bound is copied; an unknown one clears the flag and keeps the old value.
    f64kInterval& operator=(const f64kInterval& other);

    double getValue(nQSTAT100::tStatus2& status) const { return lower.getValue(status); }
    double getUpper(nQSTAT100::tStatus2& status) const { return upper.getValue(status); }
    double getWidth(nQSTAT100::tStatus2& status) const;
    // False without an error when a bound is unknown.
    bool isAscending(nQSTAT100::tStatus2& status) const;
    bool isDescending(nQSTAT100::tStatus2& status) const;
    // Never reports: an unknown bound reads as 0.0 and zeroes every later read.
    bool operator!=(const f64kInterval& other) const;
    bool contains(const f64kInterval& inner, nQSTAT100::tStatus2& status) const;
    // As contains, and a bound of inner also passes when it lies less than tolerance away.
    bool containsWithin(const f64kInterval& inner, double tolerance,
                        nQSTAT100::tStatus2& status) const;
};

// The linear map of x from one interval onto the other; either may be descending. A from-
// interval of zero width maps nothing: -50150 and 0.0.
double mapValueBetweenIntervals(double x, const f64kInterval& from, const f64kInterval& to,
                                nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
