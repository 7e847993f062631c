// The trigger experts of a task, from the base with its trigger type and routes to the start,
// reference and pause triggers, and the start trigger's delay.
#include "qmiox/tTriggerExpert.h"

#include <cmath>
#include <string>

#include "qexp/iTaskFacade.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/iChipAnalogTriggerSubExpert.h"
#include "qmiox/tAnalogEdgeTriggerExpert.h"
#include "qmiox/tAnalogLevelTriggerExpert.h"
#include "qmiox/tAnalogTriggerExpert.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/tEdgeTriggerExpert.h"
#include "qmiox/tLevelTriggerExpert.h"
#include "qmiox/tPauseTriggerExpert.h"
#include "qmiox/tReferenceTriggerExpert.h"
#include "qmiox/tStartTriggerExpert.h"
#include "qmiox/terminalNames.h"
#include "qmiox/triggerDelay.h"

namespace nQVELX100 {
namespace {

using nQVELR100::nQGLORN_1_0::tGenericStatusDescription;

constexpr const char* kSourceFile = kTriggerExpertSourceFile;

constexpr int32_t kErrTimingTypeWithoutTriggers = -200262;
constexpr int32_t kErrEmptyDigitalSource = -200797;
constexpr int32_t kErrNoAnalogTriggerHardware = -200214;
constexpr int32_t kErrDelayBlocked = -200436;
constexpr int32_t kErrReferenceTriggerNotAllowed = -200358;

constexpr int32_t kErrUnknownTickRate = -200149;
constexpr int32_t kErrDelayBelowMinimum = -200333;
constexpr int32_t kErrDelayAboveMaximum = -200334;

using tName = tTriggerExpert::tName;
using tDescription = iTriggerAttributeDescriptionSetter::tDescription;

// The constructors receive the task facade as a plain tObject, but setOwner needs its iTaskFacade
// side, which this cast looks up.
nQEXP200::iTaskFacade* ownerOf(nQOBJ100::tObject* taskFacade) {
    return nQOBJ100::checkedCast<nQEXP200::iTaskFacade>(taskFacade);
}

// Compares with the named empty terminal, so that the trigger code has one definition of an empty
// source.
bool isEmptyName(const tName& name) { return name == terminalName(kTerminalEmpty); }

// Ticks are counted up from the eighth decimal, so that a delay a rounding error above a whole
// count does not cost one more tick.
uint32_t roundTicksUp(double ticks) {
    // A count of 1000.000000001 becomes 100000000000 units of 1e-8 after the inner floor, so the
    // outer ceil gives 1000 and not 1001. A real fraction survives: 1000.5 becomes 1001.
    const double rounded = std::ceil(std::floor(ticks / 1e-8) * 1e-8);
    // Converting a double outside the range of uint32_t is undefined in C++, so large counts stop
    // at the maximum here, before the cast.
    if (rounded > 4294967295.0) return 4294967295u;
    // Written as a negation so that NaN, which fails every ordered comparison, goes to 0 together
    // with the negative counts.
    if (!(rounded >= 0.0)) return 0;
    return static_cast<uint32_t>(rounded);
}

}  // namespace

// The reverse of the conversion in convertStartTriggerDelay, used to express limits and rounded
// results in the user's units. At a tick rate of 2e7, 200 ticks are 1e-5 seconds, or 10 periods of
// a 1e6 reference rate. The two switches over the units have to be changed together.
double ticksToDelay(double ticks, int32_t units, const f64k& referenceRate, const f64k& tickRate,
                    nQSTAT100::tStatus2& status) {
    switch (units) {
        case kDelayUnitsSeconds:
            return ticks / tickRate.getValue(status);
        case kDelayUnitsTicks:
            return ticks;
        case kDelayUnitsReferencePeriods:
            return referenceRate.getValue(status) * ticks / tickRate.getValue(status);
        // Unknown units have no conversion and give 0, which is also the count
        // convertStartTriggerDelay starts from for them.
        default:
            return 0.0;
    }
}

void convertStartTriggerDelay(nQEXP200::tAttribute<double>& delay, int32_t units,
                              const f64k& referenceRate, const f64k& tickRate, uint32_t minimum,
                              uint32_t maximum, uint32_t& ticks, nQSTAT100::tStatus2& status) {
    const double value = delay.getCoercedValue(status);
    // Only these two units are converted through the tick rate. A delay given in ticks works even
    // when the tick rate is unknown.
    const bool byRate = units == kDelayUnitsSeconds || units == kDelayUnitsReferencePeriods;
    // The caller's tick count stays as it was, since no count can be derived.
    if (byRate && !tickRate.isKnown()) {
        nQVELR100::setError(status, kErrUnknownTickRate, kSourceFile, 1412);
        return;
    }
    // A delay of 1e-5 seconds at a tick rate of 2e7 makes 200 ticks, and so do 10 periods of a 1e6
    // reference clock: 2e7 * 10 / 1e6. Units other than these three keep the 0 and are then judged
    // against the minimum like any other count.
    double count = 0.0;
    if (units == kDelayUnitsSeconds)
        count = tickRate.getValue(status) * value;
    else if (units == kDelayUnitsTicks)
        count = value;
    else if (units == kDelayUnitsReferencePeriods)
        count = tickRate.getValue(status) * value / referenceRate.getValue(status);

    // A NaN delay counts as too short: it must not reach the integer conversion.
    if (std::isnan(count) || count < minimum) {
        tGenericStatusDescription description;
        description.addPropertyAndDoubleValue(delay.getID(), value);
        // The limit is reported in the units the user chose. A minimum of 2 ticks at 2e7 appears
        // as 1e-7 when the delay is in seconds.
        description.addDoubleReportItem(
            nQVELR100::nQGLORN_1_0::kItemRangeMinimum,
            ticksToDelay(minimum, units, referenceRate, tickRate, status));
        nQVELR100::setError(status, kErrDelayBelowMinimum, kSourceFile, 1431, &description);
        // The count is clamped although the error is already set, so that ticks leaves with a
        // value inside the range. The upper limit is handled the same way.
        count = minimum;
    } else if (count > maximum) {
        tGenericStatusDescription description;
        description.addPropertyAndDoubleValue(delay.getID(), value);
        description.addDoubleReportItem(
            nQVELR100::nQGLORN_1_0::kItemRangeMaximum,
            ticksToDelay(maximum, units, referenceRate, tickRate, status));
        nQVELR100::setError(status, kErrDelayAboveMaximum, kSourceFile, 1439, &description);
        count = maximum;
    }

    // Rounding up after the range check cannot leave the range: the maximum is a whole number, and
    // a count at or below it rounds up to the maximum at most.
    ticks = roundTicksUp(count);
    // The hardware counts whole ticks, so the delay is turned back into the user's units and shown
    // to the user. A request of 1.003e-5 seconds at 2e7 is 200.6 ticks, becomes 201 and is stored
    // as 1.005e-5.
    const double achieved = ticksToDelay(ticks, units, referenceRate, tickRate, status);
    // An unchanged delay is not written again, and after a fatal error the user's value is left
    // alone.
    if (status.isNotFatal() && achieved != delay.peekCoercedValue())
        delay.setCoercedValue(achieved, status);
}

// ---- trigger base -------------------------------------------------------------------------

tTriggerExpert::tTriggerExpert(nQOBJ100::tObject* taskFacade,
                               nQRTX220::iTerminalUtilities* utilities,
                               const nQOBJ100::tGUID& device,
                               iRouteSpecifierStrategyParamBlock* parameterBlock,
                               nQATTR100::tAttributeID triggerTypeID,
                               nQATTR100::tAttributeID outputTerminalsID,
                               nQSTAT100::tStatus2& status)
    : mTriggerType(triggerTypeID) {
    // The base has two routes: one exports the trigger's signal to terminals, and mRoute leads a
    // source to the trigger terminal. The edge and level classes override getRouteExpert to answer
    // their input route in place of mRoute.
    mTriggerType.setOwner(ownerOf(taskFacade));
    mOutputRoute.initialize(taskFacade, utilities, &device, outputTerminalsID, parameterBlock,
                            status);
    mRoute.initialize(taskFacade, utilities, &device, parameterBlock, status);
}

tTriggerExpert::~tTriggerExpert() = default;

// Reads the type with a status of its own, because the description setters that call it have no
// status to pass and run while an error is already being reported.
int32_t tTriggerExpert::_triggerType() {
    nQSTAT100::tStatus2 scratch;
    return mTriggerType.getCoercedValue(scratch);
}

// The strings record a failed allocation in themselves, so it has to be asked for. All three are
// tested before any of them is used to make a route.
void tTriggerExpert::_checkNames(const tName& defaultSource, const tName& triggerTerminal,
                                 const tName& exportedSignal, nQSTAT100::tStatus2& status) {
    if (defaultSource.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 121);
    if (triggerTerminal.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 123);
    if (exportedSignal.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 125);
}

// The one attribute each trigger has, so the base can describe it for all. It needs no check of
// the type, unlike the setters in the derived classes.
void tTriggerExpert::setTriggerTypeDescription(tDescription& description) {
    description.addPropertyAndEnumValue(mTriggerType.getID(), _triggerType());
}
// The setters from here on add nothing, since the base has none of these attributes. Derived
// classes override the ones they can answer, which lets a reporter call any setter on any trigger
// without asking for its type.
void tTriggerExpert::setSourceDescription(tDescription&) {}
void tTriggerExpert::setEdgeOrLevelDescription(tDescription&) {}
void tTriggerExpert::setLevelDescription(tDescription&) {}
void tTriggerExpert::setHysteresisDescription(tDescription&) {}
void tTriggerExpert::setWindowConditionDescription(tDescription&) {}
void tTriggerExpert::setWindowTopDescription(tDescription&) {}
void tTriggerExpert::setWindowBottomDescription(tDescription&) {}
void tTriggerExpert::setSourceChannelDescription(tDescription&) {}
void tTriggerExpert::setCouplingDescription(tDescription&) {}

// Shared code reaches the routes through these two getters and not through the members. That is
// how a derived class puts its own input route, or an output route that does nothing, in their
// place.
tRouteExpert& tTriggerExpert::getRouteExpert() { return mRoute; }
tOutputRouteExpert& tTriggerExpert::getOutputRouteExpert() { return mOutputRoute; }

nQEXP200::iAttribute* tTriggerExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                      nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // The trigger's own type is compared first, then the output route and the input route are
    // asked in turn. The last answer is returned as it is, null included.
    if (id == mTriggerType.getID()) return &mTriggerType;
    if (nQEXP200::iAttribute* found = getOutputRouteExpert().getAttributePtr(id, status))
        return found;
    return getRouteExpert().getAttributePtr(id, status);
}

void tTriggerExpert::verify(tTypeAttribute& timingType, const tName& defaultSource,
                            const tName& triggerTerminal, const tName& exportedSignal,
                            nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    _checkNames(defaultSource, triggerTerminal, exportedSignal, status);
    // Tested again because _checkNames may just have set an error, and a name that failed to
    // allocate must not reach a route.
    if (status.isFatal()) return;
    const int32_t type = mTriggerType.getCoercedValue(status);
    // Without a trigger the default source drives the trigger terminal. The derived classes choose
    // that source: start and reference triggers pass the software terminal, the pause trigger the
    // high one.
    if (type == kTriggerTypeNone) {
        getRouteExpert().setRoute(defaultSource, triggerTerminal, kSignalUnchanged, status);
    } else {
        // For every other type the derived class has already made the route before calling down
        // here. What remains is to refuse a timing type that cannot be combined with a trigger,
        // and both attributes are named in the report.
        const int32_t timing = timingType.getCoercedValue(status);
        if (timing == kTimingTypeWithoutTriggers) {
            nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
            description.addPropertyAndEnumValue(mTriggerType.getID(), type);
            description.addPropertyAndEnumValue(timingType.getID(), timing);
            nQVELR100::setError(status, kErrTimingTypeWithoutTriggers, kSourceFile, 176,
                                &description);
        }
    }
    // Runs also after a refused type, and then does nothing.
    getOutputRouteExpert().exportSignal(exportedSignal, kSignalUnchanged, status, nullptr);
}

// ---- digital edge and level -----------------------------------------------------------------

namespace {

// A digital input route's source and polarity as trigger attributes, described only while
// the trigger has the digital type.
template <class tInputRoute>
void describeDigitalSource(tInputRoute& route, tDescription& description) {
    // Errors met while describing go to a scratch status, so they cannot disturb the one being
    // reported.
    nQSTAT100::tStatus2 scratch;
    // Qualified before it is read, so the description shows the name in the form the route works
    // with.
    route.qualifySource(scratch);
    auto& source = route.getSourceAttribute();
    // An empty name would say nothing in a message, so in that case only the attribute's ID is
    // given.
    const tName& name = source.getCoercedValue(scratch);
    if (!isEmptyName(name))
        description.addPropertyAndStringValue(source.getID(), name.str());
    else
        description.addPropertyIDItem(nQVELR100::nQGLORN_1_0::kItemAttributeID, source.getID());
}

// An enumeration value can always be shown, so there is no counterpart to the empty source name.
template <class tInputRoute>
void describeDigitalPolarity(tInputRoute& route, tDescription& description) {
    nQSTAT100::tStatus2 scratch;
    auto& polarity = route.getPolarityAttribute();
    description.addPropertyAndEnumValue(polarity.getID(), polarity.getCoercedValue(scratch));
}

// The digital route's source, refused when it is the empty name; false when it was.
template <class tInputRoute>
bool routeDigitalSource(tInputRoute& route, iTriggerAttributeDescriptionSetter& trigger,
                        const tName& triggerTerminal, uint32_t line, nQSTAT100::tStatus2& status) {
    // An empty source cannot be routed, so it is refused here with the attribute named. The
    // description is asked of the trigger and not built from the route, so the message matches the
    // one the trigger gives elsewhere.
    if (isEmptyName(route.getSourceAttribute().getCoercedValue(status))) {
        tDescription description;
        trigger.setSourceDescription(description);
        nQVELR100::setError(status, kErrEmptyDigitalSource, kSourceFile, line, &description);
        return false;
    }
    route.routeSourceWithPolarity(triggerTerminal, status);
    return true;
}

}  // namespace

tEdgeTriggerExpert::tEdgeTriggerExpert(
    nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
    const nQOBJ100::tGUID& device, iRouteSpecifierStrategyParamBlock* parameterBlock,
    nQATTR100::tAttributeID triggerTypeID, nQATTR100::tAttributeID outputTerminalsID,
    nQATTR100::tAttributeID sourceID, nQATTR100::tAttributeID edgeID, nQSTAT100::tStatus2& status)
    : tTriggerExpert(taskFacade, utilities, device, parameterBlock, triggerTypeID,
                     outputTerminalsID, status),
      // "" and "OnboardClock" are trigger sources like any other: no default replaces them.
      mInputRoute(taskFacade, utilities, &device, sourceID, edgeID, parameterBlock, status, 0) {}

tEdgeTriggerExpert::~tEdgeTriggerExpert() = default;

// Describes the digital source only while the trigger has the digital edge type. The analog
// classes pass types they do not handle down to this method, and for those it adds nothing.
void tEdgeTriggerExpert::setSourceDescription(tDescription& description) {
    if (_triggerType() == kTriggerTypeDigitalEdge) describeDigitalSource(mInputRoute, description);
}

void tEdgeTriggerExpert::setEdgeOrLevelDescription(tDescription& description) {
    if (_triggerType() == kTriggerTypeDigitalEdge)
        describeDigitalPolarity(mInputRoute, description);
}

// With this override the shared verify and getAttributePtr of the base work on the input route,
// which also knows the source and the edge.
tRouteExpert& tEdgeTriggerExpert::getRouteExpert() { return mInputRoute; }
tEdgeInvertableInputRouteExpert& tEdgeTriggerExpert::getInputRouteExpert() { return mInputRoute; }

void tEdgeTriggerExpert::verify(tTypeAttribute& timingType, const tName& defaultSource,
                                const tName& triggerTerminal, const tName& exportedSignal,
                                nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // The names are checked here although the base checks them again, because routeDigitalSource
    // uses the trigger terminal before the base gets its turn.
    _checkNames(defaultSource, triggerTerminal, exportedSignal, status);
    if (status.isFatal()) return;
    // The digital route is made before the base runs. A refused source returns at once, so nothing
    // is exported for it; on other types the base does all the work.
    if (mTriggerType.getCoercedValue(status) == kTriggerTypeDigitalEdge &&
        !routeDigitalSource(mInputRoute, *this, triggerTerminal, 254, status))
        return;
    tTriggerExpert::verify(timingType, defaultSource, triggerTerminal, exportedSignal, status);
}

// The attribute IDs are constants of this class. tEdgeTriggerExpert takes them as arguments
// because start and reference triggers share it with different IDs.
tLevelTriggerExpert::tLevelTriggerExpert(nQOBJ100::tObject* taskFacade,
                                         nQRTX220::iTerminalUtilities* utilities,
                                         const nQOBJ100::tGUID& device,
                                         iRouteSpecifierStrategyParamBlock* parameterBlock,
                                         nQSTAT100::tStatus2& status)
    : tTriggerExpert(taskFacade, utilities, device, parameterBlock, kTriggerTypeID,
                     kOutputTerminalsID, status),
      mInputRoute(taskFacade, utilities, &device, kSourceID, kLevelID, parameterBlock, status, 1,
                  0) {}

tLevelTriggerExpert::~tLevelTriggerExpert() = default;

// The level counterpart of the edge version: silent unless the type is digital level, so the
// analog class can fall back on it.
void tLevelTriggerExpert::setSourceDescription(tDescription& description) {
    if (_triggerType() == kTriggerTypeDigitalLevel) describeDigitalSource(mInputRoute, description);
}

void tLevelTriggerExpert::setEdgeOrLevelDescription(tDescription& description) {
    if (_triggerType() == kTriggerTypeDigitalLevel)
        describeDigitalPolarity(mInputRoute, description);
}

// Puts the level-sensitive input route in place of the base's plain one for the shared code.
tRouteExpert& tLevelTriggerExpert::getRouteExpert() { return mInputRoute; }
tLevelInvertableInputRouteExpert& tLevelTriggerExpert::getInputRouteExpert() { return mInputRoute; }

void tLevelTriggerExpert::verify(tTypeAttribute& timingType, const tName& defaultSource,
                                 const tName& triggerTerminal, const tName& exportedSignal,
                                 nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    _checkNames(defaultSource, triggerTerminal, exportedSignal, status);
    if (status.isFatal()) return;
    // Same order as in the edge trigger: a digital level source is routed first, and an empty one
    // ends the call before the base can export the signal.
    if (mTriggerType.getCoercedValue(status) == kTriggerTypeDigitalLevel &&
        !routeDigitalSource(mInputRoute, *this, triggerTerminal, 312, status))
        return;
    tTriggerExpert::verify(timingType, defaultSource, triggerTerminal, exportedSignal, status);
}

// ---- the analog attributes ----------------------------------------------------------------

template <class tConditionEnum, class tWindowConditionEnum>
tAnalogTriggerAttributes<tConditionEnum, tWindowConditionEnum>::tAnalogTriggerAttributes(
    nQOBJ100::tObject* taskFacade, const tAnalogTriggerAttributeIDs& ids,
    nQSTAT100::tStatus2& status)
    : source(ids.source, status),
      condition(ids.condition),
      level(ids.level),
      hysteresis(ids.hysteresis),
      coupling(ids.coupling),
      windowSource(ids.windowSource, status),
      windowCondition(ids.windowCondition),
      windowTop(ids.windowTop),
      windowBottom(ids.windowBottom),
      windowCoupling(ids.windowCoupling) {
    // All ten attributes belong to the same task. The casts give the list one element type, since
    // the attributes hold different value types. An attribute added to the struct must also be
    // added here, in find and in exportUserDesiredValues.
    nQEXP200::iTaskFacade* owner = ownerOf(taskFacade);
    for (nQEXP200::tAttributeBase* attribute :
         {static_cast<nQEXP200::tAttributeBase*>(&source),
          static_cast<nQEXP200::tAttributeBase*>(&condition),
          static_cast<nQEXP200::tAttributeBase*>(&level),
          static_cast<nQEXP200::tAttributeBase*>(&hysteresis),
          static_cast<nQEXP200::tAttributeBase*>(&coupling),
          static_cast<nQEXP200::tAttributeBase*>(&windowSource),
          static_cast<nQEXP200::tAttributeBase*>(&windowCondition),
          static_cast<nQEXP200::tAttributeBase*>(&windowTop),
          static_cast<nQEXP200::tAttributeBase*>(&windowBottom),
          static_cast<nQEXP200::tAttributeBase*>(&windowCoupling)})
        attribute->setOwner(owner);
}

// Gives null for an ID that is not among the ten, so the caller can go on looking in the trigger's
// other parts.
template <class tConditionEnum, class tWindowConditionEnum>
nQEXP200::iAttribute* tAnalogTriggerAttributes<tConditionEnum, tWindowConditionEnum>::find(
    nQATTR100::tAttributeID id) {
    nQEXP200::iAttribute* const all[] = {
        &source,       &condition,       &level,     &hysteresis,   &coupling,
        &windowSource, &windowCondition, &windowTop, &windowBottom, &windowCoupling};
    for (nQEXP200::iAttribute* attribute : all)
        if (attribute->getID() == id) return attribute;
    return nullptr;
}

template <class tConditionEnum, class tWindowConditionEnum>
void tAnalogTriggerAttributes<tConditionEnum, tWindowConditionEnum>::exportUserDesiredValues(
    nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) {
    const nQEXP200::iAttribute* const all[] = {
        &source,       &condition,       &level,     &hysteresis,   &coupling,
        &windowSource, &windowCondition, &windowTop, &windowBottom, &windowCoupling};
    // Exports each attribute whatever the trigger type is, so settings for a type that is not
    // selected now are kept as well. The order of the array is the order of writing.
    for (const nQEXP200::iAttribute* attribute : all)
        attribute->exportUserDesiredValue(writer, status);
}

// The three overloads are chosen by the attribute's value type, so a caller names only the
// attribute and gets the fitting text, number or enumeration item.
template <class tConditionEnum, class tWindowConditionEnum>
void tAnalogTriggerAttributes<tConditionEnum, tWindowConditionEnum>::describe(
    nQEXP200::tAttribute<tName>& attribute, tDescription& description) {
    nQSTAT100::tStatus2 scratch;
    description.addPropertyAndStringValue(attribute.getID(),
                                          attribute.getCoercedValue(scratch).str());
}

template <class tConditionEnum, class tWindowConditionEnum>
void tAnalogTriggerAttributes<tConditionEnum, tWindowConditionEnum>::describe(
    nQEXP200::tAttribute<double>& attribute, tDescription& description) {
    nQSTAT100::tStatus2 scratch;
    description.addPropertyAndDoubleValue(attribute.getID(), attribute.getCoercedValue(scratch));
}

template <class tConditionEnum, class tWindowConditionEnum>
void tAnalogTriggerAttributes<tConditionEnum, tWindowConditionEnum>::describe(
    nQEXP200::tAttribute<int32_t>& attribute, tDescription& description) {
    // Conditions and couplings are both stored as int32_t, so they all arrive here and are shown
    // as enumeration values.
    nQSTAT100::tStatus2 scratch;
    description.addPropertyAndEnumValue(attribute.getID(), attribute.getCoercedValue(scratch));
}

// Called for a board without the analog trigger circuit. It looks at what the user has set and not
// at the trigger type, so a digital trigger with a leftover analog level is refused too.
template <class tConditionEnum, class tWindowConditionEnum>
void tAnalogTriggerAttributes<tConditionEnum, tWindowConditionEnum>::refuseWithoutHardware(
    nQSTAT100::tStatus2& status) {
    tDescription description;
    bool refused = false;
    nQSTAT100::tStatus2 scratch;
    // Does two jobs: it tells the line that calls it whether to describe the attribute, and it
    // remembers in refused that at least one was set.
    const auto set = [&](const nQEXP200::tAttributeBase& attribute) {
        const bool isSet = attribute.getState() != nQEXP200::iAttribute::kStateDefault;
        refused = refused || isSet;
        return isSet;
    };
    // The conditions are reported as doubles, the couplings as enumeration values.
    const auto asDouble = [&](nQEXP200::tAttribute<int32_t>& attribute) {
        description.addPropertyAndDoubleValue(attribute.getID(),
                                              attribute.getCoercedValue(scratch));
    };
    if (set(source)) describe(source, description);
    if (set(condition)) asDouble(condition);
    if (set(level)) describe(level, description);
    if (set(hysteresis)) describe(hysteresis, description);
    if (set(coupling)) describe(coupling, description);
    if (set(windowSource)) describe(windowSource, description);
    if (set(windowCondition)) asDouble(windowCondition);
    if (set(windowTop)) describe(windowTop, description);
    if (set(windowBottom)) describe(windowBottom, description);
    if (set(windowCoupling)) describe(windowCoupling, description);
    // One error covers everything that was set. If the user set only a level and a coupling, the
    // description holds those two and -200214 is reported once. With all ten in their default
    // state nothing is reported, so other triggers work on such a board.
    if (refused)
        nQVELR100::setError(status, kErrNoAnalogTriggerHardware, kSourceFile, 433, &description);
}

// The member templates are defined in this source file, so other source files can link only
// against the variants instantiated here: one for edge triggers and one for level triggers. A new
// pair of enumerations needs its own line.
template class tAnalogTriggerAttributes<nQATTR100::tSlope, nQATTR100::tWindowTriggerCondition1>;
template class tAnalogTriggerAttributes<nQATTR100::tActiveLevel,
                                        nQATTR100::tWindowTriggerCondition2>;

namespace {

// The first two steps of an analog trigger's verification: the names, and the analog
// attributes on a board without the circuit. False when the status then holds an error
// from the names.
template <class tAttributes>
bool beginAnalogVerify(tAttributes& analog, uint32_t hasAnalogTrigger, const tName& defaultSource,
                       const tName& triggerTerminal, const tName& exportedSignal,
                       nQSTAT100::tStatus2& status) {
    // Repeats the name checks of the trigger base, because the analog code uses the names before
    // it calls down to the base.
    if (status.isFatal()) return false;
    if (defaultSource.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 461);
    if (triggerTerminal.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 463);
    if (exportedSignal.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 465);
    if (status.isFatal()) return false;
    // A refusal does not stop the caller: the result is still true, and the following steps
    // receive the status with the error in it.
    if (hasAnalogTrigger == 0) analog.refuseWithoutHardware(status);
    return true;
}

// A digital source that the board's chip may share with analog triggering is claimed.
template <class tInputRoute>
void claimDigitalSource(tInputRoute& route, tAnalogTriggerSubExpert& subExpert,
                        iTriggerAttributeDescriptionSetter& trigger, nQSTAT100::tStatus2& status) {
    // The claim is made only on boards with a chip sub-expert. The trigger goes along so that a
    // conflict can be described with its own attributes.
    const tName& name = route.getSourceAttribute().getCoercedValue(status);
    if (status.isNotFatal() && subExpert.getChipSubExpert() != nullptr)
        subExpert.getChipSubExpert()->claimDigitalSource(name, trigger, status);
}

}  // namespace

// ---- analog edge and level ------------------------------------------------------------------

uint32_t tAnalogEdgeTriggerKind::levelCondition(int32_t slope) {
    // Translates the slope for the comparator: rising becomes the below-level condition, and any
    // other value becomes above-level. The level kind further down needs no such step.
    return slope == kSlopeRising ? tAnalogTriggerSubExpert::kConditionBelowLevel
                                 : tAnalogTriggerSubExpert::kConditionAboveLevel;
}

// Both window conditions use the same entering comparison. Leaving is the inverted signal of
// entering, so the difference lies in the route's polarity and not in the comparator setting.
tAnalogWindowRoute tAnalogEdgeTriggerKind::windowRoute(int32_t windowCondition) {
    return {tAnalogTriggerSubExpert::kWindowEntering,
            windowCondition == kWindowEnteringCondition ? kSignalUnchanged : kSignalInverted};
}

// The value passes through with a cast alone, so the user's level condition and the sub-expert's
// condition must keep the same numbers.
uint32_t tAnalogLevelTriggerKind::levelCondition(int32_t condition) {
    return static_cast<uint32_t>(condition);
}

// Leaving is again entering with the signal inverted. Unlike in the edge kind, any other condition
// is passed on by its number and routed unchanged.
tAnalogWindowRoute tAnalogLevelTriggerKind::windowRoute(int32_t windowCondition) {
    if (windowCondition == kWindowLeavingCondition)
        return {tAnalogTriggerSubExpert::kWindowEntering, kSignalInverted};
    return {static_cast<uint32_t>(windowCondition), kSignalUnchanged};
}

template <class tKind>
tAnalogTriggerExpert<tKind>::~tAnalogTriggerExpert() = default;

template <class tKind>
void tAnalogTriggerExpert<tKind>::setSourceDescription(tDescription& description) {
    // Analog and window triggers have separate source attributes, so the type decides which one a
    // message names. Other types go to the digital base, which checks for its own type.
    switch (this->_triggerType()) {
        case tKind::kAnalogType:
            mAnalog.describe(mAnalog.source, description);
            break;
        case kTriggerTypeAnalogWindow:
            mAnalog.describe(mAnalog.windowSource, description);
            break;
        default:
            tDigitalBase::setSourceDescription(description);
    }
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::setEdgeOrLevelDescription(tDescription& description) {
    // A window trigger has its condition described by setWindowConditionDescription. Here it falls
    // to the digital base, which adds nothing for it.
    if (this->_triggerType() == tKind::kAnalogType)
        mAnalog.describe(mAnalog.condition, description);
    else
        tDigitalBase::setEdgeOrLevelDescription(description);
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::setLevelDescription(tDescription& description) {
    // The level has a meaning only for the plain analog type. For a window trigger the top and
    // bottom take its place, and the setters for those test for the window type in the same way.
    if (this->_triggerType() == tKind::kAnalogType) mAnalog.describe(mAnalog.level, description);
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::setHysteresisDescription(tDescription& description) {
    if (this->_triggerType() == tKind::kAnalogType)
        mAnalog.describe(mAnalog.hysteresis, description);
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::setWindowConditionDescription(tDescription& description) {
    // The opposite test to the level and hysteresis setters: the window attributes are described
    // for the window type alone, so a message lists just the settings in force.
    if (this->_triggerType() == kTriggerTypeAnalogWindow)
        mAnalog.describe(mAnalog.windowCondition, description);
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::setWindowTopDescription(tDescription& description) {
    if (this->_triggerType() == kTriggerTypeAnalogWindow)
        mAnalog.describe(mAnalog.windowTop, description);
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::setWindowBottomDescription(tDescription& description) {
    if (this->_triggerType() == kTriggerTypeAnalogWindow)
        mAnalog.describe(mAnalog.windowBottom, description);
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::setCouplingDescription(tDescription& description) {
    // Both analog types have a coupling, each in its own attribute. The two tests exclude each
    // other, and a digital type adds nothing.
    const int32_t type = this->_triggerType();
    if (type == tKind::kAnalogType) mAnalog.describe(mAnalog.coupling, description);
    if (type == kTriggerTypeAnalogWindow) mAnalog.describe(mAnalog.windowCoupling, description);
}

template <class tKind>
nQEXP200::iAttribute* tAnalogTriggerExpert<tKind>::getAttributePtr(nQATTR100::tAttributeID id,
                                                                   nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // Looks through the analog attributes first and then goes straight to the trigger base.
    // Nothing is missed by this, because the base asks getRouteExpert, which answers the digital
    // input route with its source and polarity.
    if (nQEXP200::iAttribute* found = mAnalog.find(id)) return found;
    return tTriggerExpert::getAttributePtr(id, status);
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::exportAttributes(nQOBJ100::iObjectWriter& writer,
                                                   nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // The output route is fetched through its getter, so a pause trigger, which answers a route
    // without function, writes no output terminals. The explicit this is needed because the
    // members come from a base that depends on the template argument.
    this->mTriggerType.exportUserDesiredValue(writer, status);
    this->getOutputRouteExpert().exportAttributes(writer, status);
    this->getInputRouteExpert().exportAttributes(writer, status);
    mAnalog.exportUserDesiredValues(writer, status);
}

template <class tKind>
nQEXP200::tAttribute<tName>* tAnalogTriggerExpert<tKind>::getAnalogSourceChannelAttribute(
    tAnalogTriggerSubExpert& subExpert, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    const int32_t type = this->mTriggerType.getCoercedValue(status);
    // Gives the source attribute in force for the current type; digital triggers and no trigger
    // have none.
    nQEXP200::tAttribute<tName>* source = type == tKind::kAnalogType         ? &mAnalog.source
                                          : type == kTriggerTypeAnalogWindow ? &mAnalog.windowSource
                                                                             : nullptr;
    // The null test must come first, since the second half dereferences the pointer. A source with
    // its own dedicated input is no channel, so the answer is null for it as well.
    if (source == nullptr || subExpert.isDedicatedSource(*source, status)) return nullptr;
    return source;
}

template <class tKind>
void tAnalogTriggerExpert<tKind>::verify(tTypeAttribute& timingType,
                                         tAnalogTriggerSubExpert& subExpert,
                                         tAnalogTriggerSource* sourceChannel,
                                         const tName& defaultSource, const tName& triggerTerminal,
                                         const tName& exportedSignal, nQSTAT100::tStatus2& status) {
    if (!beginAnalogVerify(mAnalog, mHasAnalogTrigger, defaultSource, triggerTerminal,
                           exportedSignal, status))
        return;
    // The source is configured before the level or window, as those settings are applied to that
    // source. A digital trigger has no analog source and only claims its digital one.
    const int32_t type = this->mTriggerType.getCoercedValue(status);
    tAnalogTriggerSource* source = sourceChannel;
    if (type == tKind::kAnalogType)
        subExpert.configureSource(mAnalog.source, mAnalog.coupling, *this, source, status);
    else if (type == kTriggerTypeAnalogWindow)
        subExpert.configureSource(mAnalog.windowSource, mAnalog.windowCoupling, *this, source,
                                  status);
    else if (type == tKind::kDigitalType)
        claimDigitalSource(this->mInputRoute, subExpert, *this, status);

    // Either analog type reaches the trigger terminal through the comparator's event, so the
    // user's source is not routed there itself.
    const tName& comparison = terminalName(kTerminalAnalogComparisonEvent);
    if (type == tKind::kAnalogType) {
        const uint32_t condition = tKind::levelCondition(mAnalog.condition.getCoercedValue(status));
        // Without a source there is nothing to apply the level to, so that step is left out. The
        // comparison event is routed all the same.
        if (source != nullptr)
            subExpert.configureLevelAndHysteresis(condition, mAnalog.level, mAnalog.hysteresis,
                                                  *source, *this, status);
        this->getRouteExpert().setRoute(comparison, triggerTerminal, kSignalUnchanged, status);
    } else if (type == kTriggerTypeAnalogWindow) {
        // One call yields both halves of the window setting: the condition goes to the comparator
        // and the modifiers to the route. Dropping the modifiers would make a leaving trigger act
        // like an entering one.
        const tAnalogWindowRoute window =
            tKind::windowRoute(mAnalog.windowCondition.getCoercedValue(status));
        if (source != nullptr)
            subExpert.configureWindow(window.condition, mAnalog.windowTop, mAnalog.windowBottom,
                                      *source, *this, status);
        this->getRouteExpert().setRoute(comparison, triggerTerminal, window.modifiers, status);
    }
    // Comes last, because it ends by exporting the signal. For an analog type its digital step
    // does nothing, and the base checks the timing type; with no trigger the base routes the
    // default source.
    tDigitalBase::verify(timingType, defaultSource, triggerTerminal, exportedSignal, status);
}

// As with the attributes above, the templates live in this source file and are made available for
// exactly these two kinds.
template class tAnalogTriggerExpert<tAnalogEdgeTriggerKind>;
template class tAnalogTriggerExpert<tAnalogLevelTriggerKind>;

// Takes the trigger, terminal and digital IDs as arguments and hands them through to the edge
// base, since the start and reference triggers use this class with different sets.
tAnalogEdgeTriggerExpert::tAnalogEdgeTriggerExpert(
    nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
    const nQOBJ100::tGUID& device, iRouteSpecifierStrategyParamBlock* parameterBlock,
    uint32_t hasAnalogTrigger, nQATTR100::tAttributeID triggerTypeID,
    nQATTR100::tAttributeID outputTerminalsID, nQATTR100::tAttributeID digitalSourceID,
    nQATTR100::tAttributeID digitalEdgeID, const tAnalogTriggerAttributeIDs& analogIDs,
    nQSTAT100::tStatus2& status)
    : tAnalogTriggerExpert(taskFacade, utilities, device, parameterBlock, hasAnalogTrigger,
                           analogIDs, status, triggerTypeID, outputTerminalsID, digitalSourceID,
                           digitalEdgeID) {}

tAnalogEdgeTriggerExpert::~tAnalogEdgeTriggerExpert() = default;

// Only the analog IDs vary here. The type, source and level IDs are constants of the level base.
tAnalogLevelTriggerExpert::tAnalogLevelTriggerExpert(
    nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
    const nQOBJ100::tGUID& device, iRouteSpecifierStrategyParamBlock* parameterBlock,
    uint32_t hasAnalogTrigger, const tAnalogTriggerAttributeIDs& analogIDs,
    nQSTAT100::tStatus2& status)
    : tAnalogTriggerExpert(taskFacade, utilities, device, parameterBlock, hasAnalogTrigger,
                           analogIDs, status) {}

tAnalogLevelTriggerExpert::~tAnalogLevelTriggerExpert() = default;

// ---- start, reference and pause ----------------------------------------------------------------

namespace {

// The analog types and no trigger are accepted for all three triggers; the digital type is given
// by the caller. So a start trigger takes a digital edge but refuses a digital level, and a pause
// trigger does the reverse.
bool isAcceptedType(int32_t type, int32_t digitalType) {
    return type == kTriggerTypeAnalogEdge || type == kTriggerTypeAnalogLevel ||
           type == kTriggerTypeAnalogWindow || type == digitalType || type == kTriggerTypeNone;
}

}  // namespace

tStartTriggerExpert::tStartTriggerExpert(nQOBJ100::tObject* taskFacade,
                                         nQRTX220::iTerminalUtilities* utilities,
                                         const nQOBJ100::tGUID& device,
                                         iRouteSpecifierStrategyParamBlock* parameterBlock,
                                         uint32_t hasAnalogTrigger, nQSTAT100::tStatus2& status)
    : tAnalogEdgeTriggerExpert(taskFacade, utilities, device, parameterBlock, hasAnalogTrigger,
                               kTriggerTypeID, kOutputTerminalsID, kDigitalSourceID, kDigitalEdgeID,
                               kAnalogIDs, status),
      mDelay(kDelayID),
      mDelayUnits(kDelayUnitsID) {
    // The base constructor gave the task to its own attributes only, so the two added by this
    // class need it here.
    mDelay.setOwner(ownerOf(taskFacade));
    mDelayUnits.setOwner(ownerOf(taskFacade));
}

tStartTriggerExpert::~tStartTriggerExpert() = default;

nQEXP200::iAttribute* tStartTriggerExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                           nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // The delay and its units are known to this class alone, so they are tested before the search
    // goes on through the analog attributes, the type and the routes.
    if (id == mDelay.getID()) return &mDelay;
    if (id == mDelayUnits.getID()) return &mDelayUnits;
    return tAnalogEdgeTriggerExpert::getAttributePtr(id, status);
}

void tStartTriggerExpert::verify(tTypeAttribute& timingType, tAnalogTriggerSubExpert& subExpert,
                                 const f64k& referenceRate, const f64k& tickRate,
                                 nQEXP200::tAttribute<tName>* delayBlocking, uint32_t minimumTicks,
                                 uint32_t maximumTicks, uint32_t& tickCount, const tName&,
                                 const tName& triggerTerminal, const tName& exportedSignal,
                                 nQSTAT100::tStatus2& status, tAnalogTriggerSource* sourceChannel) {
    if (status.isFatal()) return;
    // The type is tested before anything is configured, so a refused trigger leaves the routes and
    // the tick count untouched.
    if (!isAcceptedType(mTriggerType.getCoercedValue(status), kTriggerTypeDigitalEdge)) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 811);
        return;
    }
    const tName& exported = exportedSignal;
    const tName& terminal = triggerTerminal;
    // Replaces the default source from the argument list, which has no name because it is not
    // read. With no trigger set, the software terminal is therefore what gets routed to the
    // trigger terminal.
    const tName& software = terminalName(kTerminalSoftware);
    if (status.isNotFatal())
        tAnalogEdgeTriggerExpert::verify(timingType, subExpert, sourceChannel, software, terminal,
                                         exported, status);

    // Whether the user touched the delay is read from the state, since a default delay also has a
    // value.
    const bool delaySet = mDelay.getState() != nQEXP200::iAttribute::kStateDefault;
    const bool unitsSet = mDelayUnits.getState() != nQEXP200::iAttribute::kStateDefault;
    // The caller passes delayBlocking when another attribute rules out a start delay. That is an
    // error only if the user really set the delay or its units; otherwise the call goes on.
    if (delayBlocking != nullptr && status.isNotFatal() && (delaySet || unitsSet)) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        nQSTAT100::tStatus2 scratch;
        // The blocking attribute is named first, followed by just those of the two delay
        // attributes that the user set, so the message shows what to change.
        description.addPropertyAndStringValue(delayBlocking->getID(),
                                              delayBlocking->getCoercedValue(scratch).str());
        if (delaySet)
            description.addPropertyAndDoubleValue(mDelay.getID(), mDelay.getCoercedValue(scratch));
        if (unitsSet)
            description.addPropertyAndEnumValue(mDelayUnits.getID(),
                                                mDelayUnits.getCoercedValue(scratch));
        nQVELR100::setError(status, kErrDelayBlocked, kSourceFile, 836, &description);
        return;
    }
    // Runs for each accepted type, no trigger included, because the caller needs a tick count in
    // any case. It may also write the rounded delay back into the attribute.
    convertStartTriggerDelay(mDelay, mDelayUnits.getCoercedValue(status), referenceRate, tickRate,
                             minimumTicks, maximumTicks, tickCount, status);
}

f64k& tStartTriggerExpert::getTimingValueAsRate(f64k& out, const f64k& rate,
                                                nQSTAT100::tStatus2& status) {
    // Starts as unknown, so each early return below gives a rate that the caller can recognise as
    // missing. The returned reference is the caller's own out.
    out = f64k();
    const double delay = mDelay.getCoercedValue(status);
    const int32_t units = mDelayUnits.getCoercedValue(status);
    if (status.isFatal()) return out;
    // Reads the delay as a period and inverts it. A delay of 1e-5 seconds gives 1e5, and so do 10
    // periods of a 1e6 reference rate: 1e6 / 10. A delay in ticks, or one in reference periods
    // without a known rate, stays unknown.
    double answer = 0.0;
    if (units == kDelayUnitsReferencePeriods && rate.isKnown())
        answer = rate.value / delay;
    else if (units == kDelayUnitsSeconds)
        answer = 1.0 / delay;
    else
        return out;
    // A delay of 0 or NaN stands for no rate the timing expert could turn into a divisor.
    if (std::isfinite(answer)) out = answer;
    return out;
}

tReferenceTriggerExpert::tReferenceTriggerExpert(nQOBJ100::tObject* taskFacade,
                                                 nQRTX220::iTerminalUtilities* utilities,
                                                 const nQOBJ100::tGUID& device,
                                                 iRouteSpecifierStrategyParamBlock* parameterBlock,
                                                 uint32_t hasAnalogTrigger,
                                                 nQSTAT100::tStatus2& status)
    : tAnalogEdgeTriggerExpert(taskFacade, utilities, device, parameterBlock, hasAnalogTrigger,
                               kTriggerTypeID, kOutputTerminalsID, kDigitalSourceID, kDigitalEdgeID,
                               kAnalogIDs, status),
      mCount(kCountID) {
    // The count is this class's only attribute beyond the shared edge trigger ones, and it needs
    // the task as its owner like the rest.
    mCount.setOwner(ownerOf(taskFacade));
}

tReferenceTriggerExpert::~tReferenceTriggerExpert() = default;

nQEXP200::iAttribute* tReferenceTriggerExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                               nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // Only the count is added here; other IDs go on to the shared search.
    if (id == mCount.getID()) return &mCount;
    return tAnalogEdgeTriggerExpert::getAttributePtr(id, status);
}

void tReferenceTriggerExpert::verify(tTypeAttribute& timingType, tTypeAttribute& timingMode,
                                     tAnalogTriggerSubExpert& subExpert, uint64_t& count,
                                     const tName&, const tName&, const tName&,
                                     nQSTAT100::tStatus2& status,
                                     tAnalogTriggerSource* sourceChannel) {
    if (status.isFatal()) return;
    const int32_t type = mTriggerType.getCoercedValue(status);
    // The same set of types as for the start trigger: a digital trigger must be an edge.
    if (!isAcceptedType(type, kTriggerTypeDigitalEdge)) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 897);
        return;
    }
    // The three names in the argument list are not read: the software terminal is the default
    // source, and the reference trigger terminal serves both as the route's destination and as the
    // signal to export.
    const tName& software = terminalName(kTerminalSoftware);
    const tName& terminal = terminalName(kTerminalAIReferenceTrigger);
    if (status.isNotFatal())
        tAnalogEdgeTriggerExpert::verify(timingType, subExpert, sourceChannel, software, terminal,
                                         terminal, status);
    // Without a trigger there is no count, and the timing mode does not matter, so the check below
    // is skipped. The routing above has already been done for this case too.
    if (type == kTriggerTypeNone) {
        count = 0;
        return;
    }
    // Set before the mode is checked, so the caller has the user's count even when the mode is
    // then refused.
    count = mCount.getCoercedValue(status);
    const int32_t mode = timingMode.getCoercedValue(status);
    // A reference trigger works in one timing mode only. The report names both the trigger type
    // and the mode, since changing either one resolves the conflict.
    if (mode != kReferenceTimingMode) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyAndEnumValue(mTriggerType.getID(), type);
        description.addPropertyAndEnumValue(timingMode.getID(), mode);
        nQVELR100::setError(status, kErrReferenceTriggerNotAllowed, kSourceFile, 915, &description);
    }
}

tPauseTriggerExpert::tNullOutputRouteExpert::~tNullOutputRouteExpert() = default;

// A pause trigger has no signal to export, but the shared trigger code uses its output route
// without asking. This class answers each of those calls by doing nothing, so that code needs no
// special case. The search here gives null, which lets the trigger base go on to the input route.
nQEXP200::iAttribute* tPauseTriggerExpert::tNullOutputRouteExpert::getAttributePtr(
    nQATTR100::tAttributeID, nQSTAT100::tStatus2&) {
    return nullptr;
}
void tPauseTriggerExpert::tNullOutputRouteExpert::exportAttributes(nQOBJ100::iObjectWriter&,
                                                                   nQSTAT100::tStatus2&) {}
// Both forms, for several destinations and for one, ignore the request and leave status as it was.
void tPauseTriggerExpert::tNullOutputRouteExpert::setRoute(const tName&, const std::vector<tName>&,
                                                           uint32_t, nQSTAT100::tStatus2&) {}
void tPauseTriggerExpert::tNullOutputRouteExpert::setRoute(const tName&, const tName&, uint32_t,
                                                           nQSTAT100::tStatus2&) {}
// Adds no operations in either direction, so commit and uncommit stay in balance.
void tPauseTriggerExpert::tNullOutputRouteExpert::addCommitControlOperations(
    tControlOperationAdder&, nQSTAT100::tStatus2&) {}
void tPauseTriggerExpert::tNullOutputRouteExpert::addUncommitControlOperations(
    tControlOperationAdder&, nQSTAT100::tStatus2&) {}
// The trigger base ends its verify with this call. Here it drops the signal name it is given, so
// nothing reaches a terminal.
void tPauseTriggerExpert::tNullOutputRouteExpert::exportSignal(const tName&, uint32_t,
                                                               nQSTAT100::tStatus2&, const tName*) {
}

tPauseTriggerExpert::tPauseTriggerExpert(nQOBJ100::tObject* taskFacade,
                                         nQRTX220::iTerminalUtilities* utilities,
                                         const nQOBJ100::tGUID& device,
                                         iRouteSpecifierStrategyParamBlock* parameterBlock,
                                         uint32_t hasAnalogTrigger, nQSTAT100::tStatus2& status)
    : tAnalogLevelTriggerExpert(taskFacade, utilities, device, parameterBlock, hasAnalogTrigger,
                                kAnalogIDs, status) {
    // Initialized like a working output route, although its overrides do not act on the values.
    mNullOutputRoute.initialize(taskFacade, utilities, &device, kOutputTerminalsID, parameterBlock,
                                status);
}

tPauseTriggerExpert::~tPauseTriggerExpert() = default;

// Takes the place of the base's output route in verify, the attribute search and the export. The
// second getter gives the same object with its own type.
tOutputRouteExpert& tPauseTriggerExpert::getOutputRouteExpert() { return mNullOutputRoute; }
tPauseTriggerExpert::tNullOutputRouteExpert& tPauseTriggerExpert::getNullOutputRouteExpert() {
    return mNullOutputRoute;
}

void tPauseTriggerExpert::verify(tTypeAttribute& timingType, tAnalogTriggerSubExpert& subExpert,
                                 const tName&, const tName& triggerTerminal,
                                 const tName& exportedSignal, nQSTAT100::tStatus2& status,
                                 tAnalogTriggerSource* sourceChannel) {
    if (status.isFatal()) return;
    // A pause trigger follows a level, so digital level is the accepted digital type here and a
    // digital edge is refused.
    if (!isAcceptedType(mTriggerType.getCoercedValue(status), kTriggerTypeDigitalLevel)) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 983);
        return;
    }
    const tName& exported = exportedSignal;
    const tName& terminal = triggerTerminal;
    // The source used when no pause trigger is set: the base then routes the high terminal to the
    // trigger terminal. The default source from the argument list is not read.
    const tName& high = terminalName(kTerminalHigh);
    // The exported signal is passed along as for the other triggers, but it ends in the null
    // output route.
    if (status.isNotFatal())
        tAnalogLevelTriggerExpert::verify(timingType, subExpert, sourceChannel, high, terminal,
                                          exported, status);
}

}  // namespace nQVELX100
