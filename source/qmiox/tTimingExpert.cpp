#include "qmiox/tTimingExpert.h"

#include <cmath>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/tValueWithTolerance.h"

namespace nQVELX100 {

namespace {

constexpr const char* kSourceFile = "tTimingExpert";
constexpr uint32_t kDivisorBelowMinimumLine = 394;
constexpr uint32_t kDivisorAboveMaximumLine = 399;
constexpr int32_t kErrDivisorBelowMinimum = -200332;
constexpr int32_t kWarnDivisorAboveMaximum = 200017;
constexpr uint32_t kSampleClockRateID = 4932;

bool isWithin(double x, double reference) {
    return x == reference || std::fabs(x - reference) < kRateTolerance;
}

}  // namespace

uint32_t narrowDivisorRange(const f64k& requested, const f64k& nominal, double lowFactor,
                            double highFactor, const uint32_t*& start, const uint32_t*& end) {
    if (start == nullptr || end == nullptr || start >= end) return 0;
    if (!requested.isKnown()) return *start;
    if (!nominal.isKnown()) {
        end = start + 1;
        return *start;
    }
    const double r = requested.value;
    const double n = nominal.value;
    const auto slowest = [&](uint32_t d) { return n / (static_cast<double>(d) * highFactor); };
    const auto fastest = [&](uint32_t d) { return n / (static_cast<double>(d) * lowFactor); };
    const uint32_t* last = end - 1;

    const double slowestOfLast = slowest(*last);
    if (slowestOfLast > r && !isWithin(slowestOfLast, r)) {
        start = last;
        return *start;
    }
    if (isLessThan(fastest(*start), tValueWithTolerance{r, kRateTolerance})) {
        end = start + 1;
        return *start;
    }
    const auto fits = [&](uint32_t d) {
        const double low = slowest(d);
        const double high = fastest(d);
        return (low <= r || isWithin(low, r)) && (high >= r || isWithin(high, r));
    };
    const uint32_t* newStart = start;
    for (const uint32_t* p = start; p != end; ++p)
        if (fits(*p)) {
            newStart = p;
            break;
        }
    const uint32_t* newEnd = end;
    for (const uint32_t* p = last;; --p) {
        if (fits(*p)) {
            newEnd = p + 1;
            break;
        }
        if (p == newStart) break;
    }
    start = newStart;
    end = newEnd;
    return *start;
}

uint32_t computeSampleClockDivisor(double timebaseRate, double userRate, uint32_t minimum,
                                   uint32_t maximum, tDivisorRounding rounding,
                                   nQSTAT100::tStatus2& status) {
    const double quotient = timebaseRate / userRate;
    // A quotient that is not a number never reaches the rounding: it has no divisor.
    const uint32_t divisor = std::isnan(quotient) ? 0 : rounding(quotient);
    if (std::isnan(quotient) || divisor < minimum) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyAndDoubleValue(kSampleClockRateID, userRate);
        description.addDoubleReportItem(nQVELR100::nQGLORN_1_0::kItemRangeMaximum,
                                        timebaseRate / minimum);
        nQVELR100::setError(status, kErrDivisorBelowMinimum, kSourceFile, kDivisorBelowMinimumLine,
                            &description);
        return minimum;
    }
    if (divisor > maximum) {
        nQVELR100::setWarning(status, kWarnDivisorAboveMaximum, kSourceFile,
                              kDivisorAboveMaximumLine);
        return maximum;
    }
    return divisor;
}

}  // namespace nQVELX100
