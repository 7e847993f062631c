/*
 * Works out the timing of an analog output task and turns it into settings and control operations
 * for the timing primitive. initialize runs once, builds the route, trigger and analog trigger
 * parts and applies the model's attribute initializer. computeTiming then settles rate, timebase,
 * divisor, triggers and sample counts in that order and writes the results into the record inside
 * mSettings, which commitTimingSettings later commits. It also sets mHardwareTimed, which the
 * commit and the control list methods read, so it has to run before them. Errors travel in the
 * status argument: a negative code makes the later steps stop, while warnings let them go on.
 */
#include "qmiox/aoRefactor/tAORefactorTimingExpert.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "qmior/getCfgdbU32Property.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/controlOperationAdders.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qmiox/roundHalfUpToU32.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "qmiox/tRTXRouteSpecifierStrategy.h"
#include "qmiox/tRefClkSubExpert.h"
#include "qmiox/tTimebaseSubExpert.h"
#include "qmiox/tTimingExpertAttributeProvider.h"
#include "qmiox/tValueWithTolerance.h"
#include "qmiox/terminalNames.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELX100 {

// Its own class, tObject and the framework's timing interface.
QVELRU_DEFINE_CLASS_FRAME(tAORefactorTimingExpert, tTimingExpert)

namespace {

// Report item keys used by _reportChannelRateLimit for the channel count and the rate limit that
// follows from it.
constexpr uint32_t kItemChannelCount = 45;
constexpr uint32_t kItemChannelRateLimit = 136;

// The start and stop codes mirror each other in the lists: 4100 opens the start list and 2 closes
// it, 3 opens the stop list and 4101 closes it. Commit and uncommit, 1 and 4, go into separate
// lists.
constexpr uint32_t kStartOperation = 2;
constexpr uint32_t kStopOperation = 3;
constexpr uint32_t kCommitOperation = 1;
constexpr uint32_t kUncommitOperation = 4;
constexpr uint32_t kStartFirstOperation = 4100;
constexpr uint32_t kStopLastOperation = 4101;

bool isDefaultState(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getState() == nQEXP200::iAttribute::kStateDefault;
}

// An exact match with the requested state. A value in another state, the default included, answers
// false.
bool isRequested(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getState() == nQEXP200::iAttribute::kStateRequested;
}

// The wait code of the wait-for-next-sample-clock settings for a wait mode.
uint32_t waitCodeOf(int32_t waitMode) {
    // A mode outside these three gives 0 and raises no error, so a new wait mode needs its own
    // case here.
    switch (waitMode) {
        case 12524:
            return 1;
        case 12525:
            return 2;
        case 12547:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

tAORefactorTimingExpert::tAORefactorTimingExpert() = default;

// mRate is inherited and is destroyed after this class's own members, so it has to let go of the
// strategy before mStrategy is destroyed.
tAORefactorTimingExpert::~tAORefactorTimingExpert() { _dropUpdateRateStrategy(); }

// The update rate must not keep a strategy that is about to go.
void tAORefactorTimingExpert::_dropUpdateRateStrategy() {
    // Having no strategy is a normal state, which makes repeated calls harmless.
    if (mStrategy == nullptr) return;
    // The pointer is cleared before the object is destroyed, and only if it is this object's own
    // strategy. One that somebody else set on mRate stays in place.
    if (mRate.getCommittalStrategy() == mStrategy.get()) mRate.setCommittalStrategy(nullptr);
    mStrategy.reset();
}

// The one list of this class's own attributes, used by _build to set the owner and by
// queryTimingAttributePtr to search by ID. An attribute missing here would have no owner and could
// not be found. exportTimingAttributes keeps a separate list, so a new attribute may need adding
// there too.
template <class tVisitor>
void tAORefactorTimingExpert::_forEachAttribute(tVisitor&& visit) {
    visit(m4880);
    visit(m4864);
    visit(m4935);
    visit(m8904);
    visit(m8608);
    visit(m8981);
    visit(m8941);
    visit(m8942);
    visit(m8943);
    visit(m12540);
}

// Guards the public methods. Until initialize has run, mAO and the parts are null, so callers
// return on false before they touch them.
bool tAORefactorTimingExpert::_ready(nQSTAT100::tStatus2& status) const {
    return mOwnInit.check(status, kSourceFile, kNotInitializedLine);
}

// ---- initialize -----------------------------------------------------------------------------

void tAORefactorTimingExpert::initialize(nQEXP200::iTaskFacade* taskFacade,
                                         nCFGDB::IcfgdbObjectEZPtr device,
                                         nQRTX220::iTerminalUtilities* utilities,
                                         const nQOBJ100::tGUID& deviceGUID,
                                         const nQVELRLP100::tDeviceModelRecord* model,
                                         nQSTAT100::tStatus2& status) {
    // The handed reference goes with `device` on every path.
    if (!mOwnInit.begin(status, kSourceFile, kSecondInitializeLine)) return;
    // Lives until the method returns, so the object does not yet count as initialized while _build
    // runs. mRunningColumn exists to let the attribute query through during that time.
    tInitializationScope scope(mOwnInit, status);
    if (status.code < 0) return;
    // Kept because the analog trigger part is built from it and fillSampleCounts reads a device
    // property from it at each compile.
    mConfiguration = device;
    mFacade = taskFacade;
    // The base goes first because _build relies on what it supplies: the device GUID, the
    // parameter block, the terminal utilities and the model record.
    tTimingExpert::initialize(taskFacade, utilities, deviceGUID, model, status);
    if (status.code < 0) return;
    if (model->analogOutput == nullptr || taskFacade == nullptr) {
        // No model without analog output is given an AO task; one that is is refused rather
        // than read past its record.
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 0);
        return;
    }
    // Points into the model's record and owns nothing, so that record has to outlive this object.
    mAO = model->analogOutput;
    try {
        _build(taskFacade, status);
    } catch (const std::bad_alloc&) {
        // Turns an exception from building the parts into a status code. Parts finished before the
        // failure stay in their members and go with the object.
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    // Cleared here as well as in _build, because an allocation failure inside the model's
    // initializer skips the reset there. Left true, it would let queryTimingAttributePtr pass its
    // readiness check.
    mRunningColumn = false;
}

void tAORefactorTimingExpert::_build(nQEXP200::iTaskFacade* taskFacade,
                                     nQSTAT100::tStatus2& status) {
    auto* facade = static_cast<nQOBJ100::tObject*>(taskFacade);
    const nQOBJ100::tGUID& guid = getDevice();
    iRouteSpecifierStrategyParamBlock* block = getParameterBlock();
    // The route that exports the update clock.
    mOutputRoute = std::make_unique<tOutputRouteExpert>();
    mOutputRoute->initialize(facade, mTerminalUtilities, &guid, kSampleClockOutputTerminalsID,
                             block, status);
    if (status.code < 0) return;
    // The attributes belong to the task.
    _forEachAttribute([&](nQEXP200::tAttributeBase& attribute) { attribute.setOwner(taskFacade); });
    // The maximum rate stays at 0 until checkUpdateRate works out the limit for the compiled task.
    m8904.setDefault(0.0, status);
    if (status.code < 0) return;
    // The analog trigger and the start and pause triggers, told whether the board has one.
    auto* runtime = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(facade);
    // The same facade has to serve as the primitive settings manager too. Without that interface
    // neither the analog trigger part nor mSettings could be set up, so the build ends here.
    if (runtime == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    mAnalogTrigger = std::make_unique<tAnalogTriggerSubExpert>(
        runtime, mConfiguration, mTerminalUtilities, guid, block, getDeviceModelRecord(), status);
    if (status.code < 0) return;
    const auto* ai = getDeviceModelRecord()->analogInput;
    // The analog trigger is described in the model's analog input record, even for an output task.
    // A model without analog input therefore counts as having none.
    const uint32_t hasAnalogTrigger = ai != nullptr && ai->analogTrigger != nullptr ? 1 : 0;
    mStartTrigger = std::make_unique<tStartTriggerExpert>(facade, mTerminalUtilities, guid, block,
                                                          hasAnalogTrigger, status);
    if (status.code < 0) return;
    mPauseTrigger = std::make_unique<tPauseTriggerExpert>(facade, mTerminalUtilities, guid, block,
                                                          hasAnalogTrigger, status);
    if (status.code < 0) return;
    const tAttributeInitializerFunction* row =
        findModelAttributeInitializers(*getDeviceModelRecord());
    // A model without a row, or with no entry for AO timing, keeps the attributes as they were
    // constructed. The call has to wait until the output route and both triggers exist, since the
    // attribute query searches them without a null test.
    if (row != nullptr && row[kAOTiming] != nullptr) {
        // The column reaches the parts through the framework's query, before initialize ends.
        mRunningColumn = true;
        tTimingExpertAttributeProvider provider(*this);
        row[kAOTiming](provider, status);
        mRunningColumn = false;
    }
    if (status.code < 0) return;
    // From here on the parts and attributes are complete. Setting up the settings below can still
    // fail, which shows in status.
    mInitialized = 1;
    const nQRTL100::tEnvironmentID kernel(2, 0, status);
    const nQRTL100::tGeneralIdentifier identifier(guid, "AOTiming", 0, status);
    if (status.code < 0) return;
    mSettings.initialize(*runtime, kernel, identifier, kSupervisor, status);
}

// ---- computeTiming --------------------------------------------------------------------------

void tAORefactorTimingExpert::verifyOnDemandTiming(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // Finite and continuous tasks pass; single point alone is refused.
    if (m4864.getCoercedValue(status) != kHardwareTimedSinglePoint) return;
    reportOnDemandSinglePoint(kSourceFile, kOnDemandSinglePointLine, status);
}

// The order of steps matters. The rate is raised to its lower bound before a timebase is chosen
// for it, and mHardwareTimed is set before the helpers that read it: selectUpdateClockTimebase,
// checkUpdateRate, computeTriggerFields and fillSampleCounts.
void tAORefactorTimingExpert::computeTiming(uint32_t channelCount, uint32_t totalBuffer,
                                            uint32_t& hardwareTimed, uint32_t& value8608,
                                            uint32_t, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    const auto& divisor = mAO->updateDivisor;
    // The slowest rate the divisors reach, as a whole number.
    const double timebaseRate = getTimingRecord()->timebaseRate;
    // The end pointer is one past the last divisor, so index -1 reads the last entry. An empty
    // list gives 0, which turns the lower bound off instead of dividing by zero.
    const uint32_t lastDivisor =
        getAllowedDivisorsEnd() != getAllowedDivisorsBegin() ? getAllowedDivisorsEnd()[-1] : 0;
    // With a 20 MHz timebase, a last divisor of 200 and a maximum of 65536, the quotient is about
    // 1.53 and the bound 1, so a rate of 0.5 is raised to 1. The product is formed in double,
    // since two 32-bit factors could overflow.
    const uint32_t lower = lastDivisor != 0 && divisor.maximum != 0
                               ? clampToU32(std::floor(timebaseRate / (static_cast<double>(
                                                                          lastDivisor) *
                                                                      divisor.maximum)))
                               : 0;
    if (mRate.getCoercedValue(status) < lower) {
        // The warning depends on the model having a repeat limit, but the rate is raised in both
        // cases.
        if (mAO->repeatLimits.maximum != 0)
            nQVELR100::setWarning(status, kWarnRateBelowLower, kSourceFile, kRateBelowLowerLine);
        mRate.setCoercedValue(lower, status);
    }
    // Sample-clock timing is hardware timed; on demand only where 8608 is set.
    const int32_t timingType = m4935.getCoercedValue(status);
    if (timingType == kSampleClockTiming) {
        mHardwareTimed = 1;
    } else if (timingType == kOnDemandTiming) {
        // A refusal does not return at once. The two outputs below are still filled in, and status
        // is tested after the timebase has been selected.
        verifyOnDemandTiming(status);
        mHardwareTimed = m8608.getCoercedValue(status) != 0 ? 1 : 0;
    }
    hardwareTimed = mHardwareTimed;
    value8608 = m8608.getCoercedValue(status);
    if (tRefClkSubExpert* refClk = getRefClkSubExpert()) refClk->verify(status);
    if (tTimebaseSubExpert* timebase = getTimebaseSubExpert())
        timebase->routeMasterTimebase(status);
    // This is the base class's export route, separate from mOutputRoute, which exports the update
    // clock further down. The export source is dereferenced only where this route exists.
    if (tOutputRouteExpert* exportRoute = getExportRoute())
        exportRoute->exportSignal(*getExportSource(), kSignalUnchanged, status, nullptr);
    selectUpdateClockTimebase(status);
    if (status.code < 0) return;
    // 8608 is for on-demand timing only.
    if (value8608 != 0 && timingType != kOnDemandTiming) {
        nQVELR100::setError(status, kErrSignalWithoutOnDemand, kSourceFile,
                            kSignalWithoutOnDemandLine);
        return;
    }
    // The update clock: from its timebase where 8608 is set, else through the divisors.
    const tName& updateClock = terminalName(kTerminalAOSampleClock);
    // The divisor path hands this to verify to fill in. On the direct route it stays null, and
    // computeTriggerFields passes it to the start trigger as it is.
    nQEXP200::tAttribute<tName>* sourceAttribute = nullptr;
    if (timingType == kOnDemandTiming && value8608 != 0) {
        getSourceRoute()->setRoute(terminalName(kTerminalAOSampleClockTimebase), updateClock,
                                   kSignalUnchanged, status);
    } else {
        verify(divisor.minimum, divisor.maximum, updateClock, status, &sourceAttribute, nullptr,
               roundHalfUpToU32, mHardwareTimed == 0 ? 1 : 0);
    }
    checkUpdateRate(channelCount, status);
    if (status.code < 0) return;
    computeTriggerFields(sourceAttribute, status);
    if (status.code < 0) return;
    mOutputRoute->exportSignal(updateClock, kSignalUnchanged, status, nullptr);
    // The start and pause checks in computeTriggerFields are handed the analog trigger, so its
    // settings are brought up to date after them.
    mAnalogTrigger->updateSettings(status);
    if (status.code < 0) return;
    // An untimed task has its settings removed, so nothing stays behind when an earlier compile of
    // the same task was hardware timed. commitTimingSettings skips the commit under the same
    // condition.
    if (mHardwareTimed != 0)
        fillSampleCounts(totalBuffer, status);
    else
        mSettings.remove(status);
}

void tAORefactorTimingExpert::selectUpdateClockTimebase(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    const auto& divisor = mAO->updateDivisor;
    // The rate the divisors are chosen for: the user's, unless the divisor was set.
    f64k rate;
    // When the divisor was set, rate stays an unknown f64k, and the range search below has no user
    // rate to aim for.
    if (isDefaultState(mDivisor)) rate = mRate.getCoercedValue(status);
    f64k delayRate;
    // The start trigger's delay is expressed as a rate too, so that it can go through the same
    // divisor search as the update rate.
    mStartTrigger->getTimingValueAsRate(delayRate, rate, status);
    const uint32_t* first = nullptr;
    const uint32_t* end = nullptr;
    // The same first and end pointers go through both searches, the update rate first and the
    // start delay second. The delay may use divisors from divisor.fastest upward, the update rate
    // only from divisor.minimum. The answer for the delay is the one handed to verifyTimebase.
    findDivisorRange(rate, divisor.minimum, divisor.maximum, status, &first, &end);
    const uint32_t timebaseDivisor =
        findDivisorRange(delayRate, divisor.fastest, divisor.maximum, status, &first, &end);
    // Hardware timed with 8608 at 0. The same pair of conditions decides in checkUpdateRate about
    // the strategy and in _addTimingOperation about start and stop operations.
    const uint32_t timedUpdates = mHardwareTimed != 0 && m8608.getCoercedValue(status) == 0;
    verifyTimebase(timebaseDivisor, terminalName(kTerminalAOSampleClockTimebase), status, nullptr,
                   timedUpdates ? 0 : 1);
}

// Tests the rate against two limits. Passing the board's fastest rate is a warning and the compile
// goes on; passing what the channel count allows is an error. A rate within the channel limit then
// decides whether the update-rate strategy is installed or dropped.
void tAORefactorTimingExpert::checkUpdateRate(uint32_t channelCount, nQSTAT100::tStatus2& status) {
    if (!_ready(status) || status.code < 0) return;
    const auto& divisor = mAO->updateDivisor;
    // Above the fastest update rate is a warning.
    const double fastest = getTimingRecord()->timebaseRate / divisor.fastest;
    m8904.setCoercedValue(fastest, status);
    const double rate = mRate.getCoercedValue(status);
    // The tolerance keeps a rate that differs from the limit by rounding alone from counting as
    // above it.
    if (isLessThan(fastest, tValueWithTolerance{rate, kRateTolerance}))
        nQVELR100::setWarning(status, kWarnRateAboveMaximum, kSourceFile, kRateAboveMaximumLine);
    // Every conversion costs the update clock three timebase ticks per channel and two more.
    tTimebaseSubExpert* timebase = getTimebaseSubExpert();
    // Without a timebase part, or when its nominal rate is unknown, the model's timing record
    // supplies the rate instead.
    const f64k nominal = timebase != nullptr ? timebase->getNominalRate(status) : f64k();
    const double timebaseRate = nominal.isKnown() ? nominal.value : getTimingRecord()->rate;
    // At 20 MHz one channel costs 5 ticks and allows 4 MHz, while four channels cost 14 ticks and
    // allow about 1.43 MHz. The added 2 keeps the divisor above zero even for no channels.
    const double channelLimit = timebaseRate / (3.0 * channelCount + 2.0);
    // The reported maximum is the stricter of the two limits: with 5 MHz for the board and 4 MHz
    // for one channel it becomes 4 MHz.
    m8904.setCoercedValue(std::min(channelLimit, fastest), status);
    if (status.code < 0) return;
    if (isLessThan(channelLimit, tValueWithTolerance{rate, kRateTolerance})) {
        _reportChannelRateLimit(channelCount, channelLimit, timebaseRate, status);
        return;
    }
    // A task whose update clock is not the onboard one keeps no strategy from an earlier
    // compile, which would send a divisor to a timing part that does not use it (or that the
    // runtime no longer has); a rate written then takes the framework's own way.
    if (getExternalSource() == 0 && mHardwareTimed != 0 && m8608.getCoercedValue(status) == 0)
        _installUpdateRateStrategy(status);
    else
        _dropUpdateRateStrategy();
}

void tAORefactorTimingExpert::_reportChannelRateLimit(uint32_t channelCount, double channelLimit,
                                                      double timebaseRate,
                                                      nQSTAT100::tStatus2& status) {
    using nQVELR100::nQGLORN_1_0::kItemAttributeID;
    using nQVELR100::nQGLORN_1_0::kItemAttributeValue;
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    uint32_t line = kRateTooHighLine;
    // The error names the property the user actually set: the divisor if it was requested,
    // otherwise the rate, given as the user wrote it and not as coerced.
    if (!isRequested(mDivisor)) {
        description.addPropertyAndDoubleValue(kSampleClockRateID, mRate.getUserDesiredValue());
    } else {
        line = kDivisorTooSmallLine;
        description.addPropertyIDItem(kItemAttributeID, kSampleClockDivisorID);
        description.addU32Item(kItemAttributeValue, mDivisor.getCoercedValue(status));
        const f64k actual = getTimebaseSubExpert()->getRate(status);
        // With an unknown timebase rate the report leaves out the suggested minimum rather than
        // giving a wrong one.
        if (actual.isKnown()) {
            // The smallest divisor the channels allow, from the timebase actually used.
            const double smallest =
                std::ceil((3.0 * channelCount + 2.0) * actual.value / timebaseRate - 1e-12);
            description.addU32Item(nQVELR100::nQGLORN_1_0::kItemRangeMinimum,
                                   clampToU32(smallest));
        }
    }
    description.addDoubleReportItem(kItemChannelRateLimit, channelLimit);
    description.addU32Item(kItemChannelCount, channelCount);
    nQVELR100::setError(status, kErrRateTooHighForChannels, kSourceFile, line, &description);
}

void tAORefactorTimingExpert::_installUpdateRateStrategy(nQSTAT100::tStatus2& status) {
    // Dropped before the new one is built, because assigning to mStrategy would destroy the old
    // object while mRate still pointed at it. If building fails, the rate is left with no
    // strategy.
    _dropUpdateRateStrategy();
    tTimebaseSubExpert* timebase = getTimebaseSubExpert();
    // The strategy is given the timebase rate as an attribute, looked up by ID, or null where
    // there is no timebase part.
    auto* timebaseRate = timebase != nullptr
                             ? nQOBJ100::checkedCast<nQEXP200::tAttribute<double>>(
                                   static_cast<nQOBJ100::tObject*>(timebase->getAttributePtr(
                                       tTimebaseSubExpert::kTimebaseRateID, status)))
                             : nullptr;
    const auto& divisor = mAO->updateDivisor;
    try {
        mStrategy = std::make_unique<tUpdateRateCommittalStrategy>(
            mSettings.primitiveID, kUpdateRateControl, *mFacade, timebaseRate,
            mRate.getCoercedValue(status), divisor.minimum, divisor.maximum, &mDivisor, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    // mRate receives a plain pointer while mStrategy keeps ownership, which is why
    // _dropUpdateRateStrategy has to clear it first.
    mRate.setCommittalStrategy(mStrategy.get());
}

void tAORefactorTimingExpert::computeTriggerFields(nQEXP200::tAttribute<tName>* sourceAttribute,
                                                   nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    auto* record = _record(status);
    if (record == nullptr) return;
    record->timingCommitted = 1;
    auto& startType = mStartTrigger->getTriggerTypeAttribute();
    const int32_t start = startType.getCoercedValue(status);
    // With no start trigger the record has to say so explicitly: the two A and B fields become 1,
    // and C and D are cleared.
    if (start == kTriggerTypeNone) {
        record->noStartTriggerA = 1;
        record->noStartTriggerB = 1;
        record->startTriggerC = 0;
        record->startTriggerD = 0;
    }
    // An untimed task takes neither a start nor a pause trigger.
    if (mHardwareTimed == 0) {
        auto& pauseType = mPauseTrigger->getTriggerTypeAttribute();
        const bool startGiven = start != kTriggerTypeNone;
        // If both triggers are set, the start trigger is the one reported, and the source line in
        // the error is chosen to match.
        auto& trigger = startGiven ? startType : pauseType;
        const int32_t type = trigger.getCoercedValue(status);
        // An untimed task without triggers is done here. The checks below need an update rate and
        // a timebase, which apply to timed tasks.
        if (type == kTriggerTypeNone) return;
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyAndEnumValue(trigger.getID(), type);
        description.addPropertyAndEnumValue(kSampleTimingTypeID, m4935.getCoercedValue(status));
        nQVELR100::setError(status, kErrTriggerUntimed, kSourceFile,
                            startGiven ? kStartTriggerUntimedLine : kPauseTriggerUntimedLine,
                            &description);
        return;
    }
    f64k updateRate;
    updateRate = mRate.getCoercedValue(status);
    const f64k timebaseRate = getTimebaseSubExpert()->getRate(status);
    // Starts at the smallest delay the board takes. verify can replace it, and the result goes
    // into the record.
    uint32_t delay = mAO->startDelay.minimum;
    const tName& startTerminal = terminalName(kTerminalAOStartTrigger);
    mStartTrigger->verify(m4935, *mAnalogTrigger, updateRate, timebaseRate, sourceAttribute,
                          mAO->startDelay.minimum, mAO->startDelay.maximum, delay,
                          terminalName(kTerminalSoftware), startTerminal, startTerminal, status,
                          nullptr);
    record->startTriggerVerification = delay;
    const tName& pauseTerminal = terminalName(kTerminalAOPauseTrigger);
    mPauseTrigger->verify(m4935, *mAnalogTrigger, terminalName(kTerminalHigh), pauseTerminal,
                          pauseTerminal, status, nullptr);
}

// Describes the sample count as segments for the counters. In the finite case the total is (chunks
// - 1) * chunk + first, where first is the length of the last segment.
void tAORefactorTimingExpert::fillSampleCounts(uint32_t totalBuffer, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    auto* record = _record(status);
    if (record == nullptr) return;
    const uint64_t samples = m4880.getCoercedValue(status);
    const uint64_t chunkMaximum = mAO->sampleCountLimits.maximum;
    const uint64_t repeatMaximum = mAO->repeatLimits.maximum;
    const int32_t acquisition = m4864.getCoercedValue(status);
    uint32_t first = 0;
    uint32_t chunk = 0;
    uint32_t chunks = 0;
    // A task without a finite count runs the counters at their largest.
    if (acquisition == kContinuous || m8608.getCoercedValue(status) != 0 ||
        acquisition == kHardwareTimedSinglePoint || (mHardwareTimed != 0 && totalBuffer == 0)) {
        // Last and full segments get the same length, one below the counter's maximum, so a
        // maximum of 1000 gives 999. A finite task with an empty buffer takes this path as well.
        first = chunk = static_cast<uint32_t>(chunkMaximum - 1);
        chunks = static_cast<uint32_t>(repeatMaximum - 1);
    } else {
        // A finite count within the limits, split into segments the counter can take.
        const uint64_t asked = m4880.getUserDesiredValue();
        const uint64_t minimum = mAO->sampleCountLimits.minimum;
        // With segments of up to 1000 samples and 10 repeats the limit is 9999. The product is
        // formed in 64 bits.
        const uint64_t maximum = chunkMaximum * repeatMaximum - 1;
        if (asked < minimum || asked > maximum) {
            // Building the description gets its own status, so trouble there does not mix with the
            // error being reported.
            nQSTAT100::tStatus2 local;
            const nQVELR100::nQGLORN_1_0::tContinuousRangeErrorDescription<uint64_t> description(
                asked, kSamplesPerChannelID, minimum, maximum, local);
            nQVELR100::setError(status, kErrSamplesOutOfRange, kSourceFile,
                                kSamplesOutOfRangeLine, &description);
            return;
        }
        // With a maximum of 1000, 2500 samples give two full segments and a remainder of 500:
        // first is 500, chunk 1000 and chunks 3. For 2000 there is no remainder, so the last
        // segment is a full 1000 and chunks stays 2.
        if (chunkMaximum != 0 && chunkMaximum < samples) {
            chunks = static_cast<uint32_t>(samples / chunkMaximum);
            const uint64_t remainder = samples % chunkMaximum;
            if (remainder == 0) {
                first = static_cast<uint32_t>(chunkMaximum);
            } else {
                first = static_cast<uint32_t>(remainder);
                ++chunks;
            }
            chunk = static_cast<uint32_t>(chunkMaximum);
        } else {
            // A count that fits one segment has no full segment before the last. Exactly 1000
            // samples with a maximum of 1000 also end up here.
            chunk = 0;
            first = static_cast<uint32_t>(samples);
            chunks = 1;
        }
    }
    // The divisor is recorded for the onboard update clock only.
    if (getExternalSource() == 0) record->sampleClockDivisor = mDivisor.getCoercedValue(status);
    // Follows the acquisition type alone, so a finite task with an empty buffer still counts as
    // finite here although its counters run at their largest.
    record->notFinite = acquisition != kFinite ? 1 : 0;
    record->lastSegmentSamples = first;
    record->segmentSamples = chunk;
    record->segmentCount = chunks;
    record->hardwareTimedA = 0;
    record->hardwareTimedB = 0;
    record->outputBufferNotEmpty = totalBuffer != 0 ? 1 : 0;
    // Read before the words are written, so a failed read leaves both as they were. Any nonzero
    // property value is stored as 1.
    const uint32_t deviceFlag = getCfgdbU32Property(mConfiguration, kDeviceFlagProperty, status);
    if (status.code < 0) return;
    mSettings.settings.wordB = deviceFlag != 0 ? 1 : 0;
    mSettings.settings.wordC = 0;
}

nQVELR100::tAORefactorTimingSettings::tTimingRecord* tAORefactorTimingExpert::_record(
    nQSTAT100::tStatus2& status) {
    auto& record = mSettings.settings.record;
    // The record keeps the allocation failure as a flag. It turns into a status code when a method
    // asks for the record, and callers stop on null before writing any field.
    if (record.dacIndexesAllocationFailed) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return nullptr;
    }
    return &record;
}

void tAORefactorTimingExpert::commitTimingSettings(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (mHardwareTimed != 0) mSettings.commit(status);
}

void tAORefactorTimingExpert::fillWaitForNextSampleClockSettings(uint32_t& value8941,
                                                                 uint32_t& value8942,
                                                                 uint32_t& waitCode,
                                                                 nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    waitCode = waitCodeOf(m8943.getCoercedValue(status));
    // The part waits at least 10 of its units; the attribute keeps what the user asked.
    value8941 = std::max<uint32_t>(m8941.getCoercedValue(status), 10);
    value8942 = m8942.getCoercedValue(status);
}

// ---- control lists --------------------------------------------------------------------------

void tAORefactorTimingExpert::_addTimingOperation(tAdder& adder, uint32_t code,
                                                  bool onlyForTimedUpdates,
                                                  nQSTAT100::tStatus2& status) {
    // Common filter for the timing operations. Start and stop pass true for onlyForTimedUpdates,
    // commit and uncommit pass false, so a hardware-timed task with 8608 set has its settings
    // committed but gets no start or stop operation.
    if (status.code < 0 || mHardwareTimed == 0) return;
    if (onlyForTimedUpdates && m8608.getCoercedValue(status) != 0) return;
    addOperation(adder, mSettings.primitiveID, code, status);
}

// The First and Last methods are called separately so that the caller can place other operations
// between them.
void tAORefactorTimingExpert::addStartOperationsFirst(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (_ready(status)) _addTimingOperation(adder, kStartFirstOperation, true, status);
}
void tAORefactorTimingExpert::addStartOperationsLast(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (_ready(status)) _addTimingOperation(adder, kStartOperation, true, status);
}
void tAORefactorTimingExpert::addStopOperationsFirst(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (_ready(status)) _addTimingOperation(adder, kStopOperation, true, status);
}
void tAORefactorTimingExpert::addStopOperationsLast(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (_ready(status)) _addTimingOperation(adder, kStopLastOperation, true, status);
}

void tAORefactorTimingExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                         nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    tTimingExpert::addCommitControlOperations(adder, status);
    // The base class's operations are added even for an untimed task. The triggers, routes and
    // timing primitive take part only in a timed one.
    if (mHardwareTimed == 0) return;
    // The casts give both pointers one common type, which the initializer list needs.
    for (tTriggerExpert* trigger : {static_cast<tTriggerExpert*>(mStartTrigger.get()),
                                    static_cast<tTriggerExpert*>(mPauseTrigger.get())}) {
        trigger->getRouteExpert().addCommitControlOperations(adder, status);
        trigger->getOutputRouteExpert().addCommitControlOperations(adder, status);
    }
    mAnalogTrigger->addCommitControlOperations(adder, status);
    mOutputRoute->addCommitControlOperations(adder, status);
    // Comes last, after the routes and the analog trigger the timing depends on have been
    // committed.
    _addTimingOperation(adder, kCommitOperation, false, status);
}

void tAORefactorTimingExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                           nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (mHardwareTimed != 0) {
        // Taken out first, before the routes and triggers that feed it. The base class's
        // operations, first in the commit list, come last here.
        _addTimingOperation(adder, kUncommitOperation, false, status);
        for (tTriggerExpert* trigger : {static_cast<tTriggerExpert*>(mStartTrigger.get()),
                                        static_cast<tTriggerExpert*>(mPauseTrigger.get())}) {
            // Each trigger gives up its output route before its input route, the opposite of
            // commit, while the start trigger still comes before the pause trigger.
            trigger->getOutputRouteExpert().addUncommitControlOperations(adder, status);
            trigger->getRouteExpert().addUncommitControlOperations(adder, status);
        }
        mOutputRoute->addUncommitControlOperations(adder, status);
        mAnalogTrigger->addUncommitControlOperations(adder, status);
    }
    tTimingExpert::addUncommitControlOperations(adder, status);
}

// ---- the framework's timing interface -------------------------------------------------------

nQEXP200::iAttribute* tAORefactorTimingExpert::queryTimingAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    // While the model's initializer runs, the object is not yet ready but its parts exist, so the
    // readiness check is skipped for that call.
    if (!mRunningColumn && !_ready(status)) return nullptr;
    if (status.code < 0) return nullptr;
    // The first match wins: the output route, then the start and pause triggers, then this class's
    // own attributes, and the base class for whatever is left.
    if (auto* found = mOutputRoute->getAttributePtr(id, status)) return found;
    if (auto* found = mStartTrigger->getAttributePtr(id, status)) return found;
    if (auto* found = mPauseTrigger->getAttributePtr(id, status)) return found;
    nQEXP200::iAttribute* own = nullptr;
    _forEachAttribute([&](nQEXP200::iAttribute& attribute) {
        // The visitor cannot stop early, so the null test keeps the first match while the
        // remaining attributes are still visited.
        if (own == nullptr && attribute.getID() == id) own = &attribute;
    });
    if (own != nullptr) return own;
    return tTimingExpert::queryTimingAttributePtr(id, status);
}

void tAORefactorTimingExpert::exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                                     nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    tTimingExpert::exportTimingAttributes(writer, status);
    mStartTrigger->exportAttributes(writer, status);
    mStartTrigger->getDelayAttribute().exportUserDesiredValue(writer, status);
    mStartTrigger->getDelayUnitsAttribute().exportUserDesiredValue(writer, status);
    mPauseTrigger->exportAttributes(writer, status);
    using tExported = std::initializer_list<const nQEXP200::tAttributeBase*>;
    // m8904 is left out because checkUpdateRate computes it from the board and the channel count;
    // the list holds values a user can ask for.
    for (const auto* attribute : tExported{&m4880, &m4864, &m4935, &m8608, &m8981, &m8941, &m8942,
                                           &m8943, &m12540}) {
        // Tested before each write, so a failure stops the export without touching the remaining
        // attributes or the output route.
        if (status.code < 0) return;
        attribute->exportUserDesiredValue(writer, status);
    }
    mOutputRoute->exportAttributes(writer, status);
}

}  // namespace nQVELX100
