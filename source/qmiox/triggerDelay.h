// The start trigger's delay as a count of delay-counter ticks: the delay is given in seconds,
// in ticks, or in periods of the reference rate, and the count is clamped to what the counter
// can hold.
#pragma once
#include <cstdint>

#include "qexp/tAttribute.h"
#include "qmiox/f64k.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

// Units of a start trigger delay.
inline constexpr int32_t kDelayUnitsSeconds = 10364;
inline constexpr int32_t kDelayUnitsTicks = 10304;
inline constexpr int32_t kDelayUnitsReferencePeriods = 10286;

// The ticks of `delay` in `units` at the tick rate and the reference rate, limited to
// [minimum, maximum] (-200333 below, -200334 above, each then clamped), rounded up after the
// eighth decimal and written to `ticks`; the delay's coerced value becomes the delay those
// ticks give. Runs also over an error that an earlier step left, except that then nothing is
// coerced. An unknown tick rate for seconds or reference periods is -200149 and writes no
// count.
void convertStartTriggerDelay(nQEXP200::tAttribute<double>& delay, int32_t units,
                              const f64k& referenceRate, const f64k& tickRate, uint32_t minimum,
                              uint32_t maximum, uint32_t& ticks, nQSTAT100::tStatus2& status);

// The delay that a tick count gives in `units`; 0 in units other than the three above.
double ticksToDelay(double ticks, int32_t units, const f64k& referenceRate, const f64k& tickRate,
                    nQSTAT100::tStatus2& status);

}  // namespace nQVELX100
