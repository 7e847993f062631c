#include "qmiox/aoRefactor/tUpdateRateCommittalStrategy.h"

#include <new>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/roundHalfUpToU32.h"
#include "qrtl/iControlParameterBlock.h"

namespace nQVELX100 {

namespace {

constexpr uint32_t kItemRequestedRate = 81;
constexpr uint32_t kItemLowerRate = 179;
constexpr uint32_t kItemUpperRate = 180;
constexpr uint32_t kBlockSize = 4;

}  // namespace

tUpdateRateCommittalStrategy::tUpdateRateCommittalStrategy(
    uint32_t timingPrimitiveID, uint32_t controlCode, nQEXP200::iTaskFacade& facade,
    nQEXP200::tAttribute<double>* timebaseRate, double updateRate, uint32_t minimumDivisor,
    uint32_t maximumDivisor, nQEXP200::iAttribute* divisor, nQSTAT100::tStatus2& status)
    : mFacade(&facade), mTimebaseRate(timebaseRate) {
    if (status.code >= 0 && mTimebaseRate != nullptr) {
        const double rate = mTimebaseRate->getCoercedValue(status);
        mInterval = f64kInterval(rate / maximumDivisor, rate / minimumDivisor);
    }
    mDivisor = nQOBJ100::checkedCast<nQEXP200::tAttribute<uint32_t>>(
        static_cast<nQOBJ100::tObject*>(divisor));
    if (mDivisor == nullptr) return;
    try {
        mOperation = std::make_unique<nQRTL100::tControlOperation>(
            nQRTL100::tControlOperation{timingPrimitiveID, controlCode});
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    mRounding = roundHalfUpToU32;
    mApplied = updateRate;
}

tUpdateRateCommittalStrategy::~tUpdateRateCommittalStrategy() = default;

void tUpdateRateCommittalStrategy::_reportRateNotPossible(double timebaseRate,
                                                          nQSTAT100::tStatus2& status) const {
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    description.addPropertyAndDoubleValue(kTimebaseRateID, timebaseRate);
    description.addDoubleReportItem(kItemRequestedRate, mRequested);
    description.addDoubleReportItem(kItemLowerRate, mInterval.lower.value);
    description.addDoubleReportItem(kItemUpperRate, mInterval.upper.value);
    nQVELR100::setError(status, kErrRateNotPossible, kSourceFile, kRateAboveMaximumLine,
                        &description);
}

bool tUpdateRateCommittalStrategy::commitAttribute(nQEXP200::iAttribute& attribute,
                                                   nQSTAT100::tStatus2& status) {
    // Only the update rate is committed this way; any other attribute takes the framework's.
    if (attribute.getID() != kUpdateRateID) return false;
    auto* rate = nQOBJ100::checkedCast<nQEXP200::tAttribute<double>>(
        static_cast<nQOBJ100::tObject*>(&attribute));
    if (rate == nullptr) return false;
    // Built without a divisor attribute or its control: nothing can be sent.
    if (mDivisor == nullptr || mOperation == nullptr || mTimebaseRate == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return true;
    }
    mRequested = rate->getCoercedValue(status);
    if (status.code < 0) return true;
    const double timebaseRate = mTimebaseRate->getCoercedValue(status);
    if (status.code < 0) return true;
    const double lower = mInterval.lower.value;
    const double upper = mInterval.upper.value;
    // A rate that is not a number is no rate the divisors can give either.
    if (!(mRequested <= upper)) {
        _reportRateNotPossible(timebaseRate, status);
        return true;
    }
    // A rate below the slowest is raised to it, with a warning.
    if (mRequested < lower) {
        mRequested = lower;
        nQVELR100::setWarning(status, kWarnRateRaised, kSourceFile, kRateBelowMinimumLine);
    }
    // A rate already applied needs no control.
    if (mRequested == mApplied) {
        coerceIfDifferent(*rate, mApplied, status);
        return status.code < 0;
    }
    // The divisor goes to the timing part; once it answers, the rate it gives is the value.
    const uint32_t divisor = mRounding(timebaseRate / mRequested);
    // A rate the timebase gives with no divisor at all (no timebase rate, or a divisor range
    // that reaches 0) is refused rather than divided by zero.
    if (divisor == 0) {
        _reportRateNotPossible(timebaseRate, status);
        return true;
    }
    coerceIfDifferent(*mDivisor, divisor, status);
    const double actual = timebaseRate / divisor;
    try {
        nQRTL100::tFixedSizeControlParameterBlock input(kBlockSize);
        nQRTL100::tFixedSizeControlParameterBlock output(kBlockSize);
        input.writeU32(divisor, status);
        if (status.code < 0) return true;
        mFacade->executeControl(*mOperation, &input, &output, status);
        if (status.code < 0) return true;
        output.rewind();
        uint32_t answer = 0;
        output.readU32(answer, status);
        if (status.code < 0 || answer == 0) return true;
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return true;
    }
    rate->setCoercedValue(actual, status);
    mApplied = actual;
    return status.code < 0;
}

}  // namespace nQVELX100
