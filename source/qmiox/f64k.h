// A double that may not be known yet. Reading it while unknown is an error, not a silent zero,
// so that a computation depending on an unset quantity fails visibly.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVELX100 {

struct f64k {
    double value = 0.0;
    uint32_t known = 0;  // 0 or 1

    f64k() = default;
    f64k(const f64k&) = default;
    f64k& operator=(const f64k&) = default;
    f64k& operator=(double v) {
        value = v;
        known = 1;
        return *this;
    }

    bool isKnown() const { return known != 0; }
    // 0.0 with an error in the status; -213706 and 0.0 while unknown.
    double getValue(nQSTAT100::tStatus2& status) const;
};

}  // namespace nQVELX100
