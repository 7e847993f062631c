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
    try {
        std::vector<double> copy(coefficients);
        mCoefficients.swap(copy);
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
