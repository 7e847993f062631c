#include "qmiox/tFixedFreqTimebaseSubExpert.h"

#include <new>

#include "qmiox/roundHalfUpToU32.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/terminalNames.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tFixedFreqTimebaseSubExpert, tTimebaseSubExpert)

tFixedFreqTimebaseSubExpert::tFixedFreqTimebaseSubExpert() = default;
tFixedFreqTimebaseSubExpert::~tFixedFreqTimebaseSubExpert() = default;

void tFixedFreqTimebaseSubExpert::initialize(nQEXP200::iTaskFacade* taskFacade,
                                             nQRTX220::iTerminalUtilities* utilities,
                                             const nQOBJ100::tGUID* device,
                                             const nQVELRLP100::tModelTimingRecord* timing,
                                             iRouteSpecifierStrategyParamBlock* parameterBlock,
                                             nQSTAT100::tStatus2& status) {
    if (!_beginInitialize(taskFacade, utilities, device, timing, parameterBlock, status,
                          kSourceFile, kInitializedTwiceLine))
        return;
    tInitializationScope scope(mInit, status);
    mRate.setOwner(taskFacade);
    try {
        mSourceRoute = std::make_unique<tEdgeInvertableInputRouteExpert>(
            taskFacade, utilities, device, kTimebaseSourceID, kTimebaseActiveEdgeID, parameterBlock,
            status, 1);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

nQEXP200::iAttribute* tFixedFreqTimebaseSubExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                                   nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return nullptr;
    if (mSourceRoute != nullptr)
        if (nQEXP200::iAttribute* found = mSourceRoute->getAttributePtr(id, status)) return found;
    return id == mRate.getID() ? &mRate : nullptr;
}

void tFixedFreqTimebaseSubExpert::exportAttributes(nQOBJ100::iObjectWriter& writer,
                                                   nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    mRate.exportUserDesiredValue(writer, status);
    if (mSourceRoute != nullptr) mSourceRoute->exportAttributes(writer, status);
}

void tFixedFreqTimebaseSubExpert::routeMasterTimebase(nQSTAT100::tStatus2& status) {
    _isReady(status);  // nothing to route, but refused like every operation before initialize
}

f64k tFixedFreqTimebaseSubExpert::getNominalRate(nQSTAT100::tStatus2&) {
    f64k rate;
    if (mTiming != nullptr) rate = mTiming->timebaseRate;
    return rate;
}

f64k tFixedFreqTimebaseSubExpert::getExpectedRate(nQSTAT100::tStatus2& status) {
    f64k rate;
    if (!_isReady(status) || mSourceRoute == nullptr) return rate;
    const uint32_t divisor =
        _findSourceDivisor(mSourceRoute->getSourceAttribute().getCoercedValue(status), status);
    if (divisor != 0)
        rate = _nominalRate() / divisor;
    else if (mRate.getState() != nQEXP200::iAttribute::kStateDefault)
        rate = mRate.getCoercedValue(status);
    return rate;
}

void tFixedFreqTimebaseSubExpert::verify(uint32_t timebaseDivisor, const tName& destination,
                                         nQSTAT100::tStatus2& status, uint32_t externalSampleClock,
                                         uint32_t releaseOnly) {
    if (!_isReady(status) || mSourceRoute == nullptr || mTiming == nullptr) return;
    if (releaseOnly != 0) {
        _releaseSourceRoute(*mSourceRoute, status);
        return;
    }
    mRateKnown = 1;
    auto& source = mSourceRoute->getSourceAttribute();
    const double nominal = _nominalRate();
    const bool rateIsDefault = mRate.getState() == nQEXP200::iAttribute::kStateDefault;

    if (externalSampleClock != 0) {
        // The sample clock does not come from the timebase: it runs at the first timebase.
        mRate.setCoercedValue(nominal, status);
        if (mTiming->timebaseNames != nullptr && mTiming->timebaseNames[0] != nullptr)
            source.setCoercedValue(tName(mTiming->timebaseNames[0]), status);
        mSourceRoute->routeSourceWithPolarity(destination, status);
        return;
    }

    const uint32_t sourceDivisor = _findSourceDivisor(source.getCoercedValue(status), status);
    if (sourceDivisor != 0) {
        const double expected = nominal / sourceDivisor;
        if (!rateIsDefault && isBeyondTolerance(mRate.getCoercedValue(status),
                                                tValueWithTolerance{expected, kRateTolerance})) {
            _reportSourceAndRate(kSourceFile, kRateDisagreesWithSourceLine, *mSourceRoute, mRate,
                                 status);
            return;
        }
        mRate.setCoercedValue(expected, status);
        mSourceRoute->routeSourceWithPolarity(destination, status);
        return;
    }

    if (!mSourceRoute->isDefaultSource(status)) {
        // An external timebase runs at the rate the user gives, or at one nobody can tell.
        if (rateIsDefault) mRateKnown = 0;
        mSourceRoute->routeSourceWithPolarity(destination, status);
        return;
    }

    const uint32_t divisor =
        rateIsDefault ? timebaseDivisor : roundHalfUpToU32(nominal / mRate.getCoercedValue(status));
    const char16_t* name =
        findTimebaseName(mTiming->timebaseDivisors, mTiming->timebaseNames, divisor);
    if (name == nullptr) {
        _reportSourceAndRate(kSourceFile, kNoSuchTimebaseLine, *mSourceRoute, mRate, status);
        return;
    }
    mRate.setCoercedValue(nominal / divisor, status);
    source.setCoercedValue(tName(name), status);
    mSourceRoute->routeSourceWithPolarity(destination, status);
}

f64k tFixedFreqTimebaseSubExpert::getRate(nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return f64k();
    return _knownRate(mRateKnown, mRate, status);
}

void tFixedFreqTimebaseSubExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                             nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || mSourceRoute == nullptr) return;
    mSourceRoute->addCommitControlOperations(adder, status);
}

void tFixedFreqTimebaseSubExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                               nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || mSourceRoute == nullptr) return;
    mSourceRoute->addUncommitControlOperations(adder, status);
}

}  // namespace nQVELX100
