#include <cmath>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/triggerDelay.h"

namespace nQVELX100 {
namespace {

using nQVELR100::nQGLORN_1_0::tGenericStatusDescription;

constexpr const char* kSourceFile = "source/qmiox/tTriggerExpert";

constexpr int32_t kErrUnknownTickRate = -200149;
constexpr int32_t kErrDelayBelowMinimum = -200333;
constexpr int32_t kErrDelayAboveMaximum = -200334;

// Ticks are counted up from the eighth decimal, so that a delay a rounding error above a whole
// count does not cost one more tick.
uint32_t roundTicksUp(double ticks) {
    const double rounded = std::ceil(std::floor(ticks / 1e-8) * 1e-8);
    if (rounded > 4294967295.0) return 4294967295u;
    if (!(rounded >= 0.0)) return 0;
    return static_cast<uint32_t>(rounded);
}

}  // namespace

double ticksToDelay(double ticks, int32_t units, const f64k& referenceRate, const f64k& tickRate,
                    nQSTAT100::tStatus2& status) {
    switch (units) {
        case kDelayUnitsSeconds:
            return ticks / tickRate.getValue(status);
        case kDelayUnitsTicks:
            return ticks;
        case kDelayUnitsReferencePeriods:
            return referenceRate.getValue(status) * ticks / tickRate.getValue(status);
        default:
            return 0.0;
    }
}

void convertStartTriggerDelay(nQEXP200::tAttribute<double>& delay, int32_t units,
                              const f64k& referenceRate, const f64k& tickRate, uint32_t minimum,
                              uint32_t maximum, uint32_t& ticks, nQSTAT100::tStatus2& status) {
    const double value = delay.getCoercedValue(status);
    const bool byRate = units == kDelayUnitsSeconds || units == kDelayUnitsReferencePeriods;
    if (byRate && !tickRate.isKnown()) {
        nQVELR100::setError(status, kErrUnknownTickRate, kSourceFile, 1412);
        return;
    }
    double count = 0.0;
    if (units == kDelayUnitsSeconds)
        count = tickRate.getValue(status) * value;
    else if (units == kDelayUnitsTicks)
        count = value;
    else if (units == kDelayUnitsReferencePeriods)
        count = tickRate.getValue(status) * value / referenceRate.getValue(status);

    // A NaN delay counts as too short: it must not reach the integer conversion.
    if (std::isnan(count) || count < minimum) {
        tGenericStatusDescription description;
        description.addPropertyAndDoubleValue(delay.getID(), value);
        description.addDoubleReportItem(
            nQVELR100::nQGLORN_1_0::kItemRangeMinimum,
            ticksToDelay(minimum, units, referenceRate, tickRate, status));
        nQVELR100::setError(status, kErrDelayBelowMinimum, kSourceFile, 1431, &description);
        count = minimum;
    } else if (count > maximum) {
        tGenericStatusDescription description;
        description.addPropertyAndDoubleValue(delay.getID(), value);
        description.addDoubleReportItem(
            nQVELR100::nQGLORN_1_0::kItemRangeMaximum,
            ticksToDelay(maximum, units, referenceRate, tickRate, status));
        nQVELR100::setError(status, kErrDelayAboveMaximum, kSourceFile, 1439, &description);
        count = maximum;
    }

    ticks = roundTicksUp(count);
    const double achieved = ticksToDelay(ticks, units, referenceRate, tickRate, status);
    if (status.isNotFatal() && achieved != delay.peekCoercedValue())
        delay.setCoercedValue(achieved, status);
}

}  // namespace nQVELX100
