/*
 * Turns the analog trigger attributes of a task into the codes of the device's comparator circuit
 * and writes them to its settings. During verification a trigger calls configureSource, then
 * configureLevelAndHysteresis or configureWindow with the source record it got; these coerce the
 * attributes to what the codes achieve and record the results as claims, so that two triggers
 * wanting different things collide. updateSettings later reads the claims together with a few
 * plain members such as the channel number and the hysteresis span, fills the settings and frees
 * the claims. The commit and uncommit operations follow from what was committed.
 */
#include "qmiox/tAnalogTriggerSubExpert.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "qexp/iChannelTaskFacade.h"
#include "qmior/newInstanceAs.h"
#include "qmior/primitiveTypeNames.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiox/iAnalogTriggerCalibrationDataRetriever.h"
#include "qmiox/iChipAnalogTriggerSubExpert.h"
#include "qmiox/tScalingChannelExpert.h"
#include "qmiox/tValueWithTolerance.h"
#include "qmiox/terminalNames.h"
#include "qobj/tClass.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qstat/tIntrinsicTypeReportable.h"

namespace nQVELX100 {
namespace {

using nQVELR100::nQGLORN_1_0::tContinuousRangeErrorDescription;
using nQVELR100::nQGLORN_1_0::tGenericStatusDescription;
using tName = tAnalogTriggerSubExpert::tName;

constexpr const char* kSourceFile = "qmiox/tAnalogTriggerSubExpert";

// Serves two cases: triggers whose claims differ, and a trigger whose explicitly set coupling
// differs from that of its source channel.
constexpr int32_t kErrConflictingClaims = -200261;
constexpr int32_t kErrLevelOutOfRange = -200077;
constexpr int32_t kErrWindowBoundsReversed = -200082;
constexpr int32_t kErrNotATriggerSource = -200265;

// The selector of a source that is a channel of the task.
constexpr uint32_t kSourceSelectorChannel = 1;
// Report item of the list of dedicated trigger inputs.
constexpr uint32_t kItemSourceList = 42;
// The attribute id under which a description names the source channel's coupling.
constexpr uint32_t kChannelCouplingID = 100;

// Settings condition codes.
constexpr int32_t kSettingsBelowLevel = 1;
// updateSettings picks a hysteresis variant when the achieved span is at least one code step, else
// the plain condition.
constexpr int32_t kSettingsBelowLevelWithHysteresis = 3;
constexpr int32_t kSettingsAboveLevel = 0;
constexpr int32_t kSettingsAboveLevelWithHysteresis = 4;
constexpr int32_t kSettingsWindow = 2;
constexpr int32_t kSettingsOtherMode = -1;

// Volts per step of the calibrated boards' fine DAC, per 1.25 V of input range.
constexpr double kFineStepVolts = 0.001171775;
constexpr double kFineRangeVolts = 1.25;
// With no error to correct, this fine code leaves the level exactly at the coarse one; codes above
// it raise the level, codes below it lower it.
constexpr double kFineMidCode = 128.0;

// x + 0.5 truncated, clamped to the 16-bit codes; a NaN gives 0.
uint32_t roundHalfUpToCode(double x) {
    const double rounded = x + 0.5;
    // Written as a negation so that a NaN leaves here too; converting a NaN or a negative number
    // below -1 to an unsigned integer is undefined. The clamp below guards the same conversion at
    // the upper end. So 127.4 gives 127, 127.5 gives 128 and -3 gives 0.
    if (!(rounded >= 0.0)) return 0;
    if (rounded > 65535.0) return 65535;
    return static_cast<uint32_t>(rounded);
}

bool isWithin(double x, double lower, double upper) { return x >= lower && x <= upper; }

// Needed when scaling reverses the direction: a value rising in the attribute's unit then falls in
// volts, so "above" for the user is "below" for the comparator. Other conditions pass through
// unchanged.
uint32_t swapLevelCondition(uint32_t condition) {
    if (condition == tAnalogTriggerSubExpert::kConditionBelowLevel)
        return tAnalogTriggerSubExpert::kConditionAboveLevel;
    if (condition == tAnalogTriggerSubExpert::kConditionAboveLevel)
        return tAnalogTriggerSubExpert::kConditionBelowLevel;
    return condition;
}

// The window counterpart of swapLevelCondition, applied when the inversion flag of the window's
// top is set.
uint32_t swapWindowCondition(uint32_t condition) {
    if (condition == tAnalogTriggerSubExpert::kWindowEntering)
        return tAnalogTriggerSubExpert::kWindowLeaving;
    if (condition == tAnalogTriggerSubExpert::kWindowLeaving)
        return tAnalogTriggerSubExpert::kWindowEntering;
    return condition;
}

bool isSameClaim(uint32_t a, uint32_t b) { return a == b; }
// Exact comparison is adequate here because the claimed doubles are codes, whole numbers from
// roundHalfUpToCode, and not measured voltages.
bool isSameClaim(double a, double b) { return a == b; }
bool isSameClaim(const tName& a, const tName& b) { return a == b; }
bool isSameClaim(const f64kInterval& a, const f64kInterval& b) { return !(a != b); }

// Lets claim treat its types alike: a number or an interval cannot run out of storage when copied,
// while a name records the failure in itself and has to be asked.
template <class T>
bool isClaimAllocationFailed(const T&) {
    return false;
}
template <>
bool isClaimAllocationFailed<tName>(const tName& value) {
    return value.isAllocationFailed();
}

// An object of the named class through the broker, as the interface; empty, with -89000 when
// the object is of another class (which is deleted again).
template <class tInterface>
tBrokeredPtr<tInterface> createByName(const char* className, nQSTAT100::tStatus2& status,
                                      uint32_t line) {
    int32_t plain = 0;
    nQOBJ100::tClass* objectClass = nQOBJ100::tClass::forName(className, plain);
    if (objectClass == nullptr) {
        // The code from the class lookup is merged before the general error is set, so both reach
        // the status.
        nQVELR100::mergeCode(status, plain);
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSourceFile, line);
        return {};
    }
    tBrokeredPtr<tInterface> answer =
        adoptBrokered(newInstanceAs<tInterface>(*objectClass, plain), *objectClass);
    // A wrong class is set as an error of this file at the caller's `line`, which tells the chip
    // part from the retriever; any other code, success included, is merged as it came.
    if (plain == nQVELR100::kErrWrongClass)
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSourceFile, line);
    else
        nQVELR100::mergeCode(status, plain);
    return answer;
}

bool isSameASCIINoCase(const std::string& a, const char* b) {
    const std::size_t length = std::strlen(b);
    // Equal lengths are required first, so the loop can index both strings by one counter, and a
    // name that is merely a prefix of the other does not match.
    if (a.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        // Folds A to Z alone, independent of the locale; other characters must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// ---- claims ---------------------------------------------------------------------------------

template <class T>
void tAnalogTriggerSubExpert::tClaimedValue<T>::claim(const T& value,
                                                      iTriggerAttributeDescriptionSetter& trigger,
                                                      tTriggerDescriptionOperation describe,
                                                      nQSTAT100::tStatus2& status) {
    // The configure methods make several claims in a row without looking at the status between
    // them. This exit makes the first failure stop the rest, so the status keeps that first
    // conflict; claims made before it stay in place.
    if (status.isFatal()) return;
    iTriggerAttributeDescriptionSetter* owner = mOwner.get();
    // The owner replacing its own claim (it verifies again after a failed compile) is no
    // conflict.
    if (owner == nullptr || owner == &trigger) {
        // The value is copied before the owner is recorded. If the copy of a name fails, release
        // puts the claim back to free and default, so no trigger is left owning a half-copied
        // value.
        mValue = value;
        if (isClaimAllocationFailed(mValue)) {
            release();
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 142);
            return;
        }
        mOwner.reset(&trigger);
        return;
    }
    // A second trigger may share the circuit as long as it wants the same value. It does not
    // become an owner: the first trigger stays the one named in a later conflict.
    if (isSameClaim(mValue, value)) return;
    // Both triggers describe the disputed attribute through the same member function, the newcomer
    // first. If one trigger owns a level code of 170 and another claims 177, the error names the
    // level attribute of each.
    tGenericStatusDescription description;
    (trigger.*describe)(description);
    (owner->*describe)(description);
    nQVELR100::setError(status, kErrConflictingClaims, kSourceFile, 151, &description);
}

// Dropping the owner alone would not do: get is also read when nobody has made a claim, as
// updateSettings does with the mode, so the value must return to its default.
template <class T>
void tAnalogTriggerSubExpert::tClaimedValue<T>::release() {
    mOwner.reset();
    mValue = mDefault;
}

// The member bodies are defined in this source file, so a claim of a further type needs its own
// instantiation here to be usable from other ones.
template class tAnalogTriggerSubExpert::tClaimedValue<uint32_t>;
template class tAnalogTriggerSubExpert::tClaimedValue<double>;
template class tAnalogTriggerSubExpert::tClaimedValue<tName>;
template class tAnalogTriggerSubExpert::tClaimedValue<f64kInterval>;

// A claim added to the class must be released here as well, or its owner from the last compile
// would still hold it and refuse a different value from another trigger. Plain members such as
// mCodeStep, mHysteresisSpan and mSourceSelector are not reset and keep their last values.
void tAnalogTriggerSubExpert::_releaseClaims() {
    mMode.release();
    mSource.release();
    mCoupling.release();
    mLevelCondition.release();
    mFirstCode.release();
    mSecondCode.release();
    mWindowCondition.release();
    mWindowTopCode.release();
    mWindowBottomCode.release();
    mSourceRange.release();
}

// ---- construction -------------------------------------------------------------------------

tAnalogTriggerSubExpert::tAnalogTriggerSubExpert(nQRTX220::iPrimitiveSettingsManager* manager,
                                                 nCFGDB::IcfgdbObjectEZPtr deviceObject,
                                                 nQRTX220::iTerminalUtilities* utilities,
                                                 const nQOBJ100::tGUID& device,
                                                 iRouteSpecifierStrategyParamBlock* parameterBlock,
                                                 const nQVELRLP100::tDeviceModelRecord* model,
                                                 nQSTAT100::tStatus2& status)
    : mDevice(device),
      mManager(manager),
      mModel(model),
      mNoAnalogTrigger(model == nullptr || model->analogInput == nullptr ||
                               model->analogInput->analogTrigger == nullptr
                           ? 1
                           : 0),
      mSource(terminalName(kTerminalEmpty)),
      mTerminalUtilities(utilities) {
    if (!mInitialization.begin(status, kSourceFile, kLineNotInitialized)) return;
    // Declared outside the try block, so it ends after the handler below has put an allocation
    // failure into the status.
    const tInitializationScope scope(mInitialization, status);
    try {
        _construct(std::move(deviceObject), parameterBlock, status);
    } catch (const std::bad_alloc&) {
        // What was made so far is held by its owners and goes with the object.
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kLineConstructionStorage);
    }
}

void tAnalogTriggerSubExpert::_construct(nCFGDB::IcfgdbObjectEZPtr deviceObject,
                                         iRouteSpecifierStrategyParamBlock* parameterBlock,
                                         nQSTAT100::tStatus2& status) {
    // A device without an analog trigger is no error at this point: the object stays without chip
    // part, retriever and settings, and updateSettings objects only if a mode was claimed after
    // all.
    if (mNoAnalogTrigger != 0) return;
    const nQVELRLP100::tModelAnalogTriggerRecord& record = *_record();

    const char* chipClassName = record.classes != nullptr ? record.classes->chipSubExpert : "";
    mChipSubExpert = createByName<iChipAnalogTriggerSubExpert>(chipClassName, status, 268);
    if (status.isFatal()) return;
    // The chip part receives `this` while the object is still being built: the retriever, the
    // settings manager and the code interval are set further down.
    mChipSubExpert->initialize(mManager, mTerminalUtilities, this, parameterBlock, status);
    if (status.isFatal()) return;

    const nQVELRLP100::tModelCalibrationRecord* calibration = mModel->calibration;
    // The retriever is optional. When the model has no calibration record, or the class name in it
    // is null or empty, mRetriever stays empty and _levelToCalibratedCode takes gain 1 and offset
    // 0.
    if (calibration != nullptr && calibration->analogTriggerCalibrationDataRetriever != nullptr &&
        calibration->analogTriggerCalibrationDataRetriever[0] != '\0') {
        mRetriever = createByName<iAnalogTriggerCalibrationDataRetriever>(
            calibration->analogTriggerCalibrationDataRetriever, status, 281);
        if (status.isFatal()) return;
        // The device object is moved from here, its one use in this method; it must not be read
        // afterwards.
        mRetriever->initialize(std::move(deviceObject), mModel, status);
        if (status.isFatal()) return;
    }

    if (mManager != nullptr) {
        const nQRTL100::tEnvironmentID environment(2, 0, status);
        const nQRTL100::tGeneralIdentifier identifier(
            mDevice, nQVELR100::getPrimitiveTypeName(nQVELR100::tPrimitiveType::kAnalogTrigger), 0,
            status);
        const char* supervisor = record.classes != nullptr ? record.classes->supervisor : "";
        mSettingsManager.initialize(*mManager, environment, identifier, supervisor, status);
    }

    // The number of codes is 2 to the power of the resolution: 8 bits give 256. The interval runs
    // from 0 to 256, or from 256 to 0 on boards whose codes fall as the voltage rises, which lets
    // the same linear mapping serve both kinds.
    const double codeCount = std::ldexp(1.0, static_cast<int>(record.levelResolution));
    mCodeInterval =
        record.codesDescending != 0 ? f64kInterval(codeCount, 0.0) : f64kInterval(0.0, codeCount);
    // The record handed out for a dedicated input. Its range comes from the model, where that of a
    // channel source comes from the channel.
    mOwnSource.range = f64kInterval(record.dedicatedSourceLower, record.dedicatedSourceUpper);
}

tAnalogTriggerSubExpert::~tAnalogTriggerSubExpert() {
    // The chip part first, then the retriever.
    mChipSubExpert.reset();
    // Explicit resets fix this order whatever the order in which the members are declared; the
    // chip part, which was given `this`, goes while the other members still exist.
    mRetriever.reset();
    mOwnSource.scaler = nullptr;
    mOwnSource.channel = nullptr;
}

bool tAnalogTriggerSubExpert::_isReady(nQSTAT100::tStatus2& status) const {
    // A false answer makes the caller return before it touches members that a failed construction
    // may have left unset.
    return mInitialization.check(status, kSourceFile, kLineNotInitialized);
}

// The chain of pointers needs no check of its own: mNoAnalogTrigger is 0 only when the model, its
// analog input and the trigger record were all non-null. Null means a device without an analog
// trigger, and callers have to test for it.
const nQVELRLP100::tModelAnalogTriggerRecord* tAnalogTriggerSubExpert::_record() const {
    if (mNoAnalogTrigger != 0) return nullptr;
    return mModel->analogInput->analogTrigger;
}

// The starting value for an inversion flag that is handed to _scale; 0 when there is no record.
uint32_t tAnalogTriggerSubExpert::_invertedDefault() const {
    const auto* record = _record();
    return record != nullptr ? record->invertedByDefault : 0;
}

// ---- the source ---------------------------------------------------------------------------

bool tAnalogTriggerSubExpert::isDedicatedSource(nQEXP200::tAttribute<tName>& source,
                                                nQSTAT100::tStatus2& status) {
    // False means either "not a dedicated input" or "could not be determined", so a caller has to
    // look at the status before it takes the source for something else.
    if (!_isReady(status) || mTerminalUtilities == nullptr) return false;
    const tName& name = source.getCoercedValue(status);
    nQOBJ100::tGUID device;
    std::string localName;
    // The name is split into device and local part because the model lists its inputs by local
    // name; the local part is what the loop below compares.
    mTerminalUtilities->resolveTerminalDevice(name.str(), mDevice, device, localName, status);
    if (status.isFatal()) return false;
    const auto* record = _record();
    if (record == nullptr || record->dedicatedSourceTerminals == nullptr) return false;
    // The list ends with a null pointer, not with a count, and a list without entries matches
    // nothing.
    for (const char* const* entry = record->dedicatedSourceTerminals; *entry != nullptr; ++entry)
        if (isSameASCIINoCase(localName, *entry)) return true;
    return false;
}

void tAnalogTriggerSubExpert::configureSource(nQEXP200::tAttribute<tName>& source,
                                              nQEXP200::tAttribute<int32_t>& coupling,
                                              iTriggerAttributeDescriptionSetter& trigger,
                                              tAnalogTriggerSource*& sourceRecord,
                                              nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    // On entry a null record means that the source is no channel of the task, so it must be one of
    // the dedicated inputs. On return the caller's pointer refers to mOwnSource, which the caller
    // can pass on to the level or window configuration.
    if (sourceRecord == nullptr) {
        // The call must come before the status test: it is the call that may make the status
        // fatal, and a failed lookup must not be reported as a wrong source.
        if (!isDedicatedSource(source, status) && status.isNotFatal()) {
            tGenericStatusDescription description;
            description.addPropertyAndStringValue(source.getID(),
                                                  source.getCoercedValue(status).str());
            int32_t listCode = 0;
            try {
                std::vector<std::u16string> names;
                const auto* record = _record();
                if (record != nullptr && record->dedicatedSourceTerminals != nullptr)
                    for (const char* const* entry = record->dedicatedSourceTerminals;
                         *entry != nullptr; ++entry)
                        names.emplace_back(*entry, *entry + std::strlen(*entry));
                // The list has a status of its own, so trouble with it does not displace the error
                // about the source. Of its failures only exhausted memory is reported instead;
                // with another one the source error is still set.
                nQSTAT100::tStatus2 listStatus;
                const nQSTAT100::tIntrinsicTypeReportable<std::u16string> list(names, listStatus);
                listCode = listStatus.code < 0 ? listStatus.code
                                               : description.addReportItem(kItemSourceList, list);
            } catch (const std::bad_alloc&) {
                listCode = nQVELR100::kErrAllocationFailed;
            }
            if (listCode == nQVELR100::kErrAllocationFailed)
                nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 347);
            else
                nQVELR100::setError(status, kErrNotATriggerSource, kSourceFile, 349, &description);
        }
        // The qualified name is written back before the source is claimed below, so two triggers
        // that name one terminal with and without the device make the same claim. The attribute is
        // left untouched when the name is already qualified.
        if (status.isNotFatal() && mTerminalUtilities != nullptr) {
            std::u16string qualified;
            mTerminalUtilities->qualifyTerminalName(source.getCoercedValue(status).str(), mDevice,
                                                    qualified, status);
            if (status.isNotFatal() && !(source.peekCoercedValue() == qualified)) {
                source.setCoercedValue(tName(qualified), status);
                // Copying the name can fail without an exception, so the stored value itself is
                // asked.
                if (source.peekCoercedValue().isAllocationFailed())
                    nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, 362);
            }
        }
        if (mChipSubExpert != nullptr && status.isNotFatal()) {
            mChipSubExpert->setSource(source.getCoercedValue(status), trigger, status);
            // Read after setSource, since the selector belongs to the source just chosen, and kept
            // in a local first so that a failure leaves the previous selector in place.
            const uint32_t selector = mChipSubExpert->getSourceSelector(status);
            if (status.isNotFatal()) mSourceSelector = selector;
        }
        // A dedicated input has no channel number; one left from a channel source would reach
        // the settings.
        mChannelNumber = 0;
        sourceRecord = &mOwnSource;
    } else {
        mChannelNumber = sourceRecord->channelNumber;
        mSourceSelector = kSourceSelectorChannel;
        // The channel decides the coupling. A trigger that left the attribute at its default
        // silently takes over the channel's value, while one that was set to something else is
        // refused with a description naming the source and both couplings.
        const int32_t requested = coupling.getCoercedValue(status);
        const auto channelCoupling = static_cast<int32_t>(sourceRecord->coupling);
        if (coupling.getState() != nQEXP200::iAttribute::kStateDefault &&
            requested != channelCoupling) {
            tGenericStatusDescription description;
            description.addPropertyAndStringValue(source.getID(),
                                                  source.getCoercedValue(status).str());
            description.addPropertyAndEnumValue(coupling.getID(), requested);
            description.addPropertyAndEnumValue(kChannelCouplingID, channelCoupling);
            nQVELR100::setError(status, kErrConflictingClaims, kSourceFile, 384, &description);
        } else if (requested != channelCoupling) {
            coupling.setCoercedValue(channelCoupling, status);
        }
    }
    // Reached from both branches, even after an error, because claim ignores a fatal status. It
    // must follow the branches: they may have rewritten the source name and the coupling that are
    // claimed here.
    mSource.claim(source.getCoercedValue(status), trigger,
                  &iTriggerAttributeDescriptionSetter::setSourceDescription, status);
    mCoupling.claim(static_cast<uint32_t>(coupling.getCoercedValue(status)), trigger,
                    &iTriggerAttributeDescriptionSetter::setCouplingDescription, status);
    // A coupling that is neither AC nor DC leaves mACCoupling as it was.
    const int32_t couplingValue = coupling.peekCoercedValue();
    if (couplingValue == static_cast<int32_t>(kCouplingAC)) mACCoupling = 1;
    if (couplingValue == static_cast<int32_t>(kCouplingDC)) mACCoupling = 0;
}

// ---- levels and codes -----------------------------------------------------------------------

double tAnalogTriggerSubExpert::_scale(const tAnalogTriggerSource& source, double value,
                                       uint32_t boundSelector, uint32_t direction, uint32_t mode,
                                       uint32_t* flags, nQSTAT100::tStatus2& status) {
    // Without a scaler the attribute is already in volts: the value comes back as it is and the
    // flag keeps its starting value. Otherwise the callers here pass direction 3 to get volts from
    // a value and 0 for the way back, and the scaler may write the flag.
    if (source.scaler == nullptr) return value;
    return source.scaler->scale(value, boundSelector, direction, mode, flags, status);
}

// Gives the voltages that the first and last existing codes stand for; a level outside them cannot
// be set.
f64kInterval tAnalogTriggerSubExpert::getSettableInterval(const f64kInterval& range,
                                                          nQSTAT100::tStatus2& status) const {
    const double first = mCodeInterval.getValue(status);
    const double last = mCodeInterval.getUpper(status);
    if (status.isFatal()) return f64kInterval();
    const auto* record = _record();
    const bool descending = record != nullptr && record->codesDescending != 0;
    // The code 2^N does not exist: its step is cut off at the end where it would lie.
    const double lowerCode = descending ? first - 1.0 : first;
    // With 8 bits and a range of -10 to 10 V, rising codes span -10 V (code 0) to 9.921875 V (code
    // 255). With falling codes the cut is at the other end: -9.921875 V (code 255) to 10 V (code
    // 0).
    const double upperCode = descending ? last : last - 1.0;
    const double lower = mapValueBetweenIntervals(lowerCode, mCodeInterval, range, status);
    const double upper = mapValueBetweenIntervals(upperCode, mCodeInterval, range, status);
    if (status.isFatal()) return f64kInterval();
    return f64kInterval(lower, upper);
}

// Rounds a voltage to the nearest code and returns through `achieved` the voltage which that code
// really gives. `high` names the upper of the two comparators and matters only on calibrated
// boards. On failure both results are 0, so the status must be checked.
double tAnalogTriggerSubExpert::levelToCode(double level, const f64kInterval& voltage,
                                            uint32_t high, const tAnalogTriggerSource& source,
                                            double& achieved, nQSTAT100::tStatus2& status) {
    achieved = 0.0;
    if (status.isFatal()) return 0.0;
    const auto* record = _record();
    if (record != nullptr && record->kind == 1)
        return _levelToCalibratedCode(level, voltage, high, source, achieved, status);
    const double x = mapValueBetweenIntervals(level, voltage, mCodeInterval, status);
    if (status.isFatal()) return 0.0;
    // With 8 bits over -10 to 10 V, 3.3 V maps to 170.24 and becomes code 170, which is mapped
    // back to 3.28125 V.
    const double code = roundHalfUpToCode(x);
    achieved = mapValueBetweenIntervals(code, mCodeInterval, voltage, status);
    return status.isFatal() ? 0.0 : code;
}

// The calibrated boards set each comparator with a coarse code (the high byte, the linear
// mapping) and a fine code (the low byte) that moves the level around the coarse one by steps
// proportional to the input range, correcting the comparator's gain and offset error.
double tAnalogTriggerSubExpert::_levelToCalibratedCode(double level, const f64kInterval& voltage,
                                                       uint32_t high,
                                                       const tAnalogTriggerSource& source,
                                                       double& achieved,
                                                       nQSTAT100::tStatus2& status) {
    const double x = mapValueBetweenIntervals(level, voltage, mCodeInterval, status);
    if (status.isFatal()) return 0.0;
    // The remainder that this rounding leaves, level minus coarseVolts, is what the fine code has
    // to make up.
    const uint32_t coarse = roundHalfUpToCode(x);
    const double coarseVolts = mapValueBetweenIntervals(coarse, mCodeInterval, voltage, status);

    // Without a retriever the comparator counts as ideal.
    double gain = 1.0;
    double offset = 0.0;
    if (mRetriever != nullptr) {
        // Looked up per range, channel and comparator, so the same level can get different codes
        // as the upper and as the lower threshold.
        gain = mRetriever->getGain(source.rangeKey, source.channelNumber, high, status);
        offset = mRetriever->getOffset(source.rangeKey, source.channelNumber, high, status);
    }

    // The fine step grows with the upper end of the range: 10 V gives 10 / 1.25 = 8 and a step of
    // 8 * 0.001171775 = 0.0093742 V. An upper end below 0.625 V rounds to 0, which would make the
    // division below one by zero.
    const uint32_t fineSteps = roundHalfUpToCode(voltage.getUpper(status) / kFineRangeVolts);
    if (status.isFatal()) return 0.0;
    if (fineSteps == 0) {
        // An input range below half a fine step has no fine code to divide by.
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 421);
        return 0.0;
    }
    const double step = fineSteps * kFineStepVolts;
    // The comparator's deviation at this level, in volts: gain 1.001 and offset 0.002 at 3.3 V
    // give 0.0053 V.
    const double error = (gain - 1.0) * level + offset;
    // Continuing with 3.3 V, coarse code 170 and an ideal comparator: the remainder is 0.01875 V,
    // about two steps, so the fine code is 130. The next line solves the same equation for the
    // voltage and gives about 3.2999984 V.
    const uint32_t fine = roundHalfUpToCode(kFineMidCode - (error - (level - coarseVolts)) / step);
    achieved = error - (kFineMidCode - fine) * step + coarseVolts;
    // Coarse 170 and fine 130 pack into 170 * 256 + 130 = 43650.
    const uint32_t code = (coarse & 255u) * 256u + (fine & 255u);
    return roundHalfUpToCode(code);
}

void tAnalogTriggerSubExpert::configureLevelAndHysteresis(
    uint32_t condition, nQEXP200::tAttribute<double>& level,
    nQEXP200::tAttribute<double>& hysteresis, const tAnalogTriggerSource& source,
    iTriggerAttributeDescriptionSetter& trigger, nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    const auto* record = _record();
    if (record == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 512);
        return;
    }
    uint32_t inverted = record->invertedByDefault;
    // The limits come from the source's real range, even where the codes below are spread over a
    // wider one.
    const f64kInterval settable = getSettableInterval(source.range, status);
    const double lower = settable.getValue(status);
    const double upper = settable.getUpper(status);
    f64kInterval codeVoltage = source.range;
    // On such boards the codes cover a range symmetric about zero: for a source of 0 to 10 V they
    // are computed over -10 to 10 V. Computing them over the source's own range would set a
    // different voltage.
    if (record->asymmetricHysteresisRange == 0) {
        const double top = source.range.getUpper(status);
        codeVoltage = f64kInterval(-top, top);
    }

    // Kept as requested, because the attribute is overwritten with the achieved level further down
    // while the threshold and the error report still need the value asked for.
    const double levelValue = level.getCoercedValue(status);
    const double levelVolts = _scale(source, levelValue, 1, 3, 0, &inverted, status);
    // From here on `compared` is the condition in volts and `condition` the one in the attribute's
    // unit. Arithmetic on voltages has to use the first, arithmetic on attribute values the
    // second; the two differ when the scaling inverts.
    const uint32_t compared = inverted != 0 ? swapLevelCondition(condition) : condition;
    // A NaN is outside every interval.
    if (status.isFatal() || !isWithin(levelVolts, lower, upper)) {
        _reportLevelOutOfRange(level, source, lower, upper, inverted, status);
        return;
    }

    double levelAchievedVolts = 0.0;
    // In the below-level condition the level is the upper of the two thresholds and belongs to the
    // high comparator; in the above-level condition it is the lower one. The second threshold
    // further down takes the opposite comparator.
    const double firstCode = levelToCode(levelVolts, codeVoltage, compared != kConditionAboveLevel,
                                         source, levelAchievedVolts, status);
    // A copy of its own, because _scale may write through the pointer and `inverted` is still
    // needed for the hysteresis report.
    uint32_t flag = record->invertedByDefault;
    const double levelAchieved = _scale(source, levelAchievedVolts, 1, 0, 0, &flag, status);
    level.setCoercedValue(levelAchieved, status);

    const double hysteresisValue = hysteresis.getCoercedValue(status);
    // For a level of 2 and a hysteresis of 0.5 the second threshold is 1.5 in the below-level
    // condition and 2.5 in the above-level one.
    const double thresholdValue = condition == kConditionBelowLevel ? levelValue - hysteresisValue
                                                                    : levelValue + hysteresisValue;
    uint32_t thresholdFlag = record->invertedByDefault;
    const double thresholdVolts = _scale(source, thresholdValue, 1, 3, 0, &thresholdFlag, status);
    // Only the limit on the far side of the level is tested, with a small tolerance for rounding
    // in the scaling. A NaN needs its own test because comparisons with it are false and would let
    // it through.
    const bool beyond =
        std::isnan(thresholdVolts) ||
        (compared == kConditionBelowLevel &&
         tValueWithTolerance{lower, kHysteresisTolerance}.isGreaterThan(thresholdVolts)) ||
        (compared == kConditionAboveLevel &&
         tValueWithTolerance{upper, kHysteresisTolerance}.isLessThan(thresholdVolts));
    if (beyond || status.isFatal()) {
        _reportHysteresisOutOfRange(hysteresis, levelValue, condition, source, lower, upper,
                                    inverted, status);
        return;
    }

    double thresholdAchievedVolts = 0.0;
    const double secondCode =
        levelToCode(thresholdVolts, codeVoltage, compared == kConditionAboveLevel ? 1 : 0, source,
                    thresholdAchievedVolts, status);
    const double codeTop = codeVoltage.getUpper(status);
    const double codeBottom = codeVoltage.getValue(status);
    if (status.isFatal()) return;
    // The voltage of one code: 20 V over 256 codes is 0.078125 V. It is taken from codeVoltage,
    // the interval that the codes were computed over.
    mCodeStep = (codeTop - codeBottom) / std::ldexp(1.0, static_cast<int>(record->levelResolution));
    double span = compared == kConditionBelowLevel ? levelAchievedVolts - thresholdAchievedVolts
                                                   : thresholdAchievedVolts - levelAchievedVolts;
    double achievedHysteresis = 0.0;
    // Thresholds closer than one code count as no hysteresis. On the 8-bit example, 3.3 V with 0.5
    // V below it gives codes 170 and 164 and a span of 0.46875 V; with 0.02 V both fall on code
    // 170 and the attribute is coerced to 0.
    if (span < mCodeStep) {
        span = 0.0;
    } else {
        uint32_t thresholdBackFlag = record->invertedByDefault;
        const double thresholdAchieved =
            _scale(source, thresholdAchievedVolts, 1, 0, 0, &thresholdBackFlag, status);
        // The hysteresis is a distance, so it is taken between the two thresholds after scaling;
        // the absolute value covers a scaling that inverts their order.
        achievedHysteresis = std::fabs(levelAchieved - thresholdAchieved);
    }
    // Not a claim but a plain member: updateSettings compares it with mCodeStep to choose the
    // condition.
    mHysteresisSpan = span;
    hysteresis.setCoercedValue(achievedHysteresis, status);

    // The mode is claimed first, so a level trigger that meets a window trigger is reported as a
    // conflict of trigger types and not of some later value.
    mMode.claim(kModeLevel, trigger, &iTriggerAttributeDescriptionSetter::setTriggerTypeDescription,
                status);
    mSourceRange.claim(source.range, trigger,
                       &iTriggerAttributeDescriptionSetter::setSourceChannelDescription, status);
    // The condition claimed is the one in volts, since that is what the comparator works on; with
    // an inverting scaling it is the opposite of the attribute's.
    mLevelCondition.claim(compared, trigger,
                          &iTriggerAttributeDescriptionSetter::setEdgeOrLevelDescription, status);
    mFirstCode.claim(firstCode, trigger, &iTriggerAttributeDescriptionSetter::setLevelDescription,
                     status);
    mSecondCode.claim(secondCode, trigger,
                      &iTriggerAttributeDescriptionSetter::setHysteresisDescription, status);
}

void tAnalogTriggerSubExpert::configureWindow(uint32_t condition, nQEXP200::tAttribute<double>& top,
                                              nQEXP200::tAttribute<double>& bottom,
                                              const tAnalogTriggerSource& source,
                                              iTriggerAttributeDescriptionSetter& trigger,
                                              nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    const auto* record = _record();
    if (record == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 601);
        return;
    }
    const double topValue = top.getCoercedValue(status);
    const double bottomValue = bottom.getCoercedValue(status);
    // Negated so that a NaN in either bound is refused as well; equal bounds are refused too. The
    // test is made in the attribute's unit, before any scaling can invert the order.
    if (!(bottomValue < topValue)) {
        tGenericStatusDescription description;
        description.addPropertyAndDoubleValue(top.getID(), topValue);
        description.addPropertyAndDoubleValue(bottom.getID(), bottomValue);
        nQVELR100::setError(status, kErrWindowBoundsReversed, kSourceFile, 611, &description);
        return;
    }

    const f64kInterval settable = getSettableInterval(source.range, status);
    const double lower = settable.getValue(status);
    const double upper = settable.getUpper(status);
    uint32_t topInverted = record->invertedByDefault;
    const double topVolts = _scale(source, topValue, 1, 3, 0, &topInverted, status);
    if (status.isFatal() || !isWithin(topVolts, lower, upper)) {
        _reportLevelOutOfRange(top, source, lower, upper, topInverted, status);
        return;
    }
    // Each bound has its own flag, so the scaling of the top cannot influence that of the bottom;
    // the flag of the top decides about the condition below.
    uint32_t bottomInverted = record->invertedByDefault;
    const double bottomVolts = _scale(source, bottomValue, 1, 3, 0, &bottomInverted, status);
    if (status.isFatal() || !isWithin(bottomVolts, lower, upper)) {
        _reportLevelOutOfRange(bottom, source, lower, upper, bottomInverted, status);
        return;
    }
    const uint32_t compared = topInverted != 0 ? swapWindowCondition(condition) : condition;

    double topAchievedVolts = 0.0;
    double bottomAchievedVolts = 0.0;
    // Unlike the level, a window's codes are computed over the source's own range. With 8 bits
    // over -10 to 10 V, a top of 3 V becomes code 166 (2.96875 V) and a bottom of 1 V code 141
    // (1.015625 V).
    const double topCode = levelToCode(topVolts, source.range, 1, source, topAchievedVolts, status);
    const double bottomCode =
        levelToCode(bottomVolts, source.range, 0, source, bottomAchievedVolts, status);
    uint32_t topFlag = record->invertedByDefault;
    // Both bounds have passed their range checks by now, so a window refused for its range leaves
    // both attributes as the user set them.
    top.setCoercedValue(_scale(source, topAchievedVolts, 1, 0, 0, &topFlag, status), status);
    uint32_t bottomFlag = record->invertedByDefault;
    bottom.setCoercedValue(_scale(source, bottomAchievedVolts, 1, 0, 0, &bottomFlag, status),
                           status);

    // Claims the mode first here too, for the same reason as with the level; the codes follow once
    // type, range and condition agree.
    mMode.claim(kModeWindow, trigger,
                &iTriggerAttributeDescriptionSetter::setTriggerTypeDescription, status);
    mSourceRange.claim(source.range, trigger,
                       &iTriggerAttributeDescriptionSetter::setSourceChannelDescription, status);
    mWindowCondition.claim(compared, trigger,
                           &iTriggerAttributeDescriptionSetter::setWindowConditionDescription,
                           status);
    mWindowTopCode.claim(topCode, trigger,
                         &iTriggerAttributeDescriptionSetter::setWindowTopDescription, status);
    mWindowBottomCode.claim(bottomCode, trigger,
                            &iTriggerAttributeDescriptionSetter::setWindowBottomDescription,
                            status);
}

// ---- out-of-range reports -------------------------------------------------------------------

void tAnalogTriggerSubExpert::_reportLevelOutOfRange(nQEXP200::tAttribute<double>& attribute,
                                                     const tAnalogTriggerSource& source,
                                                     double lower, double upper, uint32_t inverted,
                                                     nQSTAT100::tStatus2& status) {
    // The callers come here for a fatal status as well as for a bad value; in the first case the
    // status already holds the cause.
    if (status.isFatal()) return;
    uint32_t upperFlag = _invertedDefault();
    // The limits are turned from volts into the attribute's unit, so the message speaks in the
    // numbers the user set. `inverted` is this method's own copy, which _scale may update before
    // it is passed on.
    double allowedLower = _scale(source, lower, 0, 0, 1, &inverted, status);
    double allowedUpper = _scale(source, upper, 2, 0, 1, &upperFlag, status);
    // An inverting scaling turns the order round: at -2 units per volt, -10 to 9.921875 V becomes
    // 20 to -19.84375, which is reported as -19.84375 to 20.
    if (allowedLower > allowedUpper) std::swap(allowedLower, allowedUpper);
    _reportOutOfRange(attribute, source, allowedLower, allowedUpper, lower, upper, inverted,
                      status);
}

void tAnalogTriggerSubExpert::_reportHysteresisOutOfRange(nQEXP200::tAttribute<double>& hysteresis,
                                                          double level, uint32_t condition,
                                                          const tAnalogTriggerSource& source,
                                                          double lower, double upper,
                                                          uint32_t inverted,
                                                          nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    uint32_t upperFlag = _invertedDefault();
    double lowerLimit = _scale(source, lower, 0, 0, 1, &inverted, status);
    double upperLimit = _scale(source, upper, 2, 0, 1, &upperFlag, status);
    if (lowerLimit > upperLimit) std::swap(lowerLimit, upperLimit);
    // The largest hysteresis is the distance from the level to the limit on the side of the second
    // threshold. With limits of -10 and 9.921875 and a level of 3.3 it is 13.3 below and 6.621875
    // above; the smallest is 0.
    const double allowedUpper =
        condition == kConditionBelowLevel ? level - lowerLimit : upperLimit - level;
    _reportOutOfRange(hysteresis, source, 0.0, allowedUpper, lower, upper, inverted, status);
}

void tAnalogTriggerSubExpert::_reportOutOfRange(nQEXP200::tAttribute<double>& attribute,
                                                const tAnalogTriggerSource& source,
                                                double allowedLower, double allowedUpper,
                                                double lower, double upper, uint32_t inverted,
                                                nQSTAT100::tStatus2& status) {
    // The range report replaces a warning the status held.
    status.clear();
    const double value = attribute.getCoercedValue(status);
    if (source.channel != nullptr) {
        // The manager is asked whether it is also the task's channel facade. If not, the scaled
        // diagnosis is skipped and the general range error below still reports the value.
        auto* facade = nQOBJ100::checkedCast<nQEXP200::iChannelTaskFacade>(mManager);
        if (facade != nullptr) {
            nQEXP200::iChannelExpert* channel =
                facade->getChannelExpertPtr(source.channel->getChannelName(), status);
            tScalingChannelExpert::diagnoseScaledRangeError(attribute, value, allowedLower,
                                                            allowedUpper, channel, lower, upper,
                                                            inverted, status, 1);
        }
    }
    // A separate status, so that a failure in building the description cannot take the place of
    // the range error.
    nQSTAT100::tStatus2 descriptionStatus;
    tContinuousRangeErrorDescription<double> description(value, attribute.getID(), allowedLower,
                                                         allowedUpper, descriptionStatus);
    try {
        // The name comes from the source claim, which is why configureSource has to run before the
        // level or window is configured.
        addWStringReportItem(0, mSource.get().str(), description, descriptionStatus);
    } catch (const std::bad_alloc&) {
        // Reported without the source name.
    }
    nQVELR100::setError(status, kErrLevelOutOfRange, kSourceFile, 733, &description);
}

// ---- compile ------------------------------------------------------------------------------

void tAnalogTriggerSubExpert::updateSettings(nQSTAT100::tStatus2& status) {
    if (!_isReady(status)) return;
    const uint32_t mode = mMode.get();
    if (mNoAnalogTrigger != 0) {
        if (mode != kModeNone)
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 812);
        return;
    }
    // No trigger claimed the circuit, so settings from an earlier compile are withdrawn here and
    // in the chip part.
    if (mode == kModeNone) {
        mSettingsManager.remove(status);
        if (mChipSubExpert != nullptr) mChipSubExpert->releaseSettings(status);
    } else {
        // Does not return: the guarded assignments below do nothing once the status is fatal, and
        // the claims are kept at the end.
        if (!mSourceRange.get().isAscending(status))
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 823);
        int32_t condition = kSettingsOtherMode;
        double firstCode = 0.0;
        double secondCode = 0.0;
        // The boundary counts as hysteresis: a span of exactly one step qualifies, while the 0
        // stored for smaller spans does not.
        const bool withHysteresis = mCodeStep <= mHysteresisSpan;
        if (mode == kModeLevel && mLevelCondition.get() == kConditionBelowLevel) {
            // The settings take the threshold with the higher voltage first. Below the level that
            // is the level itself, in the example 170 and then 164.
            firstCode = mFirstCode.get();
            secondCode = mSecondCode.get();
            condition = withHysteresis ? kSettingsBelowLevelWithHysteresis : kSettingsBelowLevel;
        } else if (mode == kModeLevel) {
            // Above the level the second threshold is the higher one, so the two change places:
            // 3.3 V with 0.5 V of hysteresis gives 177 and then 170.
            firstCode = mSecondCode.get();
            secondCode = mFirstCode.get();
            condition = withHysteresis ? kSettingsAboveLevelWithHysteresis : kSettingsAboveLevel;
        } else if (mode == kModeWindow) {
            firstCode = mWindowTopCode.get();
            secondCode = mWindowBottomCode.get();
            condition = kSettingsWindow;
        }
        nQVELR100::tAnalogTriggerSettings& settings = mSettingsManager.settings;
        // The status is tested before each store, so after the range error above the settings keep
        // the values they had.
        if (status.isNotFatal()) settings.sourceSelector = static_cast<int32_t>(mSourceSelector);
        if (status.isNotFatal()) settings.condition = condition;
        if (status.isNotFatal())
            settings.firstLevel = static_cast<uint16_t>(roundHalfUpToCode(firstCode));
        if (status.isNotFatal())
            settings.secondLevel = static_cast<uint16_t>(roundHalfUpToCode(secondCode));
        if (status.isNotFatal()) settings.channelNumber = mChannelNumber;
        if (status.isNotFatal()) settings.coupling = static_cast<int32_t>(mACCoupling);
        // The chip part updates its own settings before this primitive is committed.
        if (mChipSubExpert != nullptr) mChipSubExpert->updateSettings(status);
        mSettingsManager.commit(status);
    }
    // A failed compile keeps the claims of the verification that led to it.
    if (status.isFatal()) return;
    // Frees the circuit for the next verification, in which another trigger may own it; the chip
    // part keeps claims of its own and has to drop them at the same time.
    _releaseClaims();
    if (mChipSubExpert != nullptr) mChipSubExpert->resetClaims(status);
}

void tAnalogTriggerSubExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                         nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || mNoAnalogTrigger != 0) return;
    // The chip part's operations come before that of the trigger primitive, which is added only if
    // its settings were committed.
    if (mChipSubExpert != nullptr) mChipSubExpert->addCommitControlOperations(adder, status);
    if (mSettingsManager.committed != 0)
        adder.add(nQRTL100::tControlOperation{mSettingsManager.primitiveID, 1}, status);
}

void tAnalogTriggerSubExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                           nQSTAT100::tStatus2& status) {
    if (!_isReady(status) || mNoAnalogTrigger != 0) return;
    // The reverse of the commit order: the trigger primitive first, then the chip part.
    if (mSettingsManager.committed != 0)
        adder.add(nQRTL100::tControlOperation{mSettingsManager.primitiveID, 4}, status);
    if (mChipSubExpert != nullptr) mChipSubExpert->addUncommitControlOperations(adder, status);
}

}  // namespace nQVELX100
