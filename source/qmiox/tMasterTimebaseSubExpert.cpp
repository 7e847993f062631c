#include "qmiox/tMasterTimebaseSubExpert.h"

#include <new>

#include "qmiox/roundHalfUpToU32.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/terminalNames.h"
#include "qmiox/timingConflicts.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tMasterTimebaseSubExpert, tTimebaseSubExpert)

namespace {

constexpr int32_t kErrMasterRateConflict = -200307;
constexpr int32_t kErrDivisorConflict = -200309;
constexpr int32_t kErrRateCannotBeTold = -200132;
constexpr int32_t kErrDivisorNotListed = -200173;

using nQEXP200::iAttribute;

bool isDefaultState(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getState() == iAttribute::kStateDefault;
}

}  // namespace

tMasterTimebaseSubExpert::tMasterTimebaseSubExpert() = default;
tMasterTimebaseSubExpert::~tMasterTimebaseSubExpert() = default;

void tMasterTimebaseSubExpert::initialize(nQEXP200::iTaskFacade* taskFacade,
                                          nQRTX220::iTerminalUtilities* utilities,
                                          const nQOBJ100::tGUID* device,
                                          const nQVELRLP100::tModelTimingRecord* timing,
                                          iRouteSpecifierStrategyParamBlock* parameterBlock,
                                          nQSTAT100::tStatus2& status) {
    if (!_beginInitialize(taskFacade, utilities, device, timing, parameterBlock, status,
                          kSourceFile, kInitializedTwiceLine))
        return;
    tInitializationScope scope(mInit, status);
    mMasterRate.setOwner(taskFacade);
    mTimebaseRate.setOwner(taskFacade);
    mDivisor.setOwner(taskFacade);
    try {
        mMasterSourceRoute = std::make_unique<tInputRouteExpert>(
            taskFacade, utilities, device, kMasterSourceID, parameterBlock, status, 1);
        mTimebaseSourceRoute = std::make_unique<tEdgeInvertableInputRouteExpert>(
            taskFacade, utilities, device, kTimebaseSourceID, kTimebaseActiveEdgeID, parameterBlock,
            status, 1);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

nQEXP200::iAttribute* tMasterTimebaseSubExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                                nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return nullptr;
    if (mMasterSourceRoute != nullptr)
        if (iAttribute* found = mMasterSourceRoute->getAttributePtr(id, status)) return found;
    if (mTimebaseSourceRoute != nullptr)
        if (iAttribute* found = mTimebaseSourceRoute->getAttributePtr(id, status)) return found;
    if (id == mTimebaseRate.getID()) return &mTimebaseRate;
    if (id == mDivisor.getID()) return &mDivisor;
    if (id == mMasterRate.getID()) return &mMasterRate;
    return nullptr;
}

void tMasterTimebaseSubExpert::exportAttributes(nQOBJ100::iObjectWriter& writer,
                                                nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    mMasterRate.exportUserDesiredValue(writer, status);
    if (mMasterSourceRoute != nullptr) mMasterSourceRoute->exportAttributes(writer, status);
    mTimebaseRate.exportUserDesiredValue(writer, status);
    mDivisor.exportUserDesiredValue(writer, status);
    if (mTimebaseSourceRoute != nullptr) mTimebaseSourceRoute->exportAttributes(writer, status);
}

void tMasterTimebaseSubExpert::_reportMasterSourceAndRate(nQSTAT100::tStatus2& status) {
    nTimingConflicts::tDescription description;
    nTimingConflicts::add(description, mMasterSourceRoute->getSourceAttribute());
    nTimingConflicts::add(description, mMasterRate);
    nTimingConflicts::report(status, kErrMasterRateConflict, kSourceFile, kMasterRateDisagreesLine,
                             description);
}

void tMasterTimebaseSubExpert::_reportSourceAndDivisor(uint32_t line, nQSTAT100::tStatus2& status) {
    nTimingConflicts::tDescription description;
    nTimingConflicts::add(description, mTimebaseSourceRoute->getSourceAttribute());
    nTimingConflicts::add(description, mDivisor);
    nTimingConflicts::report(status, kErrDivisorConflict, kSourceFile, line, description);
}

void tMasterTimebaseSubExpert::_reportRatesAndDivisor(nQSTAT100::tStatus2& status) {
    nTimingConflicts::tDescription description;
    nTimingConflicts::add(description, mMasterRate);
    nTimingConflicts::add(description, mTimebaseRate);
    nTimingConflicts::addText(description, kMasterDivisorID, u"-");
    nTimingConflicts::report(status, kErrRateCannotBeTold, kSourceFile, kMasterRateUnknownLine,
                             description);
}

bool tMasterTimebaseSubExpert::_checkMasterDivisor(uint32_t divisor, nQSTAT100::tStatus2& status) {
    for (const uint32_t* d = mTiming->timebaseDivisors; d != nullptr && *d != 0; ++d)
        if (*d == divisor) return true;
    nTimingConflicts::tDescription description;
    nTimingConflicts::add(description, mDivisor);
    nTimingConflicts::add(description, mMasterRate);
    nTimingConflicts::report(status, kErrDivisorNotListed, kSourceFile, kDivisorNotListedLine,
                             description);
    return false;
}

const tMasterTimebaseSubExpert::tName& tMasterTimebaseSubExpert::_masterRouteName(
    const char16_t* masterName) {
    // A name whose storage could not be had is handed on as it is, and built again next time.
    if (mMasterRouteName.isAllocationFailed() || mMasterRouteName.str() != masterName)
        mMasterRouteName = tName(masterName);
    return mMasterRouteName;
}

const char16_t* tMasterTimebaseSubExpert::_findMasterTimebaseName(uint32_t divisor) const {
    if (mTiming == nullptr) return nullptr;
    return findTimebaseName(mTiming->timebaseDivisors, mTiming->masterTimebaseNames, divisor);
}

void tMasterTimebaseSubExpert::routeMasterTimebase(nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || mMasterSourceRoute == nullptr) return;
    mMasterSourceRoute->routeSource(terminalName(kTerminalMasterTimebase), kSignalUnchanged,
                                    status);
    mMasterRateKnown = 1;
    if (mMasterSourceRoute->isDefaultSource(status)) {
        if (status.code < 0) return;
        const double nominal = _nominalRate();
        // A master rate the task asked for must be the rate of the onboard master timebase.
        if (mMasterRate.getState() == iAttribute::kStateRequested &&
            isBeyondTolerance(mMasterRate.getUserDesiredValue(),
                              tValueWithTolerance{nominal, kRateTolerance})) {
            _reportMasterSourceAndRate(status);
            return;
        }
        if (mMasterRate.getCoercedValue(status) != nominal)
            mMasterRate.setCoercedValue(nominal, status);
        return;
    }
    if (status.code >= 0 && isDefaultState(mMasterRate)) mMasterRateKnown = 0;
}

f64k tMasterTimebaseSubExpert::getNominalRate(nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return f64k();
    return _knownRate(mMasterRateKnown, mMasterRate, status);
}

f64k tMasterTimebaseSubExpert::getExpectedRate(nQSTAT100::tStatus2& status) {
    f64k rate;
    if (!_isReady(status) || mTimebaseSourceRoute == nullptr) return rate;
    const uint32_t sourceDivisor = _findSourceDivisor(
        mTimebaseSourceRoute->getSourceAttribute().getCoercedValue(status), status);
    if (sourceDivisor != 0) {
        rate = _nominalRate() / sourceDivisor;
    } else if (mTimebaseSourceRoute->isDefaultSource(status) && !isDefaultState(mDivisor)) {
        rate = mMasterRate.getCoercedValue(status) / mDivisor.getCoercedValue(status);
    } else if (!isDefaultState(mTimebaseRate)) {
        rate = mTimebaseRate.getCoercedValue(status);
    }
    return rate;
}

void tMasterTimebaseSubExpert::verify(uint32_t timebaseDivisor, const tName& destination,
                                      nQSTAT100::tStatus2& status, uint32_t externalSampleClock,
                                      uint32_t releaseOnly) {
    if (!_isReady(status) || mTimebaseSourceRoute == nullptr || mTiming == nullptr) return;
    if (releaseOnly != 0) {
        _releaseSourceRoute(*mTimebaseSourceRoute, status);
        return;
    }
    auto& source = mTimebaseSourceRoute->getSourceAttribute();

    if (externalSampleClock != 0) {
        if (mMasterRateKnown != 0)
            mTimebaseRate.setCoercedValue(mMasterRate.getCoercedValue(status), status);
        mTimebaseRateKnown = mMasterRateKnown;
        source.setCoercedValue(terminalName(kTerminalMasterTimebase), status);
        mTimebaseSourceRoute->routeSourceWithPolarity(destination, status);
        return;
    }

    if (mTimebaseSourceRoute->isOnboardClockSelected(status))
        source.setCoercedValue(source.getDefaultValue(), status);
    mTimebaseRateKnown = 1;
    const double nominal = _nominalRate();
    const uint32_t sourceDivisor = _findSourceDivisor(source.getCoercedValue(status), status);

    if (sourceDivisor != 0) {
        // The source names one of the board's timebases: divisor and rate follow from it.
        if (!isDefaultState(mDivisor) && mDivisor.getCoercedValue(status) != sourceDivisor) {
            _reportSourceAndDivisor(kDivisorDisagreesWithSourceLine, status);
            return;
        }
        mDivisor.setCoercedValue(sourceDivisor, status);
        const double expected = nominal / sourceDivisor;
        if (!isDefaultState(mTimebaseRate) &&
            isBeyondTolerance(mTimebaseRate.getCoercedValue(status),
                              tValueWithTolerance{expected, kRateTolerance})) {
            _reportSourceAndRate(kSourceFile, kRateDisagreesWithSourceLine, *mTimebaseSourceRoute,
                                 mTimebaseRate, status);
            return;
        }
        mTimebaseRate.setCoercedValue(expected, status);
        if (const char16_t* masterName = _findMasterTimebaseName(sourceDivisor))
            mTimebaseSourceRoute->setRouteWithPolarity(_masterRouteName(masterName), destination,
                                                       status);
        return;
    }

    const uint32_t sameAsDefault =
        mTerminalUtilities != nullptr
            ? mTerminalUtilities->isSameTerminal(source.getCoercedValue(status).str(),
                                                 source.getDefaultValue().str(), _device(), status)
            : 0;
    if (sameAsDefault == 0) {
        // Any other terminal: its rate is the user's, or cannot be told.
        mTimebaseSourceRoute->routeSourceWithPolarity(destination, status);
        if (isDefaultState(mTimebaseRate)) mTimebaseRateKnown = 0;
        return;
    }

    // The master timebase itself, divided by the user's divisor, by the divisor that gives the
    // user's rate, or by the one handed in.
    uint32_t divisor = timebaseDivisor;
    if (!isDefaultState(mDivisor)) {
        divisor = mDivisor.getCoercedValue(status);
    } else if (!isDefaultState(mTimebaseRate)) {
        if (mMasterRateKnown == 0) {
            _reportRatesAndDivisor(status);
            return;
        }
        divisor = roundHalfUpToU32(mMasterRate.getCoercedValue(status) /
                                   mTimebaseRate.getCoercedValue(status));
        mDivisor.setCoercedValue(divisor, status);
    } else {
        mDivisor.setCoercedValue(divisor, status);
    }
    mTimebaseRate.setCoercedValue(mMasterRate.getCoercedValue(status) / divisor, status);
    if (!_checkMasterDivisor(divisor, status)) return;
    mDivisor.setCoercedValue(divisor, status);
    if (const char16_t* masterName = _findMasterTimebaseName(divisor)) {
        mTimebaseSourceRoute->setRouteWithPolarity(_masterRouteName(masterName), destination,
                                                   status);
    } else if (!isDefaultState(mDivisor)) {
        _reportSourceAndDivisor(kDivisorWithoutMasterNameLine, status);
    } else {
        _reportSourceAndRate(kSourceFile, kRateWithoutMasterNameLine, *mTimebaseSourceRoute,
                             mTimebaseRate, status);
    }
}

f64k tMasterTimebaseSubExpert::getRate(nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return f64k();
    return _knownRate(mTimebaseRateKnown, mTimebaseRate, status);
}

void tMasterTimebaseSubExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                          nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    if (mMasterSourceRoute != nullptr)
        mMasterSourceRoute->addCommitControlOperations(adder, status);
    if (mTimebaseSourceRoute != nullptr)
        mTimebaseSourceRoute->addCommitControlOperations(adder, status);
}

void tMasterTimebaseSubExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                            nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    if (mTimebaseSourceRoute != nullptr)
        mTimebaseSourceRoute->addUncommitControlOperations(adder, status);
    if (mMasterSourceRoute != nullptr)
        mMasterSourceRoute->addUncommitControlOperations(adder, status);
}

}  // namespace nQVELX100
