// The sample-clock half of every timing expert: the sample-clock source route, rate and
// divisor, the timebase and reference-clock sub-experts, and the timebase export route.
#pragma once
#include <cstdint>

#include "qmiox/f64k.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

// The caller's rounding of timebase periods per sample-clock period.
using tDivisorRounding = uint32_t (*)(double);

inline constexpr double kRateTolerance = 1e-7;

// Narrows [start, end) of a zero-terminated divisor list to the divisors whose timebase
// (nominal / d) can produce the requested rate with a sample-clock divisor between the low and
// the high factor, and answers the first divisor of the result (0 for an empty range).
uint32_t narrowDivisorRange(const f64k& requested, const f64k& nominal, double lowFactor,
                            double highFactor, const uint32_t*& start, const uint32_t*& end);

// rounding(timebase rate / user rate), clamped to [minimum, maximum]: below the minimum
// -200332, above the maximum the warning 200017 (only over success). A quotient that is not a
// number is out of range like one below the minimum.
uint32_t computeSampleClockDivisor(double timebaseRate, double userRate, uint32_t minimum,
                                   uint32_t maximum, tDivisorRounding rounding,
                                   nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
