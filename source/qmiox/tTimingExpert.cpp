/*
 * Works out a task's sample clock: where it comes from, which timebase divisor it uses and what
 * rate results. initialize builds the sub-experts and routes from the model's timing record, and
 * the other operations refuse to run until it has succeeded. A caller runs verifyTimebase first,
 * because it stores in mExternalSource whether the clock is external, and verify reads that flag
 * to choose between computing an onboard rate and accepting the user's. Commit and uncommit then
 * walk the same routes in opposite orders. The free functions hold the divisor arithmetic and
 * depend on no expert state.
 */
#include "qmiox/tTimingExpert.h"

#include <cmath>
#include <new>

#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/iRouteSpecifierStrategy.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qmiox/tRefClkSubExpert.h"
#include "qmiox/tTimebaseSubExpert.h"
#include "qmiox/tValueWithTolerance.h"
#include "qmiox/terminalNames.h"
#include "qmiox/timingConflicts.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tTimingExpert, nQEXP200::iTimingExpert)

namespace {

// Errors are negative and the warning is positive. The tests for status.code >= 0 below rely on
// this: a divisor clamped to the maximum only warns, so it is still stored and a rate is still
// derived from it.
constexpr int32_t kErrTimebaseRateUnknown = -200132;
constexpr int32_t kErrDivisorBelowMinimum = -200332;
constexpr int32_t kWarnDivisorAboveMaximum = 200017;
constexpr int32_t kErrInternalTimebaseRate = -201002;
constexpr uint32_t kItemRate = 81;
constexpr uint32_t kItemSourceText = 5;

using nQEXP200::iAttribute;

// The equality test comes first because two equal infinities differ by NaN, which would fail the
// tolerance test. The tolerance is absolute, so above about 5.4e8 neighbouring doubles lie further
// apart than 1e-7 and only equal values match.
bool isWithin(double x, double reference) {
    return x == reference || std::fabs(x - reference) < kRateTolerance;
}

// Asks the state and not the value, because computed results are written into the same attributes
// with setCoercedValue. A value alone would not tell whether the user chose it.
bool isDefaultState(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getState() == iAttribute::kStateDefault;
}

}  // namespace

// ---- arithmetic ---------------------------------------------------------------------------

uint32_t narrowDivisorRange(const f64k& requested, const f64k& nominal, double lowFactor,
                            double highFactor, const uint32_t*& start, const uint32_t*& end) {
    // A null or empty range leaves both bounds as they were. The answer 0 cannot be mistaken for a
    // divisor, since 0 terminates the lists.
    if (start == nullptr || end == nullptr || start >= end) return 0;
    // Without a requested rate there is nothing to narrow by, so the whole range stays allowed.
    if (!requested.isKnown()) return *start;
    // Without a nominal rate no divisor can be judged, so the range shrinks to its first entry and
    // the caller has no choice left to make.
    if (!nominal.isKnown()) {
        end = start + 1;
        return *start;
    }
    const double r = requested.value;
    const double n = nominal.value;
    // Divisor d gives a timebase of n / d, which the sample-clock divisor then divides by a factor
    // between lowFactor and highFactor. With n = 8e7, d = 4 and factors 2 to 1000, the reachable
    // rates run from 2e4 to 1e7.
    const auto slowest = [&](uint32_t d) { return n / (static_cast<double>(d) * highFactor); };
    const auto fastest = [&](uint32_t d) { return n / (static_cast<double>(d) * lowFactor); };
    const uint32_t* last = end - 1;

    // The two early exits rely on a list in ascending order, where the last divisor gives the
    // slowest clock. If even that one cannot go down to the requested rate, it alone is kept as
    // the nearest choice.
    const double slowestOfLast = slowest(*last);
    if (slowestOfLast > r && !isWithin(slowestOfLast, r)) {
        start = last;
        return *start;
    }
    // The opposite case: the first divisor gives the fastest clock, and if that is still too slow,
    // it alone is kept.
    if (isLessThan(fastest(*start), tValueWithTolerance{r, kRateTolerance})) {
        end = start + 1;
        return *start;
    }
    const auto fits = [&](uint32_t d) {
        const double low = slowest(d);
        const double high = fastest(d);
        return (low <= r || isWithin(low, r)) && (high >= r || isWithin(high, r));
    };
    // With n = 8e7, factors 2 to 1000, divisors 1, 4 and 800 and a request of 1e5, divisor 1
    // reaches 8e4 to 4e7 and 4 reaches 2e4 to 1e7, but 800 stops at 5e4. The result is the range
    // holding 1 and 4, and the answer is 1.
    const uint32_t* newStart = start;
    for (const uint32_t* p = start; p != end; ++p)
        if (fits(*p)) {
            newStart = p;
            break;
        }
    const uint32_t* newEnd = end;
    // Walks back from the end to the last divisor that fits. It stops at newStart at the latest,
    // so p cannot run off the front of the list; when no divisor fits, both bounds keep their old
    // values. Entries between two fitting ones stay in the range without being tested.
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

void reportOnDemandSinglePoint(const char* sourceFile, uint32_t line, nQSTAT100::tStatus2& status) {
    constexpr uint32_t kItemTimingProperty = 166;
    constexpr nQATTR100::tAttributeID kSampleTimingTypeID = 4935;
    constexpr nQATTR100::tAttributeID kAcquisitionTypeID = 4864;
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    // Collects failures from building the description, so that they do not mix with the -200997
    // reported in status.
    nQSTAT100::tStatus2 local;
    description.addPropertyIDItem(kItemTimingProperty, kSampleTimingTypeID);
    addEnumValueReportItem(nQVELR100::nQGLORN_1_0::kItemAttributeValue, kSampleTimingTypeID, 10390,
                           description, local);
    description.addNewline();
    description.addPropertyIDItem(kItemTimingProperty, kAcquisitionTypeID);
    addEnumValueReportItem(nQVELR100::nQGLORN_1_0::kItemAttributeValue, kAcquisitionTypeID, 12522,
                           description, local);
    nQVELR100::setError(status, -200997, sourceFile, line, &description);
}

uint32_t computeSampleClockDivisor(double timebaseRate, double userRate, uint32_t minimum,
                                   uint32_t maximum, tDivisorRounding rounding,
                                   nQSTAT100::tStatus2& status) {
    // A timebase of 2e7 and a user rate of 3000 give 6666.67, and the caller's rounding decides
    // between 6666 and 6667. The first gives a slightly faster clock than asked for, the second a
    // slightly slower one.
    const double quotient = timebaseRate / userRate;
    // A quotient that is not a number never reaches the rounding: it has no divisor.
    const uint32_t divisor = std::isnan(quotient) ? 0 : rounding(quotient);
    if (std::isnan(quotient) || divisor < minimum) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyAndDoubleValue(tTimingExpert::kSampleClockRateID, userRate);
        // The smallest divisor gives the fastest clock, so this quotient is the highest rate the
        // user could have asked for: with 2e7 and a minimum of 2 it is 1e7.
        description.addDoubleReportItem(nQVELR100::nQGLORN_1_0::kItemRangeMaximum,
                                        timebaseRate / minimum);
        nQVELR100::setError(status, kErrDivisorBelowMinimum, tTimingExpert::kSourceFile,
                            tTimingExpert::kDivisorBelowMinimumLine, &description);
        return minimum;
    }
    // The requested rate is too slow for the divisor's range. With a timebase of 1e5, a maximum of
    // 65535 and a request of 1, the quotient 100000 is cut to 65535 and the clock really runs at
    // about 1.526. The caller derives the rate again from the returned divisor, so the user sees
    // this value.
    if (divisor > maximum) {
        nQVELR100::setWarning(status, kWarnDivisorAboveMaximum, tTimingExpert::kSourceFile,
                              tTimingExpert::kDivisorAboveMaximumLine);
        return maximum;
    }
    return divisor;
}

// ---- construction ---------------------------------------------------------------------------

tTimingExpert::tTimingExpert() = default;

// The source route, the export route and the timebase sub-expert were handed a raw pointer to the
// parameter block. Members are destroyed in reverse order of declaration, which would take the
// block first, so they are reset here by hand with the block last.
tTimingExpert::~tTimingExpert() {
    mExportRoute.reset();
    mSourceRoute.reset();
    mTimebase.reset();
    mRefClk.reset();
    mParameterBlock.reset();
}

void tTimingExpert::_createTimebaseSubExpert(nQEXP200::iTaskFacade* taskFacade,
                                             nQSTAT100::tStatus2& status) {
    const char* name =
        mTiming->timebaseSubExpert != nullptr ? *mTiming->timebaseSubExpert : nullptr;
    // The record holds a pointer to the class name, so both a null pointer and a null name end
    // here. On every early return mTimebase stays null, and the other methods test for that.
    if (name == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSourceFile, 0);
        return;
    }
    int32_t broker = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name, broker);
    nQOBJ100::tObject* instance = cls != nullptr ? cls->newInstance(broker) : nullptr;
    if (instance == nullptr) {
        // An unknown class or one that cannot be made: the broker's code tells which.
        nQVELR100::mergeCode(status, broker < 0 ? broker : nQVELR100::kErrWrongClass);
        return;
    }
    // The class is found by name at run time, so nothing but this cast proves that the object is a
    // timebase sub-expert. Until it is adopted, nobody owns the instance, and the failure path
    // must return it to the class that made it.
    tTimebaseSubExpert* timebase = nQOBJ100::checkedCast<tTimebaseSubExpert>(instance);
    if (timebase == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSourceFile, 0);
        int32_t deletion = 0;
        cls->deleteInstance(instance, deletion);
        nQVELR100::mergeCode(status, deletion);
        return;
    }
    // Adoption comes before initialize, so the object already has an owner if its initialization
    // reports an error. The class goes along because it has to delete what it created.
    mTimebase = adoptBrokered(timebase, *cls);
    mTimebase->initialize(taskFacade, mTerminalUtilities, &mDevice, mTiming, mParameterBlock.get(),
                          status);
}

void tTimingExpert::initialize(nQEXP200::iTaskFacade* taskFacade,
                               nQRTX220::iTerminalUtilities* utilities,
                               const nQOBJ100::tGUID& device,
                               const nQVELRLP100::tDeviceModelRecord* model,
                               nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kInitializedTwiceLine)) return;
    tInitializationScope scope(mInit, status);
    // A record without a timing sub-record has nothing to build from either.
    if (model == nullptr || model->timing == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kNoModelLine);
        return;
    }
    // Set before anything is built, because _createTimebaseSubExpert reads these members and takes
    // no arguments for them. The records are kept as raw pointers and must outlive the expert, as
    // must the divisor list inside the timing record.
    mModel = model;
    mTiming = model->timing;
    mTerminalUtilities = utilities;
    // Copied, and the children get the address of this member, so their pointer stays good for as
    // long as the expert lives, whatever happens to the caller's GUID.
    mDevice = device;
    try {
        // Made first because the timebase sub-expert and both routes receive its address.
        mParameterBlock = std::make_unique<tRTXRouteSpecifierStrategyParamBlock>();
        if (mDevice.isZero()) return;

        // The list ends with a 0, and the end pointer stops on it: 1, 4, 0 gives a range of two
        // divisors. A record without a list leaves both bounds null, which narrowDivisorRange
        // treats as empty.
        mAllowedDivisorsBegin = mTiming->timebaseDivisors;
        mAllowedDivisorsEnd = mAllowedDivisorsBegin;
        while (mAllowedDivisorsEnd != nullptr && *mAllowedDivisorsEnd != 0) ++mAllowedDivisorsEnd;

        if (mTiming->referenceClockFlag != 0)
            mRefClk = std::make_unique<tRefClkSubExpert>(taskFacade, utilities, &mDevice, mTiming,
                                                         status);
        _createTimebaseSubExpert(taskFacade, status);
        if (status.code >= 0) {
            mRate.setOwner(taskFacade);
            mDivisor.setOwner(taskFacade);
        }
        mSourceRoute = std::make_unique<tEdgeInvertableInputRouteExpert>(
            taskFacade, utilities, &mDevice, kSampleClockSourceID, kSampleClockActiveEdgeID,
            mParameterBlock.get(), status, 1);

        if (mTiming->exportRoute == 0) return;
        // The timebase export wins when the record has both flags set. With neither, the return
        // below leaves both mExportRoute and mExportSource null.
        nQATTR100::tAttributeID exportID = 0;
        // The record's timebase export flag: the board exports its 20 MHz timebase.
        if (mTiming->timebaseExportFlag != 0) {
            mExportSource = &terminalName(kTerminal20MHzTimebase);
            exportID = kTimebaseExportID;
        } else if (mTiming->referenceClockFlag != 0) {
            mExportSource = &terminalName(kTerminal10MHzRefClock);
            exportID = kReferenceClockExportID;
        } else {
            return;
        }
        mExportRoute = std::make_unique<tOutputRouteExpert>();
        mExportRoute->initialize(taskFacade, utilities, &mDevice, exportID, mParameterBlock.get(),
                                 status);
    } catch (const std::bad_alloc&) {
        // Turns the exception into a status code, the way the rest of the interface reports
        // failure. Parts built before it stay in their members and are freed by the destructor.
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

// ---- control operations -------------------------------------------------------------------

void tTimingExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                               nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    // Operations are added from the clock's origin to its use: reference clock, timebase,
    // sample-clock source, export. Uncommit below follows the reverse order, so a new route has to
    // be placed in both.
    if (mRefClk != nullptr) {
        if (tRouteExpert* route = mRefClk->getRateRoute())
            route->addCommitControlOperations(adder, status);
        if (tRouteExpert* route = mRefClk->getSourceRoute())
            route->addCommitControlOperations(adder, status);
    }
    if (mTimebase != nullptr) mTimebase->addCommitControlOperations(adder, status);
    if (mSourceRoute != nullptr) mSourceRoute->addCommitControlOperations(adder, status);
    if (mExportRoute != nullptr) mExportRoute->addCommitControlOperations(adder, status);
}

void tTimingExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                 nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    if (mExportRoute != nullptr) mExportRoute->addUncommitControlOperations(adder, status);
    if (mSourceRoute != nullptr) mSourceRoute->addUncommitControlOperations(adder, status);
    if (mTimebase != nullptr) mTimebase->addUncommitControlOperations(adder, status);
    // The reference clock is undone last, and only while no earlier step has left an error. Its
    // own two routes are also taken in the reverse of their commit order.
    if (mRefClk != nullptr && status.code >= 0) {
        if (tRouteExpert* route = mRefClk->getSourceRoute())
            route->addUncommitControlOperations(adder, status);
        if (tRouteExpert* route = mRefClk->getRateRoute())
            route->addUncommitControlOperations(adder, status);
    }
}

// ---- verification -------------------------------------------------------------------------

void tTimingExpert::verifyTimebase(uint32_t timebaseDivisor, const tName& destination,
                                   nQSTAT100::tStatus2& status, f64k* rate, uint32_t releaseOnly) {
    if (!_isReady(status)) return;
    // Stored for the verify call that follows. An expert without a source route counts as onboard.
    mExternalSource = (mSourceRoute != nullptr && !mSourceRoute->isDefaultSource(status)) ? 1 : 0;
    if (mTimebase == nullptr) {
        if (rate != nullptr) *rate = f64k();
        return;
    }
    mTimebase->verify(timebaseDivisor, destination, status, mExternalSource, releaseOnly);
    // Read after the sub-expert has verified, so the caller gets the rate that belongs to the
    // divisor passed in.
    if (rate != nullptr) *rate = mTimebase->getRate(status);
}

bool tTimingExpert::_computeOnboardRate(uint32_t minimumDivisor, uint32_t maximumDivisor,
                                        tDivisorRounding rounding, nQSTAT100::tStatus2& status) {
    const f64k timebaseRate = mTimebase != nullptr ? mTimebase->getRate(status) : f64k();
    // The divisor is computed only while the user has left it alone. A user's divisor skips this
    // whole block, including the error for an unknown timebase rate.
    if (isDefaultState(mDivisor)) {
        if (!timebaseRate.isKnown()) {
            iAttribute* found =
                mTimebase != nullptr
                    ? mTimebase->getAttributePtr(tTimebaseSubExpert::kTimebaseRateID, status)
                    : nullptr;
            auto* timebaseRateAttribute =
                nQOBJ100::checkedCast<nQEXP200::tAttribute<double>>(found);
            // The conflict report needs the timebase rate as a typed attribute. If it cannot be
            // had, the class error is reported in place of the conflict.
            if (timebaseRateAttribute == nullptr) {
                nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSourceFile, 0);
                return false;
            }
            nTimingConflicts::tDescription description;
            nTimingConflicts::add(description, *timebaseRateAttribute);
            nTimingConflicts::add(description, mRate);
            // No divisor exists yet, so a dash stands where its value would be.
            nTimingConflicts::addText(description, kSampleClockDivisorID, u"-");
            nTimingConflicts::report(status, kErrTimebaseRateUnknown, kSourceFile,
                                     kTimebaseRateUnknownLine, description);
            return false;
        }
        const uint32_t divisor =
            computeSampleClockDivisor(timebaseRate.value, mRate.getUserDesiredValue(),
                                      minimumDivisor, maximumDivisor, rounding, status);
        if (status.code >= 0) mDivisor.setCoercedValue(divisor, status);
    }
    // An unknown timebase or an earlier error gives a base of 0. With a divisor the user set and
    // no known timebase rate, the stored sample-clock rate therefore becomes 0. In the normal case
    // 2e7 with divisor 6667 stores about 2999.85 for a requested 3000.
    const double rateBase = (timebaseRate.isKnown() && status.code >= 0) ? timebaseRate.value : 0.0;
    // A divisor the user set is used as it is; the rate follows from it.
    const double sampleClockRate = rateBase / mDivisor.getCoercedValue(status);
    if (status.code >= 0) mRate.setCoercedValue(sampleClockRate, status);
    // True means the computation ran to its end, not that it went well: a divisor below the
    // minimum leaves its error in status and still arrives here.
    return true;
}

// Catches a user who names one of the device's own timebases as an external source but states a
// rate that this timebase does not have.
void tTimingExpert::_checkInternalTimebaseRates(nQSTAT100::tStatus2& status) {
    static constexpr struct {
        tTerminalName name;
        double rate;
    } kInternalTimebases[] = {
        {kTerminal100kHzTimebase, 1e5},
        {kTerminal10MHzRefClock, 1e7},
        {kTerminal20MHzTimebase, 2e7},
        {kTerminal80MHzTimebase, 8e7},
    };
    const tName& text = mSourceRoute->getSourceAttribute().getUserDesiredValue();
    const double coerced = mRate.getCoercedValue(status);
    for (const auto& timebase : kInternalTimebases) {
        const tName& name = terminalName(timebase.name);
        // Searches inside the text because a user may put a device in front, as in
        // /Dev1/20MHzTimebase. An empty terminal name would be found in any text, so it is
        // skipped.
        if (name.empty() || text.find(name.c_str(), 0, name.size()) == tName::npos) continue;
        // Agreement within the tolerance is fine. A source of 20MHzTimebase with a rate of 2e7
        // passes, while the same source with 1e6 gives -201002.
        if (!tValueWithTolerance{timebase.rate, kRateTolerance}.isNotEqualTo(coerced)) continue;
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addDoubleReportItem(kItemRate, coerced);
        nQSTAT100::tStatus2 scratch;
        addWStringReportItem(kItemSourceText, text.str(), description, scratch);
        nQVELR100::setError(status, kErrInternalTimebaseRate, kSourceFile,
                            kInternalTimebaseRateLine, &description);
        return;
    }
}

void tTimingExpert::verify(uint32_t minimumDivisor, uint32_t maximumDivisor,
                           const tName& destination, nQSTAT100::tStatus2& status,
                           nQEXP200::tAttribute<tName>** sourceAttribute, f64k* rate,
                           tDivisorRounding rounding, uint32_t releaseOnly) {
    if (!_isReady(status)) return;
    if (mSourceRoute == nullptr) {
        // Built without a device: nothing to route and no rate to tell.
        if (sourceAttribute != nullptr) *sourceAttribute = nullptr;
        return;
    }
    // Gives up the reserved route without computing anything. The output arguments are not written
    // on this path.
    if (releaseOnly != 0) {
        if (iRouteSpecifierStrategy* strategy = mSourceRoute->getStrategy())
            strategy->release(status);
        mSourceRoute->setDirty(1);
        return;
    }
    mSourceRoute->routeSourceWithPolarity(destination, status);
    mRateKnown = 1;
    // An external clock has no rate the expert could compute, so only a rate set by the user makes
    // it known. The flag comes from verifyTimebase, which has to run first for the same
    // configuration.
    if (mExternalSource != 0) {
        if (status.code >= 0 && isDefaultState(mRate)) mRateKnown = 0;
    } else if (!_computeOnboardRate(minimumDivisor, maximumDivisor, rounding, status)) {
        // The error is already in status, and neither output argument is written.
        return;
    }

    if (rate != nullptr) {
        if (mRateKnown == 0) {
            // An unknown rate is handed out as 0. getRateKnown tells this apart from a computed
            // rate.
            mRate.setCoercedValue(0.0, status);
            *rate = 0.0;
        } else {
            if (mExternalSource != 0) _checkInternalTimebaseRates(status);
            if (status.code >= 0) *rate = mRate.getCoercedValue(status);
        }
    }
    // Written even when status holds an error by now, so the caller can still name the source
    // attribute in its own report.
    if (sourceAttribute != nullptr)
        *sourceAttribute = mExternalSource != 0 ? &mSourceRoute->getSourceAttribute() : nullptr;
}

uint32_t tTimingExpert::findDivisorRange(const f64k& requested, double lowFactor, double highFactor,
                                         nQSTAT100::tStatus2& status, const uint32_t** start,
                                         const uint32_t** end) {
    if (!_isReady(status)) return 0;
    const f64k nominal = mTimebase != nullptr ? mTimebase->getNominalRate(status) : f64k();
    // Each bound falls back to the expert's own on its own, so a caller may pass one and leave the
    // other null. The chosen bounds are written back below, and a second call with the same
    // pointers narrows the earlier result further.
    const uint32_t* rangeStart =
        (start != nullptr && *start != nullptr) ? *start : mAllowedDivisorsBegin;
    const uint32_t* rangeEnd = (end != nullptr && *end != nullptr) ? *end : mAllowedDivisorsEnd;
    const uint32_t first =
        narrowDivisorRange(requested, nominal, lowFactor, highFactor, rangeStart, rangeEnd);
    if (start != nullptr) *start = rangeStart;
    if (end != nullptr) *end = rangeEnd;
    return first;
}

// ---- the framework's timing interface -----------------------------------------------------

nQOBJ100::tObject* tTimingExpert::reservedTimingQuery0(nQSTAT100::tStatus2&) { return nullptr; }

// No timing attribute here belongs to a single channel, so the answer is null, with status
// untouched.
nQEXP200::iAttribute* tTimingExpert::queryTimingAttributePtr(nQATTR100::tAttributeID, const tName&,
                                                             nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tTimingExpert::queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                             nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return nullptr;
    // The first owner that knows the ID answers: the reference clock, the timebase, the two
    // routes, then the expert's own rate and divisor. Parts that were not built are passed over.
    // The result points into this expert and must not outlive it.
    if (mRefClk != nullptr) {
        if (tInputRouteExpert* route = mRefClk->getSourceRoute())
            if (iAttribute* found = route->getAttributePtr(id, status)) return found;
        if (id == tRefClkSubExpert::kRateID) return &mRefClk->getRateAttribute();
    }
    if (mTimebase != nullptr)
        if (iAttribute* found = mTimebase->getAttributePtr(id, status)) return found;
    if (mSourceRoute != nullptr)
        if (iAttribute* found = mSourceRoute->getAttributePtr(id, status)) return found;
    if (mExportRoute != nullptr)
        if (iAttribute* found = mExportRoute->getAttributePtr(id, status)) return found;
    if (id == kSampleClockRateID) return &mRate;
    if (id == kSampleClockDivisorID) return &mDivisor;
    return nullptr;
}

nQOBJ100::tObject* tTimingExpert::reservedTimingQuery3(nQSTAT100::tStatus2&) { return nullptr; }

void tTimingExpert::reservedTimingOperation4(nQSTAT100::tStatus2&) {}

void tTimingExpert::exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                           nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    // Writes what the user asked for in the rate and divisor, not what verify computed, so a
    // computed divisor is not saved as if the user had set it.
    if (mRefClk != nullptr) {
        mRefClk->getRateAttribute().exportUserDesiredValue(writer, status);
        if (tInputRouteExpert* route = mRefClk->getSourceRoute())
            route->exportAttributes(writer, status);
    }
    if (mTimebase != nullptr) mTimebase->exportAttributes(writer, status);
    mRate.exportUserDesiredValue(writer, status);
    mDivisor.exportUserDesiredValue(writer, status);
    if (mSourceRoute != nullptr) mSourceRoute->exportAttributes(writer, status);
    if (mExportRoute != nullptr) mExportRoute->exportAttributes(writer, status);
}

}  // namespace nQVELX100
