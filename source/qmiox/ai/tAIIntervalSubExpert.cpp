/*
 * Chooses an input range for a channel from the requested minimum and maximum, writes the coerced
 * limits and range ends back to the attributes, and derives the gain per raw code. After attach,
 * computeInterval records the channel's configuration, looks up the input limits, lets selectRange
 * score the candidates and coerces the attributes from the winner. The configuration, measurement
 * class and selected range stay in members, and the commit path through commitAttribute and
 * applyCommittedRange reads them, so computeInterval has to run before it. Excitation scaling must
 * also be set before computeInterval, which uses it to convert between the user's units and input
 * units.
 */
#include "qmiox/ai/tAIIntervalSubExpert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiorlp/tAIFrontEndIntervalConstraintAlgorithm.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/tScalingChannelExpert.h"

namespace nQVELX100 {
namespace {

using nQVELR100::tScaledRange;

constexpr nQATTR100::tAttributeID kBridgeConfigurationID = 135;
constexpr int32_t kQuarterBridge = 10270;
constexpr uint32_t kVoltageUnit = 1;
constexpr uint32_t kCurrentUnit = 2;
constexpr uint32_t kResistanceUnit = 5;
// The cast wraps -2 to 4294967294, which keeps this code apart from the small unit codes above.
constexpr uint32_t kBridgeRatioUnit = static_cast<uint32_t>(-2);
// Coverage of this probe orders candidates widest first.
constexpr double kProbeWidth = 0x1p-52;

// Stands for "no range selected". selectRange points its result here before it searches, and
// computeInterval recognises it by value.
constexpr tScaledRange kZeroRange = {{0, 0, 0}, {0, 0, 0}};

std::vector<double> endsOf(const std::vector<const tScaledRange*>& candidates, bool upper) {
    std::vector<double> ends;
    ends.reserve(candidates.size());
    for (const tScaledRange* candidate : candidates)
        ends.push_back(
            nQVELR100::tScaledValue::toDouble(upper ? candidate->maximum : candidate->minimum));
    return ends;
}

// -200077 with the upper (or lower) ends of all candidates as the valid values.
void reportNotInRanges(const std::vector<const tScaledRange*>& candidates, bool upper,
                       double requested, nQATTR100::tAttributeID id, uint32_t line,
                       nQSTAT100::tStatus2& status) {
    // Copying the ends into a vector can run out of memory. The exception becomes a status code
    // here instead of leaving the function.
    try {
        nQSTAT100::tStatus2 local;
        const nQVELR100::nQGLORN_1_0::tDiscreteRangeErrorDescription<double> description(
            requested, id, endsOf(candidates, upper), local);
        nQVELR100::setError(status, tAIIntervalSubExpert::kErrValueNotInRanges,
                            tAIIntervalSubExpert::kSourceFile, line, &description);
        // The description was built against its own status, which joins the caller's after the
        // range error has been set.
        nQVELR100::mergeStatus(status, local);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

}  // namespace

tAIIntervalSubExpert::~tAIIntervalSubExpert() = default;

void tAIIntervalSubExpert::attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade& facade,
                                  const nQVELRLP100::tDeviceModelRecord* model,
                                  iCommittedAttributeChangeHandler* digitizer,
                                  const tName& channelName, uint32_t deviceFlag,
                                  nQSTAT100::tStatus2& status) {
    // The map, facade and model are kept as plain pointers, so they must stay alive as long as
    // this object uses them. The digitizer goes into a watched pointer, which is tested for null
    // again before each use.
    const auto keep = [&] {
        mModel = model;
        mMap = &map;
        mFacade = &facade;
        mDigitizer.reset(digitizer);
        mChannelName = &channelName;
        mDeviceFlag = deviceFlag;
        const auto* frontEnd = channelFrontEndOf(model);
        mBridge = frontEnd != nullptr ? frontEnd->bridge : nullptr;
    };
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, keep,
               {&m6110, &m6109, &m4244, &m8901, &m8902, &m6166, &m6165, &m5988, &m5989});
}

const nQVELRLP100::tModelAIInputRecord* tAIIntervalSubExpert::_frontEnd() const {
    return channelFrontEndOf(mModel);
}

bool tAIIntervalSubExpert::_allVerified() const {
    return isVerified(m6110) && isVerified(m6109) && isVerified(m4244) && isVerified(m8901) &&
           isVerified(m8902) && isVerified(m6166) && isVerified(m6165) && isVerified(m5988) &&
           isVerified(m5989);
}

// Reads what the user asked for, not a coerced value. If the map yields no attribute of the
// expected type the result is 0, which differs from kQuarterBridge, so callers treat the bridge as
// not being a quarter bridge.
int32_t tAIIntervalSubExpert::_bridgeConfiguration(nQSTAT100::tStatus2& status) {
    auto* attribute = nQOBJ100::checkedCast<nQEXP200::tAttribute<int32_t>>(
        static_cast<nQOBJ100::tObject*>(mMap->getAttributePtr(kBridgeConfigurationID, status)));
    return attribute != nullptr ? attribute->getUserDesiredValue() : 0;
}

// The unit in which candidates are scored. It depends on mMeasurementClass, which computeInterval
// sets before selecting: 2 leads to current, 0 to resistance and 1 to a bridge, each only if the
// model has the matching record; otherwise the unit is voltage. A current record with a non-zero
// flag is also scored in volts.
uint32_t tAIIntervalSubExpert::_getRangeUnit(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return kVoltageUnit;
    const auto* frontEnd = _frontEnd();
    if (frontEnd != nullptr && frontEnd->currentScaling != nullptr && mMeasurementClass == 2)
        return frontEnd->currentScaling->flag == 0 ? kCurrentUnit : kVoltageUnit;
    if (frontEnd != nullptr && frontEnd->resistance != nullptr && mMeasurementClass == 0)
        return kResistanceUnit;
    if (mBridge == nullptr || mMeasurementClass != 1) return kVoltageUnit;
    return mBridge->flag != 0 && _bridgeConfiguration(status) == kQuarterBridge ? kResistanceUnit
                                                                                : kBridgeRatioUnit;
}

f64kInterval tAIIntervalSubExpert::_getVoltageLimits() const {
    const auto* frontEnd = _frontEnd();
    if (frontEnd == nullptr) return f64kInterval(0.0, 0.0);
    return f64kInterval(frontEnd->lowerInputLimit, frontEnd->upperInputLimit);
}

// Follows the same case distinctions as _getRangeUnit, so that the limits and the unit used for
// scoring belong together. Change the two methods together, or requests will be clipped in one
// unit and scored in another.
f64kInterval tAIIntervalSubExpert::_getInputLimits(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return f64kInterval();
    const auto* frontEnd = _frontEnd();
    if (mBridge == nullptr || mMeasurementClass != 1) {
        if (frontEnd != nullptr && frontEnd->currentScaling != nullptr && mMeasurementClass == 2 &&
            frontEnd->currentScaling->flag == 0)
            return f64kInterval(frontEnd->currentScaling->lowerLimit,
                                frontEnd->currentScaling->upperLimit);
        if (frontEnd != nullptr && frontEnd->resistance != nullptr && mMeasurementClass == 0)
            return f64kInterval(frontEnd->resistance->lowerLimit, frontEnd->resistance->upperLimit);
        return _getVoltageLimits();
    }
    // A quarter bridge scored as resistance gets no limit of its own here. When selectRange later
    // intersects these extremes with the widest candidate, the candidate's ends are what remains.
    if (mBridge->flag != 0 && _bridgeConfiguration(status) == kQuarterBridge)
        return f64kInterval(-DBL_MAX, DBL_MAX);
    return f64kInterval(mBridge->lowerLimit, mBridge->upperLimit);
}

// Works in two sets of units: 6110, 6109, 8901 and 8902 hold the user's units, while 6166, 6165
// and the limits from _getInputLimits are input units. The request is converted to input units for
// the selection, and the results are converted back before they are coerced.
void tAIIntervalSubExpert::computeInterval(
    const tScaledRange** range, double* gain, double* offset, uint32_t measurementClass,
    tScalingChannelExpert& channel, uint32_t bridgeConfigurationCode,
    const nQVELRLP100::tModelAIChannelDescriptor* physicalTerminal, uint32_t measurementTypeCode,
    uint32_t terminalConfigurationIndex, uint32_t adcResolution, f64kInterval* scaledInterval,
    nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // Nothing has to be selected again while the nine attributes are verified, so the stored
    // range, gain and offset are handed out as they are.
    if (_allVerified()) {
        _writeOuts(range, gain, offset, scaledInterval, status);
        return;
    }
    mConfiguration.bridgeConfigurationCode = bridgeConfigurationCode;
    // Without a terminal the input codes keep their previous values, which at first are the
    // 0xFFFFFFFF defaults.
    if (physicalTerminal != nullptr) {
        mConfiguration.positiveInputCode = physicalTerminal->channelNumber;
        mConfiguration.negativeInputCode = physicalTerminal->secondChannelNumber;
    }
    mConfiguration.terminalConfigurationIndex = terminalConfigurationIndex;
    mConfiguration.measurementTypeCode = measurementTypeCode;
    mMeasurementClass = measurementClass;

    // Each end is decided separately, and an explicitly set range end wins over the minimum or
    // maximum. With 6110 at -1, 6109 at 1 and 6165 set to 5, the request becomes -1 to 5.
    const bool lowFromRange = m6166.getState() != nQEXP200::iAttribute::kStateDefault;
    const bool highFromRange = m6165.getState() != nQEXP200::iAttribute::kStateDefault;
    nQEXP200::tAttribute<double>& lowAttribute = lowFromRange ? m6166 : m6110;
    nQEXP200::tAttribute<double>& highAttribute = highFromRange ? m6165 : m6109;
    double low = lowAttribute.getUserDesiredValue();
    double high = highAttribute.getUserDesiredValue();
    // Written as a negation so that equal ends and NaN are rejected along with inverted ones. This
    // runs before the excitation conversion, so the error reports the values as the user gave
    // them.
    if (!(low < high)) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyAndDoubleValue(lowAttribute.getID(), low);
        description.addPropertyAndDoubleValue(highAttribute.getID(), high);
        nQVELR100::setError(status, kErrInvertedRequest, kSourceFile, kInvertedRequestLine,
                            &description);
        return;
    }
    // Only ends taken from 6110 or 6109 are divided, because the range attributes are already in
    // input units. With a divisor of 2, a maximum of 10 becomes 5, whereas a 6165 of 10 stays 10.
    if (mExcitationScaling != 0) {
        if (!lowFromRange) low = status.isFatal() ? 0.0 : low / mExcitationDivisor;
        if (!highFromRange) high = status.isFatal() ? 0.0 : high / mExcitationDivisor;
    }
    // A negative divisor reverses the order: 1 to 4 divided by -2 gives -0.5 to -2, which is
    // swapped to -2 to -0.5.
    if (low > high) std::swap(low, high);

    f64kInterval limits = _getInputLimits(status);
    f64kInterval selected;
    // mSelectedRange is passed by reference and overwritten directly, and limits comes back
    // narrowed. The steps below rely on the narrowed limits.
    selectRange(selected, f64kInterval(low, high), mSelectedRange, limits, status);
    if (status.isFatal()) return;

    double lower = limits.lower.getValue(status);
    double upper = limits.upper.getValue(status);
    const double limitLower = lower;
    const double limitUpper = upper;
    if (mExcitationScaling != 0) {
        lower *= mExcitationMultiplier;
        upper *= mExcitationMultiplier;
    }
    // Remembers that the multiplier turned the interval round. Limits of -10 to 5 with a
    // multiplier of -2 become 20 to -10, so the flag is set and the ends are stored as -10 to 20.
    mInverted = lower > upper ? 1 : 0;
    if (mInverted != 0) std::swap(lower, upper);
    coerceIfDifferent(m8901, lower, status);
    coerceIfDifferent(m8902, upper, status);

    // The request was divided by the divisor, so multiplying the limits by it brings them into the
    // units of 6110 and 6109 for the check. The multiplier applies to the coerced results instead.
    double checkLower = limitLower;
    double checkUpper = limitUpper;
    if (mExcitationScaling != 0) {
        checkLower *= mExcitationDivisor;
        checkUpper *= mExcitationDivisor;
    }
    if (checkLower > checkUpper) std::swap(checkLower, checkUpper);
    const f64kInterval checked(checkLower, checkUpper);
    channel.verifyScaledRange(m6110, checked, status, kMaximumID, 1);
    channel.verifyScaledRange(m6109, checked, status, kMinimumID, 1);
    if (status.isFatal()) return;

    int32_t compared = 0;
    // selectRange can find no adequate range without raising an error, for example when neither
    // range end was requested explicitly. That case is caught here, before the ends are used for
    // coercion and gain.
    if (mSelectedRange == nullptr ||
        nQVELR100::isEqualScaledRange(*mSelectedRange, kZeroRange, compared)) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kNoRangeSelectedLine);
        return;
    }
    const double rangeLower = nQVELR100::tScaledValue::toDouble(mSelectedRange->minimum);
    const double rangeUpper = nQVELR100::tScaledValue::toDouble(mSelectedRange->maximum);
    coerceIfDifferent(m6166, rangeLower, status);
    coerceIfDifferent(m6165, rangeUpper, status);
    // The usable interval is where the range and the input limits overlap. A range of -5 to 5 with
    // limits of -2 to 10 gives -2 to 5, while 6166 and 6165 still show the full range.
    double coercedLow = std::max(rangeLower, limitLower);
    double coercedHigh = std::min(rangeUpper, limitUpper);
    if (mExcitationScaling != 0) {
        coercedLow *= mExcitationMultiplier;
        coercedHigh *= mExcitationMultiplier;
    }
    if (coercedLow > coercedHigh) std::swap(coercedLow, coercedHigh);
    coerceIfDifferent(m6110, coercedLow, status);
    coerceIfDifferent(m6109, coercedHigh, status);
    if (status.isFatal()) return;

    // Some devices keep the two extreme codes for themselves.
    const double codes = std::ldexp(1.0, static_cast<int>(std::min(adcResolution, 1023u)));
    // The gain comes from the full range, not the clipped limits. For -10 to 10 at 16 bits it is
    // 20 / 65536, or 20 / 65534 with the device flag set.
    mGain = (rangeUpper - rangeLower) / (mDeviceFlag != 0 ? codes - 2.0 : codes);
    mOffset = 0.0;
    for (nQEXP200::tAttributeBase* attribute : {static_cast<nQEXP200::tAttributeBase*>(&m6166),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6165),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6110),
                                                static_cast<nQEXP200::tAttributeBase*>(&m6109),
                                                static_cast<nQEXP200::tAttributeBase*>(&m4244),
                                                static_cast<nQEXP200::tAttributeBase*>(&m8901),
                                                static_cast<nQEXP200::tAttributeBase*>(&m8902)})
        attribute->setChangeWord(1);
    // From here on, commits of the two range ends go through commitAttribute. This is set up only
    // if the model carries the flag and the digitizer still exists.
    if (mModel != nullptr && mModel->analogInput != nullptr &&
        mModel->analogInput->committedRangeFlag != 0 && mDigitizer.get() != nullptr) {
        m6165.setCommittalStrategy(this);
        m6166.setCommittalStrategy(this);
    }
    _writeOuts(range, gain, offset, scaledInterval, status);
}

void tAIIntervalSubExpert::_writeOuts(const tScaledRange** range, double* gain, double* offset,
                                      f64kInterval* scaledInterval, nQSTAT100::tStatus2& status) {
    // The interval is filled first because reading the coerced values can fail, and in that case
    // the other outs must stay untouched. Despite its name it receives the range ends from 6166
    // and 6165, without excitation scaling.
    if (scaledInterval != nullptr) {
        const double low = m6166.getCoercedValue(status);
        const double high = m6165.getCoercedValue(status);
        if (status.isFatal()) return;
        *scaledInterval = f64kInterval(low, high);
    }
    if (range != nullptr) *range = mSelectedRange;
    if (gain != nullptr) *gain = mGain;
    if (offset != nullptr) *offset = mOffset;
}

void tAIIntervalSubExpert::selectRange(f64kInterval& selected, const f64kInterval& request,
                                       const tScaledRange*& range, f64kInterval& limits,
                                       nQSTAT100::tStatus2& status) {
    selected = f64kInterval();
    if (!_ready(status)) return;
    // Set before anything can fail, so that a later error or an empty result leaves the caller
    // with the zero range instead of an earlier selection.
    range = &kZeroRange;
    const auto* frontEnd = _frontEnd();
    const nQVELRLP100::tModelAIRangeSet* set = frontEnd != nullptr ? frontEnd->rangeSet : nullptr;
    try {
        nQVELRLP100::tAIFrontEndIntervalConstraintAlgorithm algorithm(set);
        // Without constraints the channel's configuration plays no part, and the algorithm gets
        // the same values as the defaults of tFrontEndConfiguration.
        if (set != nullptr && set->constraints != nullptr)
            algorithm.setConfiguration(
                mConfiguration.bridgeConfigurationCode, mConfiguration.positiveInputCode,
                mConfiguration.negativeInputCode, mConfiguration.terminalConfigurationIndex,
                mConfiguration.measurementTypeCode);
        else
            algorithm.setConfiguration(4, 0xFFFFFFFF, 0xFFFFFFFF, 5, 33);
        algorithm.apply(status);
        const uint32_t unit = _getRangeUnit(status);
        const double low = request.lower.getValue(status);
        const double high = request.upper.getValue(status);
        if (status.isFatal()) return;

        std::vector<const tScaledRange*> candidates(algorithm.getResult());
        // The front element is used below as the widest candidate, so this order matters beyond
        // the scoring. The stable sort keeps candidates that compare equal in the order the
        // algorithm returned them.
        std::stable_sort(candidates.begin(), candidates.end(),
                         nQVELR100::tRangePolarityLess{0.0, kProbeWidth, unit});
        if (candidates.empty()) {
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kNoCandidateLine);
            return;
        }
        int32_t coverageStatus = 0;
        const tScaledRange* best = candidates.front();
        double bestCoverage =
            nQVELR100::computeRangeCoverage(low, high, unit, *best, coverageStatus);
        for (std::size_t i = 1; i < candidates.size(); ++i) {
            const double coverage =
                nQVELR100::computeRangeCoverage(low, high, unit, *candidates[i], coverageStatus);
            // The strict comparison leaves a tie with the earlier candidate in the sorted order.
            if (coverage > bestCoverage) {
                best = candidates[i];
                bestCoverage = coverage;
            }
        }
        nQVELR100::mergeCode(status, coverageStatus);
        const tScaledRange& widest = *candidates.front();
        const double widestLower = nQVELR100::tScaledValue::toDouble(widest.minimum);
        const double widestUpper = nQVELR100::tScaledValue::toDouble(widest.maximum);
        const double limitLower = limits.lower.getValue(status);
        const double limitUpper = limits.upper.getValue(status);
        // Intersects the caller's limits with the widest candidate, even if no range is selected
        // afterwards. Limits of -11 to 11 and a widest range of -10 to 10 come back as -10 to 10.
        limits = f64kInterval(std::max(limitLower, widestLower), std::min(limitUpper, widestUpper));
        // A coverage within 2^-52 of zero counts as no coverage, so the zero range set above stays
        // in place.
        if (status.isNotFatal() && std::fabs(bestCoverage) > kProbeWidth) {
            range = best;
            selected = f64kInterval(nQVELR100::tScaledValue::toDouble(best->minimum),
                                    nQVELR100::tScaledValue::toDouble(best->maximum));
            return;
        }
        if (status.isFatal()) return;
        // Explains the failure in terms of the range end that was explicitly requested. At most
        // one error is raised, with the high end taking precedence; if neither test applies, the
        // caller has to notice the zero range.
        if (m6165.getState() == nQEXP200::iAttribute::kStateRequested && widestUpper < high)
            reportNotInRanges(candidates, true, high, kRangeHighID, kHighAboveRangesLine, status);
        else if (m6166.getState() == nQEXP200::iAttribute::kStateRequested && low < widestLower)
            reportNotInRanges(candidates, false, low, kRangeLowID, kLowBelowRangesLine, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

// Compares the coerced limits, units and range ends exactly, with no tolerance. Both objects must
// be attached, and a failure while reading gives false.
bool tAIIntervalSubExpert::isSameInterval(tAIIntervalSubExpert& other,
                                          nQSTAT100::tStatus2& status) {
    if (!_ready(status) || !other._ready(status)) return false;
    const bool same = m6110.getCoercedValue(status) == other.m6110.getCoercedValue(status) &&
                      m6109.getCoercedValue(status) == other.m6109.getCoercedValue(status) &&
                      m4244.getCoercedValue(status) == other.m4244.getCoercedValue(status) &&
                      m6166.getCoercedValue(status) == other.m6166.getCoercedValue(status) &&
                      m6165.getCoercedValue(status) == other.m6165.getCoercedValue(status);
    return status.isNotFatal() && same;
}

bool tAIIntervalSubExpert::commitAttribute(nQEXP200::iAttribute& attribute,
                                           nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return true;
    if (!_ready(status)) return true;
    const bool refused = mFacade->isAttributeChangeRefused(status) != 0;
    if (status.isFatal()) return true;
    if (refused) {
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        description.addPropertyIDItem(43, attribute.getID());
        nQVELR100::setError(status, nQVELR100::kErrAttributeChangeRefused, kSourceFile,
                            kChangeRefusedLine, &description);
        return false;
    }
    const bool lowFromRange = m6166.getState() != nQEXP200::iAttribute::kStateDefault;
    const bool highFromRange = m6165.getState() != nQEXP200::iAttribute::kStateDefault;
    // The end being committed contributes its coerced value. The other end is taken as the user
    // requested it, from its range attribute if set and otherwise from 6110 or 6109, so that an
    // earlier coercion does not narrow the new choice.
    if (attribute.getID() == kRangeHighID) {
        const double low = lowFromRange ? m6166.getUserDesiredValue() : m6110.getUserDesiredValue();
        const double high = m6165.getCoercedValue(status);
        applyCommittedRange(low, high, status);
    } else if (attribute.getID() == kRangeLowID) {
        const double low = m6166.getCoercedValue(status);
        const double high =
            highFromRange ? m6165.getUserDesiredValue() : m6109.getUserDesiredValue();
        applyCommittedRange(low, high, status);
    }
    return status.isFatal();
}

// Selects again with the configuration and measurement class left by the last computeInterval. The
// gain and the limit attributes are not recalculated here.
void tAIIntervalSubExpert::applyCommittedRange(double low, double high,
                                               nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    f64kInterval limits = _getVoltageLimits();
    f64kInterval selected;
    // A local receives the choice, so mSelectedRange keeps naming the previous range until the
    // change has gone through.
    const tScaledRange* chosen = nullptr;
    selectRange(selected, f64kInterval(low, high), chosen, limits, status);
    const double selectedLow = selected.lower.getValue(status);
    const double selectedHigh = selected.upper.getValue(status);
    coerceIfDifferent(m6166, selectedLow, status);
    coerceIfDifferent(m6165, selectedHigh, status);
    // Compares pointers: the same table entry means the range has not changed, and the digitizer
    // is not called.
    if (status.isFatal() || chosen == mSelectedRange) return;
    iCommittedAttributeChangeHandler* digitizer = mDigitizer.get();
    // With the device flag set the change is stored without a control.
    if (mDeviceFlag == 0 && digitizer != nullptr)
        digitizer->changeInputRange(*mChannelName, *chosen, status);
    // Stored last, so that if the digitizer reports a failure the previous range remains recorded
    // as selected.
    if (status.isNotFatal()) mSelectedRange = chosen;
}

}  // namespace nQVELX100
