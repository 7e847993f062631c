/*
 * Turns the timing attributes of an analog input task into clock and trigger routes and a settings
 * block for the kernel. initialize builds the parts from the model's record, then runs the model's
 * column over the attributes. getSampleClockFigures picks the rate and clears settings that
 * computeTiming later reads; computeTiming checks routes, rate, triggers and counts while filling
 * the same settings, and commitTimingSettings sends them. Errors travel in the caller's status,
 * and a negative code there ends later steps early. Attribute lookup tries triggers and routes
 * first, then this object's own attributes, then the base class.
 */
#include "qmiox/ai/tAISampleLevelTimingExpert.h"

#include <initializer_list>
#include <new>
#include <utility>

#include "qhost/processUtility.h"
#include "qmior/newInstanceAs.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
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

QVELRU_DEFINE_CLASS_FRAME(tAISampleLevelTimingExpert, tAITimingExpert,
                          nQEXP200::iSupportedSyncStrategies)

namespace {

// Negative codes are errors and positive ones warnings. The tests for status.code < 0 below let a
// warning pass, so a rate under the minimum does not stop the verification.
constexpr int32_t kErrRateAboveMaximum = -200332;
constexpr int32_t kWarnRateAboveMaximum = 200012;
constexpr int32_t kWarnRateBelowMinimum = 200035;
constexpr int32_t kErrSamplesOutOfRange = -200077;
constexpr int32_t kErrSinglePointUnsupported = -200821;
constexpr int32_t kErrTooFewSamples = -200213;
constexpr int32_t kErrPosttrigger = -200306;
constexpr int32_t kErrPosttriggerWithPretrigger = -200575;

// Report items of this expert besides the generic ones.
constexpr uint32_t kItemMinimumCount = 85;
// With kErrPosttrigger this item carries the posttrigger maximum alone; with
// kErrPosttriggerWithPretrigger it carries that maximum plus the pretrigger count.
constexpr uint32_t kItemCountMaximum = 153;
constexpr uint32_t kItemPosttriggerMaximum = 205;

constexpr uint32_t kSampleClockMode = 3;
// Written to settings.field35, like the continuous mode below. Untimed tasks use the finite mode
// too, since they take one sample per channel.
constexpr uint32_t kFiniteSampleMode = 2;
constexpr uint32_t kContinuousSampleMode = 1;
// Stands for no linked primitive: computeTiming then leaves the link kind at 0, and
// commitTimingSettings writes this value to drop a link.
constexpr uint32_t kNoPrimitive = 0xFFFFFFFF;

// Falls back to a literal when the model has no class record or names no supervisor, so the caller
// does not receive a null pointer.
const char* timingControllerSupervisor(const nQVELRLP100::tModelAIRecord& ai) {
    return ai.classes != nullptr && ai.classes->timingControllerSupervisor != nullptr
               ? ai.classes->timingControllerSupervisor
               : "";
}

// Has the same fallback as timingControllerSupervisor; the result goes to the class lookup in
// _build.
const char* sampleOutputRouteClass(const nQVELRLP100::tModelAIRecord& ai) {
    return ai.classes != nullptr && ai.classes->sampleOutputRouteExpert != nullptr
               ? ai.classes->sampleOutputRouteExpert
               : "";
}

// A state other than the default one counts as set by the user. The rate, divisor and flag logic
// below depends on this to tell a request from a model default.
bool setByUser(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getState() != nQEXP200::iAttribute::kStateDefault;
}

// A route made and initialized as every plain route of this expert is.
std::unique_ptr<tRouteExpert> makeRoute(nQOBJ100::tObject* taskFacade,
                                        nQRTX220::iTerminalUtilities* utilities,
                                        const nQOBJ100::tGUID* device,
                                        iRouteSpecifierStrategyParamBlock* parameterBlock,
                                        nQSTAT100::tStatus2& status) {
    // The route is returned even when its initialization failed, so callers test status after the
    // call and before they go on.
    auto route = std::make_unique<tRouteExpert>();
    route->initialize(taskFacade, utilities, device, parameterBlock, status);
    return route;
}

}  // namespace

// Needs counters, frontEnd and adc to be non-null, which initialize checks before it stores mAI.
tFiniteSampleLimits finiteSampleLimits(const nQVELRLP100::tModelAIRecord& ai) {
    const nQVELRLP100::tModelAICounterRecord& counters = *ai.counters;
    const uint64_t extra = ai.frontEnd->adc->extraConversionsPerScan;
    const uint64_t posttrigger = counters.posttrigger.maximum;
    // The extra conversions use up part of the posttrigger counter, so they come off its maximum,
    // and the comparison keeps the unsigned subtraction from wrapping. With a counter maximum of
    // 1000, 2 extra conversions and a pretrigger maximum of 500, the posttrigger maximum is 998
    // and the total maximum 1498.
    const uint64_t posttriggerMaximum = posttrigger > extra ? posttrigger - extra : 0;
    return {counters.posttrigger.minimum, counters.pretrigger.maximum + posttriggerMaximum,
            posttriggerMaximum};
}

tAISampleLevelTimingExpert::tAISampleLevelTimingExpert() = default;
tAISampleLevelTimingExpert::~tAISampleLevelTimingExpert() = default;

// The one list behind both owner assignment in _build and lookup in queryTimingAttributePtr. An
// attribute left out here gets no owner from _build and is not found among this object's own
// attributes.
template <class tVisitor>
void tAISampleLevelTimingExpert::_forEachAttribute(tVisitor&& visit) {
    visit(mAcquisitionType);
    visit(mSamplesPerChannel);
    visit(mSampleTimingType);
    visit(mSampleClockExport);
    visit(mMaximumRate);
    visit(m10592);
    visit(m10911);
    visit(m10910);
    visit(mLinkedPrimitive);
    visit(mLinkKind);
    visit(mTimeout);
    visit(mBlockMultiple);
    visit(m8941);
    visit(m8942);
    visit(mWaitMode);
}

// ---- initialize -----------------------------------------------------------------------------

void tAISampleLevelTimingExpert::initialize(nQEXP200::iTaskFacade* taskFacade,
                                            nCFGDB::IcfgdbObjectEZPtr device,
                                            nQRTX220::iTerminalUtilities* utilities,
                                            const nQOBJ100::tGUID& deviceGUID,
                                            const nQVELRLP100::tDeviceModelRecord* model,
                                            nQSTAT100::tStatus2& status) {
    // The reference passed in as device is released on this early exit as well as at the end of
    // the function.
    if (!mInit.begin(status, kSourceFile, kSecondInitializeLine)) {
        device.release();
        return;
    }
    tInitializationScope scope(mInit, status);
    tTimingExpert::initialize(taskFacade, utilities, deviceGUID, model, status);
    // The status test comes first because model is only examined when the base class initialized
    // without error. The chain then checks each pointer before following it, so that later code
    // can use the front end, its adc record and the counters without testing them again.
    if (status.code >= 0 &&
        (model->analogInput == nullptr || model->analogInput->frontEnd == nullptr ||
         model->analogInput->frontEnd->adc == nullptr || model->analogInput->counters == nullptr))
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 0);
    if (status.code >= 0) {
        // Points into the caller's model record, which therefore has to outlive this expert.
        mAI = model->analogInput;
        try {
            _build(taskFacade, device, status);
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        }
        // _build clears this flag itself after the column has run, but an allocation failure
        // inside the column skips that line. Left set, the flag would let attribute queries bypass
        // the _ready check.
        mRunningColumn = false;
    }
    device.release();
}

void tAISampleLevelTimingExpert::_build(nQEXP200::iTaskFacade* taskFacade,
                                        const nCFGDB::IcfgdbObjectEZPtr& device,
                                        nQSTAT100::tStatus2& status) {
    auto* facade = static_cast<nQOBJ100::tObject*>(taskFacade);
    // The settings and the analog trigger need the task facade's settings manager interface, so a
    // facade without it ends the build with a class error.
    auto* runtime = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(facade);
    if (runtime == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    const nQOBJ100::tGUID& guid = getDevice();
    iRouteSpecifierStrategyParamBlock* block = getParameterBlock();
    // The timing controller's settings, kept by the task's runtime in the kernel.
    const nQRTL100::tEnvironmentID kernel(2, 0, status);
    // The device GUID and this name identify the settings, and together with the kernel
    // environment they are what mSettings is bound to below. Both objects report into status,
    // which is tested once for the two.
    const nQRTL100::tGeneralIdentifier identifier(guid, "AITimingController", 0, status);
    if (status.code < 0) return;
    mSettings.initialize(*runtime, kernel, identifier, timingControllerSupervisor(*mAI), status);
    if (status.code < 0) return;
    // Built before the three triggers. They are not given it here, but receive it later in their
    // verify and source attribute calls.
    mAnalogTrigger = std::make_unique<tAnalogTriggerSubExpert>(
        runtime, device, mTerminalUtilities, guid, block, getDeviceModelRecord(), status);
    if (status.code < 0) return;
    // The three triggers, each told whether the board has an analog trigger.
    const uint32_t hasAnalogTrigger = mAI->analogTrigger != nullptr ? 1 : 0;
    mStartTrigger = std::make_unique<tStartTriggerExpert>(facade, mTerminalUtilities, guid, block,
                                                          hasAnalogTrigger, status);
    if (status.code < 0) return;
    mReferenceTrigger = std::make_unique<tReferenceTriggerExpert>(facade, mTerminalUtilities, guid,
                                                                  block, hasAnalogTrigger, status);
    if (status.code < 0) return;
    mPauseTrigger = std::make_unique<tPauseTriggerExpert>(facade, mTerminalUtilities, guid, block,
                                                          hasAnalogTrigger, status);
    if (status.code < 0) return;
    // The routes of the sample stop, the sample output and the convert clock and its timebase.
    mSampleStopRoute = makeRoute(facade, mTerminalUtilities, &guid, block, status);
    if (status.code < 0) return;
    int32_t broker = 0;
    // The class of the sample output route is chosen by name from the model's record, so boards
    // can differ in it without a change here. Lookup and creation report into broker instead of
    // status.
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(sampleOutputRouteClass(*mAI), broker);
    tOutputRouteExpert* output =
        cls != nullptr ? newInstanceAs<tOutputRouteExpert>(*cls, broker) : nullptr;
    // Merged before the null test, so that the early return below already carries the reason for a
    // failed lookup or creation.
    nQVELR100::mergeCode(status, broker);
    if (output == nullptr) return;
    // Ownership passes to the member together with the class that made the object, before
    // initialize runs, so a failure there does not leak the route.
    mSampleOutputRoute = adoptBrokered(output, *cls);
    mSampleOutputRoute->initialize(facade, mTerminalUtilities, &guid, kSampleOutputTerminalsID,
                                   block, status);
    if (status.code < 0) return;
    mConvertClockRoute = makeRoute(facade, mTerminalUtilities, &guid, block, status);
    if (status.code < 0) return;
    mConvertTimebaseRoute = makeRoute(facade, mTerminalUtilities, &guid, block, status);
    if (status.code < 0) return;
    // The attributes belong to the task; the model's column sets their defaults and ranges.
    _forEachAttribute([&](nQEXP200::tAttributeBase& attribute) { attribute.setOwner(taskFacade); });
    // A model without a row, or with no timing entry in its row, leaves the attributes as they
    // were constructed.
    const tAttributeInitializerFunction* row =
        findModelAttributeInitializers(*getDeviceModelRecord());
    if (row != nullptr && row[kAITiming] != nullptr) {
        // The column reaches the parts through the framework's query, before initialize ends.
        mRunningColumn = true;
        tTimingExpertAttributeProvider provider(*this);
        // Runs after the triggers and routes exist and the attributes have their owner, because
        // queries made by the column search those parts without testing for null.
        row[kAITiming](provider, status);
        mRunningColumn = false;
    }
}

// Guards the public operations. It returns false and leaves the reason in status when
// initialization has not completed, so callers return before they touch the parts.
bool tAISampleLevelTimingExpert::_ready(nQSTAT100::tStatus2& status) const {
    return mInit.check(status, kSourceFile, kNotInitializedLine);
}

// ---- the AI device expert's operations ------------------------------------------------------

void tAISampleLevelTimingExpert::getAnalogTriggerSourceAttributes(
    nQEXP200::tAttribute<tName>** start, nQEXP200::tAttribute<tName>** reference,
    nQEXP200::tAttribute<tName>** pause, nQSTAT100::tStatus2& status) {
    // A null pointer argument means the caller does not want that trigger's attribute, and the
    // trigger is then not asked for it.
    if (!_ready(status)) return;
    if (start != nullptr)
        *start = mStartTrigger->getAnalogSourceChannelAttribute(*mAnalogTrigger, status);
    if (reference != nullptr)
        *reference = mReferenceTrigger->getAnalogSourceChannelAttribute(*mAnalogTrigger, status);
    if (pause != nullptr)
        *pause = mPauseTrigger->getAnalogSourceChannelAttribute(*mAnalogTrigger, status);
}

void tAISampleLevelTimingExpert::verifyOnDemandTiming(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // Hardware-timed single point is the one acquisition type reported here; the others pass on
    // demand.
    if (mAcquisitionType.getCoercedValue(status) != kHardwareTimedSinglePoint) return;
    reportOnDemandSinglePoint(kSourceFile, kOnDemandSinglePointLine, status);
}

// Call this before computeTiming: it clears field13, which _routeClocks reads when it chooses the
// convert clock's polarity. When the expert is not ready, the output arguments keep their old
// values.
void tAISampleLevelTimingExpert::getSampleClockFigures(f64k& rate, double& maximumRate,
                                                       int32_t& sampleTimingType, uint32_t,
                                                       nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    auto& settings = mSettings.settings;
    // An untimed task is verified as on demand.
    sampleTimingType = mSampleTimingType.getCoercedValue(status);
    const bool timed = isTimedSampling(sampleTimingType);
    if (!timed) verifyOnDemandTiming(status);
    settings.untimedFlag = timed ? 0 : 1;
    // Mirrors untimedFlag, so the two have to be changed together.
    settings.field5 = settings.untimedFlag;
    settings.field3 = kSampleClockMode;
    settings.field13 = 0;
    const double timebaseRate = getTimingRecord()->timebaseRate;
    // The smallest divisor gives the highest rate. A timebase of 20,000,000 with a minimum divisor
    // of 80 gives 250,000.
    maximumRate = timebaseRate / mAI->frontEnd->adc->minimumSampleDivisor;
    // The reference clock, the timebase and the export route are optional here, and a null result
    // skips that step.
    if (tRefClkSubExpert* refClk = getRefClkSubExpert()) refClk->verify(status);
    if (tTimebaseSubExpert* timebase = getTimebaseSubExpert())
        timebase->routeMasterTimebase(status);
    if (tOutputRouteExpert* exportRoute = getExportRoute())
        exportRoute->exportSignal(*getExportSource(), kSignalUnchanged, status, nullptr);
    // The rate: from the divisor the user set on the default source, else the rate asked for,
    // else the fastest.
    rate = f64k();
    if (timed) {
        const bool defaultSource = getSourceRoute()->isDefaultSource(status);
        // A divisor counts only on the default source, where the timebase rate is the one being
        // divided: 20,000,000 with a divisor of 200 gives 100,000. If that timebase rate is
        // unknown, rate stays unknown and the fallback below applies.
        if (setByUser(mDivisor) && defaultSource) {
            const f64k timebase = getTimebaseSubExpert()->getRate(status);
            // On another source a divisor is ignored and the rate is taken only if the user set
            // it, since a default rate says nothing about an external clock.
            if (timebase.isKnown()) rate = timebase.value / mDivisor.getCoercedValue(status);
        } else if (setByUser(mRate) || defaultSource) {
            rate = mRate.getCoercedValue(status);
        }
    }
    // Covers untimed tasks, external sources without a rate from the user, and an unknown timebase
    // rate.
    if (!rate.isKnown()) rate = maximumRate;
}

// Works in a fixed order: timebase, clock routes, rate check, triggers and counts, and then the
// values copied to settings and out. The last group is skipped once status holds an error, so out
// may be only partly filled on failure.
void tAISampleLevelTimingExpert::computeTiming(uint32_t, uint32_t, const tAIScanFigures& scan,
                                               tAnalogTriggerSource* triggerSource,
                                               uint32_t channelsPerGroup, f64k& rate,
                                               double& maximumRate, tAITimingFigures& out,
                                               nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    auto& settings = mSettings.settings;
    const nQVELRLP100::tModelAICounterRecord& counters = *mAI->counters;
    const double timebaseRate = getTimingRecord()->timebaseRate;
    const bool timed = isTimedSampling(mSampleTimingType.getCoercedValue(status));

    // The timebase for the rate the user asked for, and for the start delay.
    f64k requested;
    // When the user set a divisor, requested stays unknown, because the divisor already fixes the
    // relation to the timebase.
    if (!setByUser(mDivisor)) {
        double asked = mRate.getCoercedValue(status);
        const double fastest = timebaseRate / mAI->frontEnd->adc->minimumSampleDivisor;
        // A default rate too fast for this board is lowered without a message: a default of
        // 500,000 becomes 250,000 if that is the fastest. A rate set by the user is not lowered
        // here.
        if (!setByUser(mRate) && asked > fastest) asked = fastest;
        requested = asked;
    }
    f64k delayRate;
    mStartTrigger->getTimingValueAsRate(delayRate, requested, status);
    const uint32_t* first = nullptr;
    const uint32_t* end = nullptr;
    findDivisorRange(requested, counters.sampleDivisor.minimum, counters.sampleDivisor.maximum,
                     status, &first, &end);
    // The divisor that verifyTimebase receives comes from this second search, which uses the start
    // delay's rate; both searches share the same pair of pointers.
    const uint32_t divisor = findDivisorRange(delayRate, counters.startDelay.minimum,
                                              counters.startDelay.maximum, status, &first, &end);
    f64k timebase;
    verifyTimebase(divisor, terminalName(kTerminalAISampleClockTimebase), status, &timebase, 0);

    // The clocks' routes, and for a timed task the rate against the board's limits.
    nQEXP200::tAttribute<tName>* sourceAttribute = nullptr;
    settings.field3 = kSampleClockMode;
    // Comes before the rate check and before the divisor is read, because the verification inside
    // receives rate by reference. It also supplies the source attribute that the start trigger
    // needs later.
    _routeClocks(timed, rate, sourceAttribute, status);
    if (timed) {
        _checkRate(rate, scan.scanFlag, status);
        settings.field27 = mDivisor.getCoercedValue(status);
    } else {
        // An untimed task ignores the divisor attribute and runs at the smallest divisor, which
        // matches the maximum rate chosen in getSampleClockFigures.
        settings.field27 = mAI->frontEnd->adc->minimumSampleDivisor;
    }

    // The sample stop, and the sample clock's export where one is asked for.
    mSampleStopRoute->setRoute(terminalName(kTerminalLow), terminalName(kTerminalAISampleStop),
                               kSignalInverted, status);
    // Other values of the attribute export nothing through this route.
    const int32_t exportAction = mSampleClockExport.getCoercedValue(status);
    if (exportAction == kExportScanInProgress)
        mSampleOutputRoute->exportSignal(terminalName(kTerminalAIScanInProgress), kSignalUnchanged,
                                         status, nullptr);
    else if (exportAction == kExportSampleStart)
        mSampleOutputRoute->exportSignal(terminalName(kTerminalAISampleStart), kSignalUnchanged,
                                         status, nullptr);

    _verifyTriggersAndCounts(timed, rate, timebase, sourceAttribute, triggerSource, out, status);

    // The figures the runtime and the device expert take from the timing.
    if (status.code < 0) return;
    // Published only after the triggers and counts have passed, so a failed verification does not
    // change the attribute.
    mMaximumRate.setCoercedValue(maximumRate, status);
    settings.field29 = channelsPerGroup;
    // Tells a group of several channels from a single one: 4 channels give field29 = 4 and field28
    // = 1, while 1 channel gives 1 and 0.
    settings.field28 = channelsPerGroup > 1 ? 1 : 0;
    if (status.code < 0) return;
    // Gives 1 only if the user set the attribute and its value is kFlagValue. A default gives 0
    // even when it equals kFlagValue.
    const auto flag = [&](nQEXP200::tAttributeObservable<int32_t>& attribute) -> uint32_t {
        return setByUser(attribute) && attribute.getCoercedValue(status) == kFlagValue ? 1 : 0;
    };
    settings.field43 = flag(m10911);
    settings.field42 = flag(m10910);
    if (status.code < 0) return;
    out.linkedPrimitive = mLinkedPrimitive.getCoercedValue(status);
    out.linkKind = 0;
    // The link kind is read only when a primitive is linked. Kinds other than the two known ones
    // give 0, the same as having no link.
    if (out.linkedPrimitive != kNoPrimitive) {
        const int32_t kind = mLinkKind.getCoercedValue(status);
        out.linkKind = kind == kLinkKindOne ? 1 : kind == kLinkKindTwo ? 2 : 0;
    }
    // These two copies may still be cleared by commitTimingSettings when the task uses linked DMA.
    settings.linkedPrimitiveID = out.linkedPrimitive;
    settings.linkKindCode = out.linkKind;
    if (status.code < 0) return;
    // The runtime gets the timeout as a code, converted from the attribute's value.
    settings.timeoutCode = nQVELR100::convertToTimeoutCode(mTimeout.getCoercedValue(status));
    if (status.code < 0) return;
    out.blockMultiple = mBlockMultiple.getCoercedValue(status);
}

// Routes run from the sample clock timebase to the convert clock timebase and from there, unless a
// sample clock source is given, to the convert clock. sourceAttribute is an output that the caller
// passes on to the start trigger.
void tAISampleLevelTimingExpert::_routeClocks(bool timed, f64k& rate,
                                              nQEXP200::tAttribute<tName>*& sourceAttribute,
                                              nQSTAT100::tStatus2& status) {
    const tName& convertClock = terminalName(kTerminalAIConvertClock);
    const tName& convertTimebase = terminalName(kTerminalAIConvertClockTimebase);
    const tName& sampleTimebase = terminalName(kTerminalAISampleClockTimebase);
    const tName& sampleClock = terminalName(kTerminalAISampleClock);
    const nQVELRLP100::tModelAICounterRecord& counters = *mAI->counters;
    if (timed) {
        verify(counters.sampleDivisor.minimum, counters.sampleDivisor.maximum, sampleClock, status,
               &sourceAttribute, &rate, floorWithTolerance, 0);
        // With a source attribute the convert clock follows that terminal directly. Without one it
        // runs from its own timebase, as it does for an untimed task.
        if (sourceAttribute != nullptr) {
            nQEXP200::iAttribute* found =
                getSourceRoute()->getAttributePtr(kSampleClockActiveEdgeID, status);
            // The attribute is found by its ID with a general type, so its class is checked before
            // the edge is read. A mismatch returns before the convert clock routes are set.
            auto* edge = nQOBJ100::checkedCast<nQEXP200::tAttributeEnum<nQATTR100::tEdge>>(
                static_cast<nQOBJ100::tObject*>(found));
            if (edge == nullptr) {
                nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
                return;
            }
            // The signal passes unchanged only for edge value 10280 with field13 at 0. Another
            // edge, or a nonzero field13, inverts it.
            const bool rising =
                edge->getCoercedValue(status) == 10280 && mSettings.settings.field13 == 0;
            mConvertClockRoute->setRoute(sourceAttribute->getCoercedValue(status), convertClock,
                                         rising ? kSignalUnchanged : kSignalInverted, status);
        } else {
            mConvertClockRoute->setRoute(convertTimebase, convertClock, kSignalUnchanged, status);
        }
    } else {
        // Without sample clock timing the sample clock takes its timebase directly, and no source
        // attribute is produced.
        getSourceRoute()->setRoute(sampleTimebase, sampleClock, kSignalUnchanged, status);
        mConvertClockRoute->setRoute(convertTimebase, convertClock, kSignalUnchanged, status);
    }
    // Shared by the timed and untimed cases, since the convert timebase comes from the sample
    // timebase in both.
    mConvertTimebaseRoute->setRoute(sampleTimebase, convertTimebase, kSignalUnchanged, status);
}

// Divides the timebase by the smallest and largest sample divisors to get the limits. With a
// timebase of 20,000,000 and divisors from 80 to 1,000,000 these are 250,000 and 20.
void tAISampleLevelTimingExpert::_checkRate(const f64k& rate, uint32_t scanFlag,
                                            nQSTAT100::tStatus2& status) {
    // There is nothing to compare when the rate is unknown, and an earlier error is not to be
    // joined by a rate message.
    if (!rate.isKnown() || getRateKnown() == 0 || status.code < 0) return;
    const double timebaseRate = getTimingRecord()->timebaseRate;
    const double fastest = timebaseRate / mAI->frontEnd->adc->minimumSampleDivisor;
    const double slowest = timebaseRate / mAI->frontEnd->adc->maximumSampleDivisor;
    // The rate carries the tolerance in this comparison, while in the test against the slowest
    // rate the limit does.
    if (isLessThan(fastest, tValueWithTolerance{rate.value, kRateTolerance})) {
        // Going too fast is a warning when scanFlag is 0 and an error otherwise. With a limit of
        // 250,000, a rate of 300,000 continues in the first case and fails in the second.
        if (scanFlag == 0) {
            nQVELR100::setWarning(status, kWarnRateAboveMaximum, kSourceFile,
                                  kRateAboveMaximumWarningLine);
            return;
        }
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        // Reports the rate as the user asked for it, which can differ from the coerced rate that
        // was compared.
        description.addPropertyAndDoubleValue(kSampleClockRateID, mRate.getUserDesiredValue());
        description.addDoubleReportItem(nQVELR100::nQGLORN_1_0::kItemRangeMaximum, fastest);
        nQVELR100::setError(status, kErrRateAboveMaximum, kSourceFile, kRateAboveMaximumLine,
                            &description);
        return;
    }
    // Too slow a rate gives a warning whatever scanFlag is.
    if (isLessThan(rate.value, tValueWithTolerance{slowest, kRateTolerance}))
        nQVELR100::setWarning(status, kWarnRateBelowMinimum, kSourceFile,
                              kRateBelowMinimumWarningLine);
}

void tAISampleLevelTimingExpert::_verifyTriggersAndCounts(
    bool timed, const f64k& rate, const f64k& timebaseRate,
    nQEXP200::tAttribute<tName>* sourceAttribute, tAnalogTriggerSource* triggerSource,
    tAITimingFigures& out, nQSTAT100::tStatus2& status) {
    auto& settings = mSettings.settings;
    const nQVELRLP100::tModelAICounterRecord& counters = *mAI->counters;
    // The start, reference and pause triggers, then the analog trigger's settings they share.
    uint32_t startDelay = settings.field26;
    const tName& startTerminal = terminalName(kTerminalAIStartTrigger);
    // startDelay is a local copy of field26 and is written back only near the end of the timed
    // path, so a failed check leaves the stored delay alone.
    mStartTrigger->verify(mSampleTimingType, *mAnalogTrigger, rate, timebaseRate, sourceAttribute,
                          counters.startDelay.minimum, counters.startDelay.maximum, startDelay,
                          terminalName(kTerminalSoftware), startTerminal, startTerminal, status,
                          triggerSource);
    // Starts at zero and is handed to the reference trigger's verify; its value afterwards enters
    // the count check and the counter settings.
    uint64_t pretrigger = 0;
    const tName& referenceTerminal = terminalName(kTerminalAIReferenceTrigger);
    mReferenceTrigger->verify(mSampleTimingType, mAcquisitionType, *mAnalogTrigger, pretrigger,
                              terminalName(kTerminalSoftware), referenceTerminal, referenceTerminal,
                              status, triggerSource);
    const tName& pauseTerminal = terminalName(kTerminalAIPauseTrigger);
    mPauseTrigger->verify(mSampleTimingType, *mAnalogTrigger, terminalName(kTerminalHigh),
                          pauseTerminal, pauseTerminal, status, triggerSource);
    // Has to follow the three verify calls, because each of them is given the analog trigger.
    mAnalogTrigger->updateSettings(status);
    if (status.code < 0) return;

    const int32_t acquisitionType = mAcquisitionType.getCoercedValue(status);
    const bool finite = acquisitionType == kFinite;
    // Acquisition types other than finite count as continuous here, including hardware-timed
    // single point, which singlePoint marks separately further down.
    out.continuous = finite ? 0 : 1;
    out.singlePoint = 0;
    out.pretriggerSamples = pretrigger;
    out.samplesPerChannel = mSamplesPerChannel.getCoercedValue(status);
    // A finite task's samples per channel within the board's limits.
    const tFiniteSampleLimits limits = finiteSampleLimits(*mAI);
    if (finite) {
        // The limits are applied to the user's desired value, not to the coerced value already
        // stored in out. The test comes before the untimed case, so it also covers a finite task
        // that is not timed.
        const uint64_t asked = mSamplesPerChannel.getUserDesiredValue();
        if (asked < limits.minimum || asked > limits.maximum) {
            nQSTAT100::tStatus2 local;
            const nQVELR100::nQGLORN_1_0::tContinuousRangeErrorDescription<uint64_t> description(
                asked, kSamplesPerChannelID, limits.minimum, limits.maximum, local);
            nQVELR100::setError(status, kErrSamplesOutOfRange, kSourceFile, kSamplesOutOfRangeLine,
                                &description);
            return;
        }
    }
    // An untimed task takes one sample per channel and has no reference trigger.
    const uint32_t extra = mAI->frontEnd->adc->extraConversionsPerScan;
    if (!timed) {
        settings.field35 = kFiniteSampleMode;
        // The extra conversions are added to the one sample: 2 extra give a count of 3. With none,
        // the counter's own minimum is used.
        settings.postTriggerCount = extra != 0 ? extra + 1 : counters.posttrigger.minimum;
        settings.preTriggerCount = 0;
        // An untimed task gets the shortest start delay the counter allows, and the delay computed
        // with the start trigger is not used.
        settings.field26 = counters.startDelay.minimum;
        out.samplesPerChannel = 1;
        out.streamMode = kStreamWithoutReference;
        return;
    }
    // Hardware-timed single point needs a board with paired channels.
    out.singlePoint = acquisitionType == kHardwareTimedSinglePoint ? 1 : 0;
    // Reached only by timed tasks, since untimed ones have returned above; on demand single point
    // is handled by verifyOnDemandTiming.
    if (out.singlePoint != 0 && mAI->pairedChannelsFlag == 0) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyAndEnumValue(kAcquisitionTypeID, kHardwareTimedSinglePoint);
        nQVELR100::setError(status, kErrSinglePointUnsupported, kSourceFile,
                            kSinglePointUnsupportedLine, &description);
        return;
    }
    if (finite && out.singlePoint == 0) {
        // Must pass before the subtraction below: it ensures that samples exceed pretrigger by at
        // least 2, so the unsigned difference cannot wrap.
        _checkFiniteCounts(out.samplesPerChannel, pretrigger, status);
        if (status.code < 0) return;
        settings.field35 = kFiniteSampleMode;
        // With 1000 samples, 200 of them pretrigger, and 2 extra conversions, the posttrigger
        // count is 802 and the pretrigger count 200. The extra conversions were already taken off
        // the maximum in finiteSampleLimits, so the sum stays within the posttrigger counter.
        settings.postTriggerCount =
            static_cast<uint32_t>(out.samplesPerChannel - pretrigger + extra);
        settings.preTriggerCount = static_cast<uint32_t>(pretrigger);
    } else {
        // Only the mode is written here; the two counts keep the values they had.
        settings.field35 = kContinuousSampleMode;
    }
    settings.field26 = startDelay;
    const int32_t referenceType =
        mReferenceTrigger->getTriggerTypeAttribute().getCoercedValue(status);
    // The stream mode depends only on whether a reference trigger is configured, for finite and
    // continuous tasks alike.
    out.streamMode =
        referenceType == kTriggerTypeNone ? kStreamWithoutReference : kStreamWithReference;
}

// Checks how samples split around the reference trigger, which the range test on the total cannot
// see: a total within the limits may still leave too few or too many samples after the trigger.
void tAISampleLevelTimingExpert::_checkFiniteCounts(uint64_t samples, uint64_t pretrigger,
                                                    nQSTAT100::tStatus2& status) {
    using nQVELR100::nQGLORN_1_0::kItemAttributeID;
    using nQVELR100::nQGLORN_1_0::kItemAttributeValue;
    const uint64_t posttriggerMaximum = finiteSampleLimits(*mAI).posttriggerMaximum;
    // Adds an attribute's ID followed by its value, so that the reported number can be matched to
    // its attribute.
    const auto countOf = [&](auto& description, nQATTR100::tAttributeID id, uint64_t value,
                             nQSTAT100::tStatus2& local) {
        description.addPropertyIDItem(kItemAttributeID, id);
        addU64ReportItem(description, kItemAttributeValue, value, local);
    };
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    nQSTAT100::tStatus2 local;
    // At least two samples must follow the pretrigger ones. With 100 pretrigger samples a total of
    // 101 fails and 102 passes; without pretrigger the smallest total is 2.
    if (samples < pretrigger + 2) {
        countOf(description, tReferenceTriggerExpert::kCountID, pretrigger, local);
        countOf(description, kSamplesPerChannelID, samples, local);
        addU64ReportItem(description, kItemMinimumCount, 2, local);
        nQVELR100::setError(status, kErrTooFewSamples, kSourceFile, kTooFewSamplesLine,
                            &description);
        return;
    }
    // The subtraction cannot wrap, because the test above has already returned for totals below
    // pretrigger + 2.
    if (samples - pretrigger <= posttriggerMaximum) return;
    // Without pretrigger samples the total itself is too large, so the message names only that
    // attribute. With a maximum of 998, a total of 1000 ends here.
    if (pretrigger == 0) {
        countOf(description, kSamplesPerChannelID, samples, local);
        addU64ReportItem(description, kItemCountMaximum, posttriggerMaximum, local);
        nQVELR100::setError(status, kErrPosttrigger, kSourceFile, kPosttriggerLine, &description);
        return;
    }
    countOf(description, tReferenceTriggerExpert::kCountID, pretrigger, local);
    addU64ReportItem(description, kItemPosttriggerMaximum, posttriggerMaximum, local);
    countOf(description, kSamplesPerChannelID, samples, local);
    // The largest total allowed with this pretrigger count: 998 posttrigger samples and 100
    // pretrigger ones give 1098, so a total of 1200 is reported against 1098.
    addU64ReportItem(description, kItemCountMaximum, posttriggerMaximum + pretrigger, local);
    nQVELR100::setError(status, kErrPosttriggerWithPretrigger, kSourceFile,
                        kPosttriggerWithPretriggerLine, &description);
}

// True only for sample clock timing without a start trigger. An expert that is not ready gives
// false, so the caller has to look at status as well.
bool tAISampleLevelTimingExpert::needsSubsystemStart(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return false;
    if (mSampleTimingType.getCoercedValue(status) != kSampleClockTiming) return false;
    return mStartTrigger->getTriggerTypeAttribute().getCoercedValue(status) == kTriggerTypeNone;
}

void tAISampleLevelTimingExpert::commitTimingSettings(uint32_t value6284, uint32_t linkedDMA,
                                                      nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    auto& settings = mSettings.settings;
    // Stores the calling process's ID, so commit has to run in the process that is meant to be
    // recorded.
    if (value6284 != 0) settings.readerProcessID = tProcessUtility::getCurrentProcessId();
    // Overrides the link that computeTiming stored. It must come before the commit below, or the
    // old link would be sent.
    if (linkedDMA != 0) {
        settings.linkedPrimitiveID = kNoPrimitive;
        settings.linkKindCode = 0;
    }
    mSettings.commit(status);
}

// ---- control lists --------------------------------------------------------------------------

void tAISampleLevelTimingExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                            nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // Adds clock routes first, then the sample stop and output, the triggers, the analog trigger
    // and last the base class. addUncommitControlOperations mirrors this order exactly, so a part
    // added to one has to go into the matching place in the other.
    mConvertTimebaseRoute->addCommitControlOperations(adder, status);
    mConvertClockRoute->addCommitControlOperations(adder, status);
    mSampleStopRoute->addCommitControlOperations(adder, status);
    mSampleOutputRoute->addCommitControlOperations(adder, status);
    // The casts give the list one element type, since the three triggers have different classes.
    for (tTriggerExpert* trigger : {static_cast<tTriggerExpert*>(mStartTrigger.get()),
                                    static_cast<tTriggerExpert*>(mReferenceTrigger.get()),
                                    static_cast<tTriggerExpert*>(mPauseTrigger.get())}) {
        trigger->getRouteExpert().addCommitControlOperations(adder, status);
        trigger->getOutputRouteExpert().addCommitControlOperations(adder, status);
    }
    mAnalogTrigger->addCommitControlOperations(adder, status);
    tTimingExpert::addCommitControlOperations(adder, status);
}

void tAISampleLevelTimingExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                              nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // Undoes in reverse: the base class first, then the analog trigger, the triggers from pause to
    // start with output before route, and finally the convert timebase.
    tTimingExpert::addUncommitControlOperations(adder, status);
    mAnalogTrigger->addUncommitControlOperations(adder, status);
    for (tTriggerExpert* trigger : {static_cast<tTriggerExpert*>(mPauseTrigger.get()),
                                    static_cast<tTriggerExpert*>(mReferenceTrigger.get()),
                                    static_cast<tTriggerExpert*>(mStartTrigger.get())}) {
        trigger->getOutputRouteExpert().addUncommitControlOperations(adder, status);
        trigger->getRouteExpert().addUncommitControlOperations(adder, status);
    }
    mSampleOutputRoute->addUncommitControlOperations(adder, status);
    mSampleStopRoute->addUncommitControlOperations(adder, status);
    mConvertClockRoute->addUncommitControlOperations(adder, status);
    mConvertTimebaseRoute->addUncommitControlOperations(adder, status);
}

// Start and stop add no operations of their own at this level.
void tAISampleLevelTimingExpert::addStartOperations(tAdder&, nQSTAT100::tStatus2&) {}
void tAISampleLevelTimingExpert::addStopOperations(tAdder&, nQSTAT100::tStatus2&) {}

// ---- the framework's timing interface -------------------------------------------------------

nQEXP200::iAttribute* tAISampleLevelTimingExpert::queryTimingAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    // The model's column queries attributes while initialize is still running, when _ready would
    // refuse, so mRunningColumn lets those calls through.
    if (!mRunningColumn && !_ready(status)) return nullptr;
    if (status.code < 0) return nullptr;
    // The first match wins, so an ID held by a trigger or route hides the same ID further down.
    // The convert clock routes and the analog trigger are not searched here.
    if (auto* found = mStartTrigger->getAttributePtr(id, status)) return found;
    if (auto* found = mReferenceTrigger->getAttributePtr(id, status)) return found;
    if (auto* found = mPauseTrigger->getAttributePtr(id, status)) return found;
    if (auto* found = mSampleStopRoute->getAttributePtr(id, status)) return found;
    if (auto* found = mSampleOutputRoute->getAttributePtr(id, status)) return found;
    nQEXP200::iAttribute* own = nullptr;
    _forEachAttribute([&](nQEXP200::iAttribute& attribute) {
        // The visitor cannot stop early, so the null test keeps the first match.
        if (own == nullptr && attribute.getID() == id) own = &attribute;
    });
    if (own != nullptr) return own;
    return tTimingExpert::queryTimingAttributePtr(id, status);
}

// Writes the values the user asked for instead of coerced ones where it exports attributes
// directly. The lists here are separate from _forEachAttribute, so a new attribute must be added
// to both to be exported; mMaximumRate, m10911 and m10910 are visited there but not listed here.
void tAISampleLevelTimingExpert::exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                                        nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mStartTrigger->exportAttributes(writer, status);
    mStartTrigger->getDelayAttribute().exportUserDesiredValue(writer, status);
    mStartTrigger->getDelayUnitsAttribute().exportUserDesiredValue(writer, status);
    mReferenceTrigger->exportAttributes(writer, status);
    mReferenceTrigger->getCountAttribute().exportUserDesiredValue(writer, status);
    mPauseTrigger->exportAttributes(writer, status);
    using tExported = std::initializer_list<const nQEXP200::tAttributeBase*>;
    for (const auto* attribute :
         tExported{&mAcquisitionType, &mSamplesPerChannel, &mSampleTimingType}) {
        // Tested before each attribute, so that writing stops at the first failure.
        if (status.code < 0) return;
        attribute->exportUserDesiredValue(writer, status);
    }
    mSampleStopRoute->exportAttributes(writer, status);
    mSampleOutputRoute->exportAttributes(writer, status);
    for (const auto* attribute :
         tExported{&mSampleClockExport, &m10592, &mLinkedPrimitive, &mLinkKind, &mTimeout,
                   &mBlockMultiple, &m8941, &m8942, &mWaitMode}) {
        if (status.code < 0) return;
        attribute->exportUserDesiredValue(writer, status);
    }
    tTimingExpert::exportTimingAttributes(writer, status);
}

void tAISampleLevelTimingExpert::addSupportedSyncStrategies(
    nQEXP200::iItemAdder<std::string>& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // The engine tag decides which strategy is offered first: the reference clock for this engine,
    // the master timebase for the others. The mixed strategy is then added for both, unless the
    // first add failed.
    const bool newer = getDeviceModelRecord()->engineTag == nQVELRLP100::kEngineTagDravik;
    try {
        adder.add(newer ? "nQSYNC100::tReferenceClockSyncStrategy"
                        : "nQSYNC100::tMasterTimebaseSyncStrategy",
                  status);
        if (status.code < 0) return;
        adder.add("nQSYNC100::tMixedSyncStrategy", status);
    } catch (const std::bad_alloc&) {
        // Building the strategy names as strings can run out of memory, and the exception is
        // turned into a status code here instead of leaving the method.
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

}  // namespace nQVELX100
