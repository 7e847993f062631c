/*
 * Settles which terminal supplies the reference clock and at what rate, then routes both. The
 * requested source is compared with the terminals of known rate, and a match fixes the rate
 * attribute at 10 or 20 MHz unless the task asked for another rate. The source is routed first;
 * the rate route comes last because its terminal is looked up from the coerced rate. A conflict is
 * reported with both attributes, and a negative status code ends the work before the rate is
 * routed.
 */
#include "qmiox/tRefClkSubExpert.h"

#include <cmath>
#include <new>

#include "qmiox/iRouteSpecifierStrategy.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/terminalNames.h"
#include "qmiox/timingConflicts.h"

namespace nQVELX100 {

namespace {

constexpr int32_t kErrRateDisagreesWithSource = -200744;
constexpr int32_t kErrRateUnknown = -200735;
constexpr double k10MHz = 1e7;
constexpr double k20MHz = 2e7;
constexpr const char16_t* kOnboardClock = u"OnboardClock";

}  // namespace

tRefClkSubExpert::tRefClkSubExpert(nQEXP200::iTaskFacade* taskFacade,
                                   nQRTX220::iTerminalUtilities* utilities,
                                   const nQOBJ100::tGUID* device,
                                   const nQVELRLP100::tModelTimingRecord* timing,
                                   nQSTAT100::tStatus2& status)
    : mTerminalUtilities(utilities),
      mDevice(device != nullptr ? *device : nQOBJ100::tGUID()),
      mTiming(timing) {
    // On a failed status both routes stay null, which verify checks for before it does anything.
    if (status.code < 0) return;
    mRate.setOwner(taskFacade);
    try {
        tRTXRouteSpecifierStrategyParamBlock parameterBlock;
        mRateRoute = std::make_unique<tRouteExpert>();
        mRateRoute->initialize(taskFacade, utilities, device, &parameterBlock, status);
        // The last argument, 0, turns off the source route's own handling of the empty name and
        // "OnboardClock"; verify replaces those two names itself.
        mSourceRoute = std::make_unique<tInputRouteExpert>(taskFacade, utilities, device, kSourceID,
                                                           &parameterBlock, status, 0);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

tRefClkSubExpert::~tRefClkSubExpert() = default;

// The result points into the timing record and is not a copy. A null terminal ends the search, so
// entries behind it are not considered.
const char16_t* tRefClkSubExpert::findRateTerminal(double rate, nQSTAT100::tStatus2& status) const {
    if (status.code < 0 || mTiming == nullptr || mTiming->referenceRates == nullptr ||
        mTiming->referenceRateTerminals == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < mTiming->referenceRateCount; ++i) {
        const char16_t* terminal = mTiming->referenceRateTerminals[i];
        if (terminal == nullptr) return nullptr;
        const double listed = mTiming->referenceRates[i];
        // With 10 MHz listed, a rate off by 5e-8 still matches, while one off by 1 Hz does not.
        if (listed == rate || std::fabs(listed - rate) < kRateTolerance) return terminal;
    }
    return nullptr;
}

bool tRefClkSubExpert::_isSame(const tName& source, const tName& terminal,
                               nQSTAT100::tStatus2& status) const {
    // Without terminal utilities no two names count as the same, not even equal ones.
    if (mTerminalUtilities == nullptr) return false;
    return mTerminalUtilities->isSameTerminal(source.str(), terminal.str(), mDevice, status) != 0;
}

void tRefClkSubExpert::_reportSourceAndRate(int32_t code, uint32_t line,
                                            nQSTAT100::tStatus2& status) {
    nTimingConflicts::tDescription description;
    nTimingConflicts::add(description, mSourceRoute->getSourceAttribute());
    nTimingConflicts::add(description, mRate);
    nTimingConflicts::report(status, code, kSourceFile, line, description);
}

bool tRefClkSubExpert::_checkRequestedRate(double sourceRate, uint32_t line,
                                           nQSTAT100::tStatus2& status) {
    // Only a rate the task itself requested can disagree; a default one is simply overwritten by
    // the caller.
    if (mRate.getState() != nQEXP200::iAttribute::kStateRequested) return true;
    // For a 10 MHz source a requested 2e7 is beyond tolerance, so the conflict is reported and
    // verify returns before routing.
    if (!isBeyondTolerance(mRate.getUserDesiredValue(),
                           tValueWithTolerance{sourceRate, kRateTolerance}))
        return true;
    _reportSourceAndRate(kErrRateDisagreesWithSource, line, status);
    return false;
}

void tRefClkSubExpert::verify(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || mSourceRoute == nullptr || mRateRoute == nullptr) return;
    auto& source = mSourceRoute->getSourceAttribute();
    const tName requested = source.getUserDesiredValue();

    // Tested ahead of the other names because "none" needs no rate, and so skips the whole rate
    // decision.
    const bool none = _isSame(requested, terminalName(kTerminalNone), status);
    if (!none) {
        if (requested.empty() || requested.compare(kOnboardClock) == 0) {
            // The onboard 10 MHz reference.
            if (!_checkRequestedRate(k10MHz, kOnboardRateDisagreesLine, status)) return;
            // The comparisons above can fail the status, so it is tested again before attributes
            // are coerced.
            if (status.code >= 0) {
                mRate.setCoercedValue(k10MHz, status);
                // The coerced source becomes a real terminal here, since routeSource passes the
                // coerced value on as it stands.
                source.setCoercedValue(terminalName(kTerminal10MHzRefClock), status);
            }
        } else if (_isSame(requested, terminalName(kTerminalPXI_Clk10), status) ||
                   _isSame(requested, terminalName(kTerminal10MHzRefClock), status)) {
            if (!_checkRequestedRate(k10MHz, k10MHzRateDisagreesLine, status)) return;
            if (status.code >= 0) mRate.setCoercedValue(k10MHz, status);
        } else if (_isSame(requested, terminalName(kTerminal20MHzRefClock), status)) {
            if (!_checkRequestedRate(k20MHz, k20MHzRateDisagreesLine, status)) return;
            if (status.code >= 0) mRate.setCoercedValue(k20MHz, status);
        } else if (status.code >= 0 && mRate.getState() == nQEXP200::iAttribute::kStateDefault) {
            // An external reference whose rate nobody gave.
            mRate.setCoercedValue(0.0, status);
            _reportSourceAndRate(kErrRateUnknown, kRateUnknownLine, status);
        }
    }

    // After an unknown-rate error this call returns without touching the route, and the next line
    // leaves.
    mSourceRoute->routeSource(terminalName(kTerminalRefClock), kSignalUnchanged, status);
    if (status.code < 0) return;
    if (none) {
        // With no reference clock, an earlier rate route is given back instead of being replaced.
        if (iRouteSpecifierStrategy* strategy = mRateRoute->getStrategy())
            strategy->release(status);
        mRateRoute->setDirty(1);
        return;
    }
    const char16_t* rateTerminal = findRateTerminal(mRate.getCoercedValue(status), status);
    // A rate without a terminal in the record raises no error here; the source stays routed and
    // the rate route is skipped.
    if (rateTerminal == nullptr) return;
    mRateRoute->setRoute(tName(rateTerminal), terminalName(kTerminalRefClockRate), kSignalUnchanged,
                         status);
}

}  // namespace nQVELX100
