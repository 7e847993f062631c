#include "qexp/inputExpressions.h"

#include <new>

namespace nQMEX200 {
namespace {

void reportNoStorage(nQSTAT100::tStatus2& status) {
    status._allocateImplementationObject(-50352, "qexp", "inputExpressions", 0, nullptr);
}

}  // namespace

void tInputPolynomialScaleExpression::setScalingValues(const std::vector<double>& coefficients,
                                                       nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // Assigning keeps the storage the coefficients already have; one that must grow gets its
    // new storage before the old goes, so a failure leaves them as they were.
    try {
        mCoefficients = coefficients;
    } catch (const std::bad_alloc&) {
        reportNoStorage(status);
    }
}

void tInputPieceWisePolynomialScaleExpression::setScalingValues(
    const std::vector<std::vector<double>>& segments, const std::vector<double>& breakpoints,
    nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    try {
        std::vector<std::vector<double>> segmentsCopy(segments);
        std::vector<double> breakpointsCopy(breakpoints);
        mSegments.swap(segmentsCopy);
        mBreakpoints.swap(breakpointsCopy);
    } catch (const std::bad_alloc&) {
        reportNoStorage(status);
    }
}

void tInputLinearScaleExpression::setScalingValues(double multiplier, double offset,
                                                   nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mMultiplier = multiplier;
    mOffset = offset;
}

}  // namespace nQMEX200
