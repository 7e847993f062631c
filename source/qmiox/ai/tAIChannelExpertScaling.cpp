// The AI channel's scaling: the input expression chain that the framework's data path reads
// (the raw sample's place and type, the calibration polynomial, the excitation stage), and the
// two single-value stages of the channel's scaler with the selected range's nominal scaling.
#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qmiox/ai/iAICalibrationDataRetriever.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qsig/tSynchronousScanningMaster.h"

namespace nQVELX100 {
namespace {

// Works out how raw codes become scaled values, for whole scans and for single values.
// prepareScaling refreshes excitation and input range and raises mExpressionChanged when something
// behind the scaling is not verified. buildInputExpression reads that flag, fetches the
// calibration coefficients and links the data specification, a polynomial or piecewise stage and
// an optional excitation stage into one chain of members. The single-value methods skip the chain:
// they call prepareScaling and apply the range's nominal gain and offset. Both paths allow for the
// data justification, and both rely on the sub-experts held by the channel.
constexpr int32_t kReferencedSingleEnded = 10083;
constexpr int32_t kAutoZeroOnce = 10244;
constexpr uint32_t kAutoZeroCapabilityBit = 0x80000000u;
// Cannot be a position in the table below, whose positions run from 0 to 3, so it marks a
// configuration that was not found.
constexpr uint32_t kNoTerminalConfiguration = 5;
// The order matters: the position, not the attribute value, is handed to computeInterval. 10083,
// for example, becomes 2.
constexpr int32_t kTerminalConfigurations[] = {10106, 12529, kReferencedSingleEnded, 10078};
// Two boards outside the model table whose upper inputs scale with the polynomial.
constexpr uint32_t kPolynomialUpperInputProducts[] = {0x5e31, 0x5e32};
constexpr uint32_t kHighestPiecewiseInput = 7;
constexpr double kPiecewiseBreakpoint = 32768.0;

}  // namespace

// The change flag is only raised here, never lowered, so a change seen by one call is still there
// when buildInputExpression runs later. The single-value methods come through here too and can
// therefore also cause a rebuild.
void tAIChannelExpert::prepareScaling(const nQVELR100::tScaledRange** range, double* gain,
                                      double* offset, nQEXP200::iChannelExpertScaler** childScaler,
                                      f64kInterval* scaledInterval, nQSTAT100::tStatus2& status) {
    if (!isReady(status)) return;
    const auto* frontEnd = channelFrontEndOf(mModel);
    const tTerminalFacts facts = _terminalFacts(status);
    const uint32_t measurementClass = facts.measurementClass;
    const auto* terminalRecord = facts.record;
    const uint32_t measurementTypeCode = facts.measurementTypeCode;
    // The excitation first: the sub-expert does nothing while its attributes are verified.
    _selectExcitation(facts, status);
    // An interval not yet verified changes the expression.
    if (status.isFatal() || !mInterval.isAllVerified()) mExpressionChanged = 1;
    uint32_t index = kNoTerminalConfiguration;
    if (status.isNotFatal()) {
        const int32_t configuration = mTerminal.terminalConfiguration().getCoercedValue(status);
        for (uint32_t i = 0; i < std::size(kTerminalConfigurations); ++i)
            if (kTerminalConfigurations[i] == configuration) index = i;
        if (status.isNotFatal() && index == kNoTerminalConfiguration)
            nQVELR100::setCode(status, kErrUnknownTerminalConfiguration);
    }
    const uint32_t bridgeCode = status.isFatal()
                                    ? tAIBridgeSubExpert::kNoBridge
                                    : tAIBridgeSubExpert::configurationCodeOf(
                                          mBridge.bridgeConfiguration().getUserDesiredValue());
    // Skipped after an error, so the caller's range, gain, offset and interval then keep the
    // values they had on entry. Callers should initialise them.
    if (status.isNotFatal())
        mInterval.computeInterval(range, gain, offset, measurementClass, *this, bridgeCode,
                                  terminalRecord, measurementTypeCode, index, mADCResolution,
                                  scaledInterval, status);
    // So do the filter, the auto-zero mode where the front end cannot auto-zero, and the offset.
    const bool autoZeroCapable =
        frontEnd != nullptr && (frontEnd->autoZeroCapability & kAutoZeroCapabilityBit) != 0;
    if (status.isFatal() || !isVerified(mFilter.enable()) || !isVerified(mFilter.cutoff()) ||
        (!isVerified(m5984) && !autoZeroCapable) || !isVerified(m6430))
        mExpressionChanged = 1;
    // The scaling base is prepared only for a caller that wants the child scaler; the single-value
    // methods pass null and avoid that work.
    if (childScaler != nullptr) {
        _prepareOnce(status);
        *childScaler = getSecondaryScaler();
    }
}

tAIChannelExpert::tTerminalFacts tAIChannelExpert::_terminalFacts(nQSTAT100::tStatus2& status) {
    tTerminalFacts facts;
    facts.measurementClass = mTerminal.getMeasurementClass(status);
    if (status.isNotFatal())
        facts.record =
            mTerminal.findPhysicalTerminalRecord(mTerminal.getPhysicalTerminalName(), status);
    facts.measurementTypeCode = mTerminal.getMeasurementTypeCode(status);
    return facts;
}

// The three values are seeded from the interval and written back afterwards, so when the
// sub-expert has nothing to do the interval keeps what it had.
void tAIChannelExpert::_selectExcitation(const tTerminalFacts& facts, nQSTAT100::tStatus2& status) {
    uint32_t scaling = mInterval.getExcitationScaling();
    double divisor = mInterval.getExcitationDivisor();
    double multiplier = mInterval.getExcitationMultiplier();
    mExcitation.selectExcitation(facts.measurementClass, scaling, divisor, multiplier, facts.record,
                                 facts.measurementTypeCode, status);
    mInterval.setExcitationScaling(scaling, divisor, multiplier);
}

// Replaces the straight line by a flat segment at c0 up to code 32768 and a steeper one above it.
// It changes mScalingCoefficients in place, so afterwards the member holds the upper segment. The
// caller must have checked that the model has an adc record.
bool tAIChannelExpert::_setPiecewiseStage(nQSTAT100::tStatus2& status) {
    const uint32_t resolution = mModel->analogInput->frontEnd->adc->alternativeResolution;
    // The mask shifts by 15 - resolution and divides by its low 15 bits: a resolution outside
    // 1 to 15, or a polynomial without its linear term, cannot be split this way.
    if (resolution < 1 || resolution > 15 || mScalingCoefficients.size() < 2) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile,
                            kPiecewiseSegmentLine);
        return false;
    }
    // Resolution 12 shifts by 3 and gives 0xFFF8, or 65528; its low 15 bits are 32760.
    const uint32_t mask = (0xFFFFu << (15 - resolution)) & 0xFFFFu;
    const double c0 = mScalingCoefficients[0];
    uint32_t line = kPiecewiseSegmentLine;
    try {
        const std::vector<double> first = {c0, 0.0};
        // The slope must be changed before the constant, which uses the new slope. For resolution
        // 12 the factor is 65528 / 32760, about 2.0002. With just a constant and a linear term,
        // the upper segment then gives c0 at 32768, where it meets the flat one, and c0 + 65528
        // times the old slope at code 65528, as the unsplit line did.
        mScalingCoefficients[1] *= static_cast<double>(mask) / static_cast<double>(mask & 0x7FFFu);
        mScalingCoefficients[0] -= mScalingCoefficients[1] * kPiecewiseBreakpoint;
        // The line moves on before each allocating step, so that an allocation failure is reported
        // for the step that ran out of memory.
        line = kPiecewiseSegmentsLine;
        const std::vector<std::vector<double>> segments = {first, mScalingCoefficients};
        line = kPiecewiseBreakpointsLine;
        const std::vector<double> breakpoints = {0.0, kPiecewiseBreakpoint};
        line = kPiecewiseStageLine;
        nQSTAT100::tStatus2 local;
        mPiecewiseStage.setScalingValues(segments, breakpoints, local);
        if (local.code == nQVELR100::kErrAllocationFailed)
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, line);
        else
            nQVELR100::mergeStatus(status, local);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, line);
    }
    return status.isNotFatal();
}

// Publishes the coefficients as attribute 6448. Where the front end has a current scaling with its
// flag set, they are divided by its scale in a separate vector, so the member used for the
// expression stays as it is: {2, 4} with scale 2 is published as {1, 2}.
void tAIChannelExpert::_setCoefficientsAttribute(nQSTAT100::tStatus2& status) {
    const auto* frontEnd = channelFrontEndOf(mModel);
    const auto* current = frontEnd != nullptr ? frontEnd->currentScaling : nullptr;
    const uint32_t line = current != nullptr ? kCurrentScaledCoefficientsLine : kCoefficientsLine;
    std::vector<double> divided;
    const std::vector<double>* value = &mScalingCoefficients;
    if (current != nullptr && current->flag != 0) {
        try {
            divided.reserve(mScalingCoefficients.size());
            for (double coefficient : mScalingCoefficients)
                divided.push_back(coefficient / current->scale);
        } catch (const std::bad_alloc&) {
            nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
            return;
        }
        value = &divided;
    }
    nQSTAT100::tStatus2 local;
    // The set is skipped only if the user-set value is exactly equal and no committal strategy is
    // attached; a difference in the last bit is enough to set it again.
    const bool unchanged = m6448.getState() == nQEXP200::iAttribute::kStateUserSet &&
                           m6448.getUserDesiredValue() == *value &&
                           m6448.getCommittalStrategy() == nullptr;
    if (!unchanged) m6448.setUserDesiredValue(*value, local);
    m6448.getCoercedValue(local);
    if (local.code == nQVELR100::kErrAllocationFailed)
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, line);
    else
        nQVELR100::mergeStatus(status, local);
}

void tAIChannelExpert::buildInputExpression(uint32_t scanSize, uint32_t& byteOffset,
                                            nQSTAT100::tStatus2& status) {
    if (!isReady(status)) return;
    // The steps sit in a lambda so that each early return still reaches addChannelNameToStatus
    // below. A channel without input returns at once and leaves the offset alone, taking no room
    // in the scan.
    const auto run = [&] {
        // Rebuilt only when the layout, the auto-zero mode or the scaling changed.
        if (mNoInputFlag != 0) return;
        // The data specification still holds the layout of the last build, so a channel that moved
        // within the scan, or a scan of another size, forces a rebuild.
        if (mDataSpecification.getScanSize() != scanSize ||
            mDataSpecification.getByteOffset() != byteOffset)
            mExpressionChanged = 1;
        const auto* frontEnd = channelFrontEndOf(mModel);
        const bool autoZeroCapable =
            frontEnd != nullptr && (frontEnd->autoZeroCapability & kAutoZeroCapabilityBit) != 0;
        // Without front-end auto-zero, the mode 10244 forces a rebuild on each call, even when its
        // attribute is verified.
        if (!autoZeroCapable &&
            (!isVerified(m5984) || m5984.getCoercedValue(status) == kAutoZeroOnce))
            mExpressionChanged = 1;
        if (mExpressionChanged == 0) {
            // The offset advances even when nothing is rebuilt, because the next channel's place
            // depends on it: with 2-byte samples, 4 becomes 6.
            byteOffset += mRawSampleSize;
            return;
        }
        if (mScanningProtocol) mScanningProtocol->setByteOffset(byteOffset, status);
        // The nominal gain and offset, with the user's offset added where one is set.
        if (mRetriever != nullptr) {
            double gain = mInterval.getGain();
            // The chain reads samples as they arrive, still justified, so the factor goes into the
            // gain: 0.002 per code with factor 16 becomes 0.000125. The user's offset is
            // multiplied by this reduced gain, so it counts in justified codes; 8 of them add
            // 0.001.
            if (mJustificationActive != 0) gain /= mJustificationFactor;
            double offset = mInterval.getOffset();
            if (status.isNotFatal()) {
                if (m6430.getState() != nQEXP200::iAttribute::kStateDefault) {
                    mRetriever->userOffsetFlag = 1;
                    offset += gain * m6430.getCoercedValue(status);
                } else {
                    mRetriever->userOffsetFlag = 0;
                }
            }
            mRetriever->nominalGain = gain;
            mRetriever->nominalOffset = offset;
        }
        const uint32_t mode = mFilter.enable().getCoercedValue(status) != 0 ? 2 : 1;
        uint32_t positive = tAITerminalSubExpert::kNoInputCode;
        uint32_t negative = tAITerminalSubExpert::kNoInputCode;
        uint32_t third = 0;
        mTerminal.getInputCodes(mTerminal.getPhysicalTerminalName(), positive, negative, third,
                                status);
        // The calibration's coefficients, split into two segments where the raw code needs it.
        bool piecewise = false;
        if (mRetriever != nullptr) {
            // Starts empty because an earlier piecewise build altered the first two coefficients
            // in place.
            mScalingCoefficients.clear();
            try {
                mRetriever->getScalingCoefficients(
                    mScalingCoefficients, mInterval.getSelectedRange(), mode,
                    mTerminal.getPhysicalTerminalName().str(), status);
            } catch (const std::bad_alloc&) {
                nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
            }
            if (status.isFatal()) return;
            const auto* adc = mModel->analogInput->frontEnd->adc;
            bool upperInputOfPolynomialBoard = false;
            for (uint32_t product : kPolynomialUpperInputProducts)
                upperInputOfPolynomialBoard =
                    upperInputOfPolynomialBoard ||
                    (mModel->productId == product && positive > kHighestPiecewiseInput);
            // The split needs all four conditions: device flag 0, an adc record whose piecewise
            // flag is 0, the referenced single-ended configuration, and an input not excluded by
            // the product list. On product 0x5e31, positive input 7 can still be split, while
            // input 8 takes the polynomial.
            piecewise = mDeviceFlag == 0 && adc != nullptr && adc->piecewiseFlag == 0 &&
                        mTerminal.terminalConfiguration().getCoercedValue(status) ==
                            kReferencedSingleEnded &&
                        !upperInputOfPolynomialBoard;
            if (piecewise)
                _setPiecewiseStage(status);
            else
                mPolynomialStage.setScalingValues(mScalingCoefficients, status);
            if (status.isFatal()) return;
            // Comes after the stage is set, so for a split channel attribute 6448 shows the upper
            // segment's coefficients.
            _setCoefficientsAttribute(status);
            if (status.isFatal()) return;
        }
        // Signed unless the range is not, or the model forces unsigned samples.
        mInterval.rangeHigh().getCoercedValue(status);
        const double low = mInterval.rangeLow().getCoercedValue(status);
        bool isSigned = status.isNotFatal() && low < 0.0;
        if (mDeviceFlag == 0 && mModel->analogInput->forcedUnsignedFlag != 0) isSigned = false;
        mDataSpecification.setScanSize(scanSize);
        mDataSpecification.setByteOffset(byteOffset);
        // The even code of each pair is the signed one: 3 and 4 serve up to 16 bits in at most 2
        // bytes, 5 and 6 the rest. A signed 16-bit sample stored in 4 bytes gets 6.
        const uint32_t base = mADCResolution <= 16 && mRawSampleSize <= 2 ? 3 : 5;
        mDataSpecification.setTypeCode(base + (isSigned ? 1 : 0));
        // The expression's chain: the raw data, the scaling, then the excitation where one applies.
        nQMEX200::tInputScaleExpression& stage =
            piecewise ? static_cast<nQMEX200::tInputScaleExpression&>(mPiecewiseStage)
                      : mPolynomialStage;
        stage.setInputPtr(&mDataSpecification);
        mCurrentExpression = &stage;
        // The protocol value is read from the data specification, so it has to wait until size,
        // offset and type are set.
        if (mScanningProtocol)
            mScanningProtocol->setProtocolValue(mDataSpecification.getProtocolValue(), status);
        if (mInterval.getExcitationScaling() != 0) {
            // The excitation stage takes the calibrated result as its input and becomes the new
            // head; it only multiplies, with an offset of 0.
            mLinearStage.setInputPtr(mCurrentExpression);
            mLinearStage.setScalingValues(mInterval.getExcitationMultiplier(), 0.0, status);
            mCurrentExpression = &mLinearStage;
        }
        byteOffset += mRawSampleSize;
    };
    run();
    addChannelNameToStatus(status);
}

// Expects a result that isInside has already rejected, so one that is not below the lower end is
// taken to be above the upper. With -10 to 10 and clipping on, -11 gives -10 and 12 gives 10.
double tAIChannelExpert::_clipToScaledRange(double result, uint32_t clip,
                                            const f64kInterval& interval,
                                            nQSTAT100::tStatus2& status) const {
    if (clip == 0) {
        nQVELR100::setError(status, kErrValueNotAllowed, kSourceFile, kOutsideScaledRangeLine);
        return result;
    }
    const double lower = interval.lower.getValue(status);
    if (status.isFatal()) return result;
    if (lower > result) return lower;
    const double upper = interval.upper.getValue(status);
    return status.isFatal() ? result : upper;
}

namespace {

// Inside: the lower end unknown or not above the value, the upper end known and not below it.
bool isInside(double value, const f64kInterval& interval) {
    // An unknown upper end makes every value count as outside, while an unknown lower end sets no
    // limit. NaN fails both comparisons and so counts as inside when the upper end is known.
    return (!interval.lower.isKnown() || !(value < interval.lower.value)) &&
           interval.upper.isKnown() && !(interval.upper.value < value);
}

}  // namespace

double tAIChannelExpert::scaleRawToScaled(double value, uint32_t, uint32_t mode, uint32_t*,
                                          nQSTAT100::tStatus2& status) {
    if (!isReady(status) || status.isFatal()) return value;
    // The nominal gain applies to unjustified codes, so the factor is removed first: with factor
    // 16, a raw 1600 counts as 100, and a gain of 0.005 with no offset gives 0.5.
    const double x = mJustificationActive != 0 ? value / mJustificationFactor : value;
    double gain = 0.0;
    double offset = 0.0;
    f64kInterval interval;
    prepareScaling(nullptr, &gain, &offset, nullptr, &interval, status);
    // Gain and offset start at zero, so if preparation stops before the interval is computed, a
    // finite input gives 0 along with the error.
    double result = gain * x + offset;
    if (status.isNotFatal() && !isInside(result, interval))
        result = _clipToScaledRange(result, mode, interval, status);
    addChannelNameToStatus(status);
    return result;
}

double tAIChannelExpert::scaleScaledToRaw(double value, uint32_t, uint32_t mode, uint32_t*,
                                          nQSTAT100::tStatus2& status) {
    if (!isReady(status) || status.isFatal()) return value;
    double gain = 0.0;
    double offset = 0.0;
    f64kInterval interval;
    prepareScaling(nullptr, &gain, &offset, nullptr, &interval, status);
    // The limit is applied to the scaled value before the inversion, so a clipped request yields
    // the raw code of the range's end.
    double scaled = value;
    if (status.isNotFatal() && !isInside(scaled, interval))
        scaled = _clipToScaledRange(scaled, mode, interval, status);
    // Leaves before the division, since the gain may still be 0 after an error; the caller gets
    // its own value back.
    if (status.isFatal()) {
        addChannelNameToStatus(status);
        return value;
    }
    // Undoes scaleRawToScaled in reverse order: with gain 0.005, offset 0 and factor 16, 0.5
    // becomes 100 and then 1600.
    double raw = (scaled - offset) / gain;
    if (mJustificationActive != 0) raw *= mJustificationFactor;
    return raw;
}

}  // namespace nQVELX100
