// The gain, offset and analog output procedures of the newer boards' calibration library.
#include <cmath>
#include <new>

#include "qmior/cal/aoRefactor/iAORuntimeManager.h"
#include "qmior/dravik/cal/tDravikCalibrationRangeChecker.h"
#include "qmior/dravik/cal/tDravikSWCalibrationLib.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using L = tDravikSWCalibrationLib;
// Errors raised in this file carry the library's source name and one of the class's fixed line
// constants, so a reported line does not match a position here.
constexpr const char* kSource = L::kSourceFile;
const tScaledRange& k10V = *nQVELRLP100::kRangeBipolar10V;
const tScaledRange& k5V = *nQVELRLP100::kRangeBipolar5V;

constexpr double kParkDuty = 50.0;  // percent: where the PWM rests for the zero readings
constexpr double kParkFrequency = 30000.0;
// Samples per channel at each output code. An acquisition holds at most kSampleAreaSize = 100000
// samples, so calibrateAOChannels can take five outputs at once (5 x 20000 = 100000) and a sixth
// would be refused.
constexpr uint32_t kAOSamples = 20000;
constexpr int32_t kAOFirstCode = -30000;
// Both steps cover the same span from kAOFirstCode: -30000 + 12 x 5000 = 30000 and -30000 + 5 x
// 12000 = 30000. A change to a step or a count must keep every code within 16 signed bits, because
// the codes are cast to uint16_t when they are written.
constexpr int32_t kAOCodeStep1 = 5000;     // 13 codes, one channel at a time
constexpr int32_t kAOCodeStepAll = 12000;  // 6 codes, every channel at once
constexpr uint32_t kAOCodesOne = 13;
constexpr uint32_t kAOCodesAll = 6;
constexpr uint16_t kOffsetBinaryRestCode = 32700;
// Outputs 0 to 3 have their own loop-back source, 300 to 303.
constexpr uint32_t kLastLoopBackChannel = 3;

// The order of the arguments decides the unit of the result: duty as x and readings as y gives
// codes per unit duty, the reverse gives duty per code. Both orders are used below.
double slopeOf(const double* x, const double* y, size_t n) { return fitLine(x, y, n).slope; }

// The pairs sized for the channels named in the list; false (with -50352) when they cannot be.
template <class T>
bool fitsChannels(std::vector<T>& perChannel, const std::vector<uint32_t>& channels,
                  nQSTAT100::tStatus2& status) {
    // Grows the vector to the highest listed channel and never shrinks it, so entries of channels
    // outside the list survive. With channels {0, 5} and four entries, highest is 5 and the vector
    // becomes six long. Because highest starts at 0, an empty list needs its own test, or it would
    // look like a request for channel 0.
    uint32_t highest = 0;
    for (uint32_t channel : channels) highest = channel > highest ? channel : highest;
    if (channels.empty() || highest < perChannel.size()) return true;
    try {
        perChannel.resize(static_cast<size_t>(highest) + 1);
        return true;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, L::kStorageLine);
        return false;
    }
}

// The counterpart of fitsChannels for arrays that are inputs: a missing entry is an error here,
// since a default one would enter the arithmetic as a gain or amplitude of zero. The procedures
// call it before they program the PWM, so a short array stops them with the hardware untouched.
template <class T>
bool readsChannels(const std::vector<T>& perChannel, const std::vector<uint32_t>& channels,
                   nQSTAT100::tStatus2& status) {
    for (uint32_t channel : channels) {
        if (channel >= perChannel.size()) {
            setError(status, kErrNotSupported, kSource, L::kNoTableLine);
            return false;
        }
    }
    return true;
}

}  // namespace

// Uses the external voltage as a ruler. The terminals minus zero give the codes for
// externalReference, and the reference minus zero is then converted at the same volts per code.
// With 5 V outside, m1 = 8010, m2 = 10 and m3 = 16010, the result is 5 / 16000 x 8000 = 2.5 V. The
// external source must be on channel 0's terminals by the third acquisition.
double tDravikSWCalibrationLib::measureReference(double externalReference,
                                                 const tSampleCounts& counts,
                                                 const std::vector<tLinearityTable>& rawTables,
                                                 const std::vector<tLinearityTable>& linearTables,
                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    std::vector<uint32_t> channels;
    std::vector<double> m1, m2, m3;
    try {
        channels.assign(1, 0);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kStorageLine);
        return 0.0;
    }
    acquireLinearizedMeans(kSourceReference, kConfigurationPlain, k10V, counts[0], channels,
                           rawTables, linearTables, m1, status);
    acquireLinearizedMeans(kSourceZero, kConfigurationPlain, k10V, counts[1], channels, rawTables,
                           linearTables, m2, status);
    acquireLinearizedMeans(kSourceInputTerminals, kConfigurationInputTerminals, k10V, counts[2],
                           channels, rawTables, linearTables, m3, status);
    // The means start out empty and may stay so after an error, so the status has to be tested
    // before element 0 is read.
    if (status.code < 0) return 0.0;
    // Subtracting the zero reading removes the channel's offset from both differences, so no
    // earlier gain or offset calibration is needed here.
    const double span = m3[0] - m2[0];
    if (span == 0.0) {
        setError(status, kErrCalibratorMissedTarget, kSource, kReferenceDivisionLine);
        return 0.0;
    }
    return externalReference / span * (m1[0] - m2[0]);
}

// Finds volts = gain x code + offset for each listed channel. The gain spreads the reference
// voltage over the codes between the reference and zero readings, and the offset makes the parked
// zero reading come out as 0 V. With reference 5 V, m1 = 16020, m2 = 20 and m3 = 16, the gain is 5
// / 16000 = 0.0003125 and the offset is -16 x 0.0003125 = -0.005 V.
void tDravikSWCalibrationLib::calibrateRangeWithReference(
    double reference, double frequency, double dutyPercent, const tSampleCounts& counts,
    const std::vector<uint32_t>& channels, const std::vector<tLinearityTable>& rawTables,
    const std::vector<tLinearityTable>& linearTables, const tScaledRange& range,
    std::vector<tGainOffsetPair>& pairs, nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !fitsChannels(pairs, channels, status)) return;
    tPWMSetting setting;
    std::vector<double> m1, m2, m3;
    // The caller's duty stays in force for both m1 and m2, which also share one configuration, so
    // whatever the PWM adds equally to both cancels in m1 - m2.
    setPWMDutyCycleAndWait(dutyPercent, frequency, setting, mSettleTime, status);
    acquireLinearizedMeans(kSourceReference, kConfigurationPWM, range, counts[0], channels,
                           rawTables, linearTables, m1, status);
    acquireLinearizedMeans(kSourceZero, kConfigurationPWM, range, counts[1], channels, rawTables,
                           linearTables, m2, status);
    // The offset comes from a separate zero reading, with the PWM parked and the plain
    // configuration selected. Using m2 instead would carry the PWM configuration's own shift into
    // the stored offset.
    setPWMDutyCycleAndWait(kParkDuty, kParkFrequency, setting, mSettleTime, status);
    acquireLinearizedMeans(kSourceZero, kConfigurationPlain, range, counts[2], channels, rawTables,
                           linearTables, m3, status);
    // Means are indexed by the position j in the list, pairs by the channel number channels[j];
    // with channels {2, 7}, m1[1] belongs to pairs[7]. The pair is set before storeGainOffset
    // checks it, so a refused channel still shows its values in pairs. The first error ends the
    // loop, and the channels before it stay stored.
    for (size_t j = 0; j < channels.size() && status.code >= 0; ++j) {
        const double gain = reference / (m1[j] - m2[j]);
        const double offset = -m3[j] * gain;
        pairs[channels[j]] = {offset, gain};
        storeGainOffset(gain, offset, channels[j], range, status);
    }
}

// Turns two PWM readings into volts per unit duty: the code difference over the duty difference,
// times the +-10 V gain. The channel offset cancels in the subtraction, so the offset in pairs10V
// is not used. With duties 0.9 and 0.1, readings 13000 and -13000 and a gain of 0.0003, the
// amplitude is 26000 / 0.8 x 0.0003 = 9.75 V.
void tDravikSWCalibrationLib::measurePWMAmplitude(
    const std::vector<tGainOffsetPair>& pairs10V, double frequency1, double duty1,
    double frequency2, double duty2, const tSampleCounts& counts,
    const std::vector<uint32_t>& channels, const std::vector<tLinearityTable>& rawTables,
    const std::vector<tLinearityTable>& linearTables, std::vector<double>& amplitudes,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !readsChannels(pairs10V, channels, status) ||
        !fitsChannels(amplitudes, channels, status))
        return;
    tPWMSetting first, second;
    std::vector<double> s1, s2;
    setPWMDutyCycleAndWait(duty1, frequency1, first, mSettleTime, status);
    // The first reading after the change is not kept.
    acquireLinearizedMeans(kSourcePWM, kConfigurationPlain, k10V, counts[0], channels, rawTables,
                           linearTables, s1, status);
    acquireLinearizedMeans(kSourcePWM, kConfigurationPlain, k10V, counts[0], channels, rawTables,
                           linearTables, s1, status);
    setPWMDutyCycleAndWait(duty2, frequency2, second, mSettleTime, status);
    acquireLinearizedMeans(kSourcePWM, kConfigurationPlain, k10V, counts[1], channels, rawTables,
                           linearTables, s2, status);
    if (status.code < 0) return;
    // Uses the duties the PWM really produced, as fractions, because whole ticks cannot hit every
    // requested percentage. The two duties must differ, or the quotient below is not finite.
    const double dutySpan = first.actualDutyFraction - second.actualDutyFraction;
    for (size_t j = 0; j < channels.size(); ++j)
        amplitudes[channels[j]] = (s1[j] - s2[j]) / dutySpan * pairs10V[channels[j]].gain;
}

// Same quantity as measurePWMAmplitude, but from the slope of a line through 17 points, which
// averages out the error of single readings; the channel's offset falls into the unused intercept.
// The sweep gains must already be known, as they convert codes per unit duty into volts. Each
// acquisition here takes counts[0] samples.
void tDravikSWCalibrationLib::measurePWMAmplitudeBySweep(
    uint32_t source, const tScaledRange& sweepRange, const std::vector<tGainOffsetPair>& sweepPairs,
    double frequency, const std::array<double, 17>& dutyTable, const tSampleCounts& counts,
    const std::vector<uint32_t>& channels, const std::vector<tLinearityTable>& rawTables,
    const std::vector<tLinearityTable>& linearTables, const tScaledRange& firstRange,
    std::vector<double>& amplitudes, nQSTAT100::tStatus2& status) {
    constexpr size_t kSteps = 17;
    if (status.code < 0 || !readsChannels(sweepPairs, channels, status) ||
        !fitsChannels(amplitudes, channels, status))
        return;
    std::vector<double> means;
    // Stored by channel and then by step, so that one channel's readings lie side by side and can
    // go to the line fit as a plain array.
    std::vector<std::array<double, kSteps>> readings;
    try {
        readings.assign(channels.size(), {});
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kStorageLine);
        return;
    }
    // Settles the path; the reading is not used.
    acquireLinearizedMeans(source, kConfigurationPlain, firstRange, counts[0], channels, rawTables,
                           linearTables, means, status);
    std::array<double, kSteps> duty{};
    for (size_t k = 0; k < kSteps && status.code >= 0; ++k) {
        tPWMSetting setting;
        setPWMDutyCycleAndWait(dutyTable[k], frequency, setting, mSettleTime, status);
        // The fit needs the achieved duty of each step as its x value; the requested dutyTable
        // entry is in percent and not rounded to ticks.
        duty[k] = setting.actualDutyFraction;
        acquireLinearizedMeans(source, kConfigurationPlain, sweepRange, counts[0], channels,
                               rawTables, linearTables, means, status);
        // The status test keeps means from being read after a failed step, when it may hold no
        // value for this channel.
        for (size_t j = 0; j < channels.size() && status.code >= 0; ++j) readings[j][k] = means[j];
    }
    if (status.code < 0) return;
    for (size_t j = 0; j < channels.size(); ++j)
        amplitudes[channels[j]] =
            slopeOf(duty.data(), readings[j].data(), kSteps) * sweepPairs[channels[j]].gain;
}

// Carries the calibration over to another range by using the PWM as a known voltage step: duty
// difference times amplitude gives volts, divided by the code difference. A duty span of 0.1 at 10
// V per unit duty is 1 V; over 20000 codes the gain is 0.00005, and a zero reading of 40 gives an
// offset of -0.002 V. The amplitudes must therefore be measured first.
void tDravikSWCalibrationLib::calibrateRangeWithPWM(
    const std::vector<double>& amplitudes, uint32_t source, const tScaledRange& range,
    double frequency1, double duty1, double frequency2, double duty2, const tSampleCounts& counts,
    const std::vector<uint32_t>& channels, const std::vector<tLinearityTable>& rawTables,
    const std::vector<tLinearityTable>& linearTables, std::vector<tGainOffsetPair>& pairs,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !readsChannels(amplitudes, channels, status) ||
        !fitsChannels(pairs, channels, status))
        return;
    tPWMSetting first, second, park;
    std::vector<double> s1, s2, s3;
    setPWMDutyCycleAndWait(duty1, frequency1, first, mSettleTime, status);
    acquireLinearizedMeans(source, kConfigurationPlain, range, counts[0], channels, rawTables,
                           linearTables, s1, status);
    setPWMDutyCycleAndWait(duty2, frequency2, second, mSettleTime, status);
    acquireLinearizedMeans(source, kConfigurationPlain, range, counts[1], channels, rawTables,
                           linearTables, s2, status);
    // The zero is read after both PWM readings, on the same range and at the same resting duty as
    // in the other range procedures, which keeps their offsets comparable.
    setPWMDutyCycleAndWait(kParkDuty, kParkFrequency, park, mSettleTime, status);
    acquireLinearizedMeans(kSourceZero, kConfigurationPlain, range, counts[2], channels, rawTables,
                           linearTables, s3, status);
    const double dutySpan = first.actualDutyFraction - second.actualDutyFraction;
    // Stops at the first channel that storeGainOffset refuses. Channels already handled keep their
    // stored values, and later ones keep their old pairs.
    for (size_t j = 0; j < channels.size() && status.code >= 0; ++j) {
        const double gain = dutySpan * amplitudes[channels[j]] / (s1[j] - s2[j]);
        const double offset = -s3[j] * gain;
        pairs[channels[j]] = {offset, gain};
        storeGainOffset(gain, offset, channels[j], range, status);
    }
}

// The sweep form of calibrateRangeWithPWM, fixed to +-5 V. Readings are x and duty is y, the
// reverse of measurePWMAmplitudeBySweep, so the slope is duty per code and multiplying by volts
// per unit duty gives volts per code. A slope of 0.00002 with an amplitude of 10 V gives 0.0002,
// and a zero reading of 25 then gives an offset of -0.005 V. The sweep uses counts[0] and the zero
// reading counts[2].
void tDravikSWCalibrationLib::calibrateRangeBySweep(
    const std::vector<double>& amplitudes, double frequency, const std::array<double, 5>& dutyTable,
    const tSampleCounts& counts, const std::vector<uint32_t>& channels,
    const std::vector<tLinearityTable>& rawTables, const std::vector<tLinearityTable>& linearTables,
    std::vector<tGainOffsetPair>& pairs, nQSTAT100::tStatus2& status) {
    constexpr size_t kSteps = 5;
    if (status.code < 0 || !readsChannels(amplitudes, channels, status) ||
        !fitsChannels(pairs, channels, status))
        return;
    std::vector<double> means, zero;
    std::vector<std::array<double, kSteps>> readings;
    try {
        readings.assign(channels.size(), {});
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kStorageLine);
        return;
    }
    std::array<double, kSteps> duty{};
    for (size_t k = 0; k < kSteps && status.code >= 0; ++k) {
        tPWMSetting setting;
        setPWMDutyCycleAndWait(dutyTable[k], frequency, setting, mSettleTime, status);
        duty[k] = setting.actualDutyFraction;
        acquireLinearizedMeans(kSourcePWM, kConfigurationPlain, k5V, counts[0], channels, rawTables,
                               linearTables, means, status);
        for (size_t j = 0; j < channels.size() && status.code >= 0; ++j) readings[j][k] = means[j];
    }
    tPWMSetting park;
    // The zero reading needs the PWM back at its resting point, since the sweep leaves it at the
    // last duty of the table.
    setPWMDutyCycleAndWait(kParkDuty, kParkFrequency, park, mSettleTime, status);
    acquireLinearizedMeans(kSourceZero, kConfigurationPlain, k5V, counts[2], channels, rawTables,
                           linearTables, zero, status);
    for (size_t j = 0; j < channels.size() && status.code >= 0; ++j) {
        // Duty per code, each channel by its own amplitude.
        const double gain =
            slopeOf(readings[j].data(), duty.data(), kSteps) * amplitudes[channels[j]];
        const double offset = -zero[j] * gain;
        pairs[channels[j]] = {offset, gain};
        storeGainOffset(gain, offset, channels[j], k5V, status);
    }
}

// ---- Analog output -----------------------------------------------------------------------------

void tDravikSWCalibrationLib::_writeRestCode(uint32_t channel, nQSTAT100::tStatus2& status) {
    // Relies on _readyForAO having passed, as mAO, mModel and its analog output record are used
    // without a test.
    const nQVELRLP100::tModelAORecord& ao = *mModel->analogOutput;
    mAO->writeCode(channel, ao.offsetBinaryFlag != 0 ? kOffsetBinaryRestCode : 0, status);
}

// The output pair runs the other way from the input pairs: the gain is codes per volt and the
// offset is in codes, so that a wanted voltage gives the code to write. With m = 3200 and b = -12,
// 5 V needs code 15988. Both checks and the DAC range test come before the first write, so a
// refused channel leaves its EEPROM elements as they were.
void tDravikSWCalibrationLib::_finishAOChannel(uint32_t channel, const std::vector<double>& volts,
                                               const std::vector<double>& codes, uint32_t points,
                                               int32_t polarityMode, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Takes the output off the last test code before anything is judged, so a channel that fails a
    // limit below is already at rest.
    _writeRestCode(channel, status);
    if (status.code < 0) return;
    // code = m V + b
    const tLineFit line = fitLine(volts.data(), codes.data(), points);
    const double m = line.slope;
    const double b = line.intercept;
    const nQVELRLP100::tCalRanges* table =
        mModel->calibration != nullptr ? mModel->calibration->calibrationRanges : nullptr;
    const nQVELRLP100::tCalIdRow* row = nQVELRLP100::tCalRanges::findById(table, 0, status);
    if (status.code < 0) return;
    // A model without a matching row, or a row without values, becomes a null here and is refused
    // by the gain test instead of passing unchecked.
    const nQVELRLP100::tCalValueRecord* limits = row != nullptr ? row->values : nullptr;
    // The comparisons are negated on purpose: a NaN slope makes each of them false and is refused,
    // which a plain m >= maximum test would let through. A slope equal to a limit is refused too.
    if (limits == nullptr || !(limits->gainMaximum > m) || !(m > limits->gainMinimum)) {
        setError(status, kErrCalibratorMissedTarget, kSource, kAOGainLimitLine);
        return;
    }
    // The gain test has already returned on null limits, so they can be read directly here.
    if (!(limits->offsetMaximum > b) || !(b > limits->offsetMinimum)) {
        setError(status, kErrCalibratorMissedTarget, kSource, kAOOffsetLimitLine);
        return;
    }
    if (!tDravikCalibrationRangeChecker::isWithinDACRange(m, b, 0, polarityMode, channel, mModel,
                                                          status)) {
        setError(status, kErrCalibratorMissedTarget, kSource, kAODACRangeLine);
        return;
    }
    // Gain and offset are stored as singles and filed under the +-10 V range, whatever scale the
    // output readings were given.
    writeCoefficient(mEEPROM, kElementOrder1, kGroupAnalogOutput, channel, k10V, kIndexGainOffset,
                     static_cast<float>(m), status);
    writeCoefficient(mEEPROM, kElementOrder0, kGroupAnalogOutput, channel, k10V, kIndexGainOffset,
                     static_cast<float>(b), status);
}

bool tDravikSWCalibrationLib::_readyForAO(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (mAO == nullptr || mModel == nullptr || mModel->analogOutput == nullptr) {
        setError(status, kErrNullPointer, kSource, kNoRuntimeManagerLine);
        return false;
    }
    return true;
}

// Steps one output through 13 codes and reads each back on AI 0, where the polynomial turns raw
// samples into volts. The channel list and the polynomial list hold one entry each because the
// acquisition pairs them by position: entry 0 is AI 0, not the output's number.
void tDravikSWCalibrationLib::calibrateAOChannel(uint32_t channel,
                                                 const tCubicPolynomial& polynomial,
                                                 nQSTAT100::tStatus2& status) {
    if (!_readyForAO(status)) return;
    const nQVELRLP100::tModelAORecord& ao = *mModel->analogOutput;
    // Unipolar is chosen only when the model has that flag without the bipolar one; a model with
    // both flags is calibrated as bipolar.
    const int32_t mode = ao.unipolarFlag != 0 && ao.bipolarFlag == 0
                             ? tDravikCalibrationRangeChecker::kUnipolar
                             : tDravikCalibrationRangeChecker::kBipolar;
    std::vector<uint32_t> channels;
    std::vector<tCubicPolynomial> polynomials;
    std::vector<double> volts, codes, means;
    try {
        channels.assign(1, 0);
        polynomials.assign(1, polynomial);
        volts.assign(kAOCodesOne, 0.0);
        codes.assign(kAOCodesOne, 0.0);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kAOListStorageLine);
        return;
    }
    mAO->configureChannel(channel, 0, mode, 0, 0, 0, status);
    uint32_t source = kSourceAOLoopBackBase + channel;
    // The sum above is a valid source up to output 3, which reads source 303. A higher number is
    // reported as an error, and the status test in the loop then keeps any code from being
    // written.
    if (channel > kLastLoopBackChannel) {
        setError(status, kErrCalibratorMissedTarget, kSource, kAOChannelLine);
        source = kSourceAOLoopBackBase;
    }
    for (uint32_t i = 0; i < kAOCodesOne && status.code >= 0; ++i) {
        const int32_t code = kAOFirstCode + static_cast<int32_t>(i) * kAOCodeStep1;
        // The fit works on the signed code, while the DAC gets the same bits as an unsigned word:
        // -30000 is kept here and written as 35536.
        codes[i] = code;
        mAO->writeCode(channel, static_cast<uint16_t>(code), status);
        acquirePolynomialMeans(polynomials, source, kConfigurationAOLoopBack, k10V, kAOSamples,
                               channels, means, status);
        if (status.code >= 0) volts[i] = means[0];
    }
    // Must come before the fit, so that the limits and the stored gain refer to the scaled volts.
    _scaleToOutputRange(volts);
    // The last code is measured but not fitted.
    _finishAOChannel(channel, volts, codes, kAOCodesOne - 1, mode, status);
}

// Calibrates the outputs in parallel: one acquisition per step reads all of them, so the sweep
// takes 6 acquisitions for any channel count. Output k, input k and polynomials[k] belong
// together, which is why the list is filled with 0, 1, 2 and so on. Extra polynomials are ignored.
void tDravikSWCalibrationLib::calibrateAOChannels(uint32_t channelCount,
                                                  const std::vector<tCubicPolynomial>& polynomials,
                                                  nQSTAT100::tStatus2& status) {
    if (!_readyForAO(status)) return;
    if (polynomials.size() < channelCount) {
        setError(status, kErrNotSupported, kSource, kNoTableLine);
        return;
    }
    std::vector<uint32_t> channels;
    std::vector<std::vector<double>> volts;
    std::vector<double> codes, means;
    try {
        channels.resize(channelCount);
        for (uint32_t k = 0; k < channelCount; ++k) channels[k] = k;
        volts.assign(channelCount, std::vector<double>(kAOCodesAll, 0.0));
        codes.assign(kAOCodesAll, 0.0);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kAOListStorageLine);
        return;
    }
    for (uint32_t k = 0; k < channelCount; ++k)
        mAO->configureChannel(k, 0, tDravikCalibrationRangeChecker::kBipolar, 0, 0, 0, status);
    // The codes are -30000, -18000, -6000, 6000, 18000 and 30000, and the fit ends at 18000. Every
    // output is given the step's code before the shared acquisition starts, so all readings of a
    // step belong to the same code.
    for (uint32_t i = 0; i < kAOCodesAll && status.code >= 0; ++i) {
        const int32_t code = kAOFirstCode + static_cast<int32_t>(i) * kAOCodeStepAll;
        codes[i] = code;
        for (uint32_t k = 0; k < channelCount; ++k)
            mAO->writeCode(k, static_cast<uint16_t>(code), status);
        acquirePolynomialMeans(polynomials, kSourceAOLoopBackSame, kConfigurationAOLoopBack, k10V,
                               kAOSamples, channels, means, status);
        for (uint32_t k = 0; k < channelCount && status.code >= 0; ++k) volts[k][i] = means[k];
    }
    // Unlike the single output's fit, these readings are fitted as measured.
    for (uint32_t k = 0; k < channelCount && status.code >= 0; ++k) {
        // The last code is measured but not fitted.
        _finishAOChannel(k, volts[k], codes, kAOCodesAll - 1,
                         tDravikCalibrationRangeChecker::kBipolar, status);
    }
    // An error from the sweep or from a channel's checks ends the procedure here; channels
    // finished before it keep their written elements.
    if (status.code < 0) return;
    std::vector<uint32_t> first;
    try {
        first.assign(1, 0);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kAOListStorageLine);
        return;
    }
    // Leaves the front end on channel 0's input terminals; the reading is not used.
    acquirePolynomialMeans(polynomials, kSourceInputTerminals, kConfigurationInputTerminals, k10V,
                           2, first, means, status);
}

// Multiplying the readings by a scale s divides the fitted slope by s and leaves the intercept
// alone: at s = 2 a gain of 3200 codes per volt becomes 1600. Without an enabled fixed range
// record or a calibration record, the volts stay as measured.
void tDravikSWCalibrationLib::_scaleToOutputRange(std::vector<double>& volts) const {
    const nQVELRLP100::tModelAOFixedRangeRecord* fixed = mModel->analogOutput->fixedDACRange;
    if (fixed == nullptr || fixed->enabled == 0 || mModel->calibration == nullptr) return;
    for (double& v : volts) v *= mModel->calibration->outputRangeScale;
}

}  // namespace nQVELR100
