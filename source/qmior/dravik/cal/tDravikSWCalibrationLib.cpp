/*
 * Calibrates analog inputs by setting PWM duty cycles, waiting for the level to settle, averaging
 * the samples of each channel and fitting curves to the averages. The resulting coefficients go to
 * the EEPROM, and gains and offsets are also kept in tables by channel and range index. initialize
 * must run first, because it supplies the runtime managers, the resolution that selects the sample
 * area and the size of those tables. Errors travel in the status: most steps do nothing once it is
 * negative, so calls can be chained and checked at the end.
 */
#include "qmior/dravik/cal/tDravikSWCalibrationLib.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmior/tDeadlineTimer.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using L = tDravikSWCalibrationLib;
constexpr const char* kSource = L::kSourceFile;

// A channel list whose length does not fit 32 bits.
constexpr int32_t kErrListTooLong = -50175;

// A diagonal of the triangle this small against its column stands for a zero one.
constexpr double kDeadDiagonal = 1e-9;

// A double that truncates to a u32: a number in [0, 2^32).
bool truncatesToU32(double value) { return value >= 0.0 && value < 4294967296.0; }

// The first rows of the ranges, in range-index order.
const tScaledRange* const kIndexedRanges[L::kRangeCount] = {
    nQVELRLP100::kRangeBipolar10V,   nQVELRLP100::kRangeBipolar5V,
    nQVELRLP100::kRangeBipolar2V,    nQVELRLP100::kRangeBipolar1V,
    nQVELRLP100::kRangeBipolar500mV, nQVELRLP100::kRangeBipolar200mV,
    nQVELRLP100::kRangeBipolar100mV};

}  // namespace

// ---- The fits --------------------------------------------------------------------------------

tLineFit fitLine(const double* x, const double* y, size_t n) {
    // Least squares from running sums. Numerators and denominator are both negated, so the signs
    // cancel. For the points (0, 1) and (1, 3) the denominator is 1 - 2 = -1, the slope (4 - 6) /
    // -1 = 2 and the intercept (3 - 4) / -1 = 1. If all x are equal the denominator is zero and
    // the result is not finite, which callers have to test for.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double count = static_cast<double>(n);
    const double denominator = sx * sx - count * sxx;
    return {(sx * sy - count * sxy) / denominator, (sxy * sx - sy * sxx) / denominator};
}

// Each rotation mixes row k with a lower row i so that a[i][k] becomes zero. The right-hand side
// is rotated in the same way, so the least-squares solution stays the same. Columns left of k are
// already zero in both rows, which is why the inner loop starts at k + 1.
void triangularizeByGivens(tFitMatrix& a, tLinearityTable& b) {
    for (size_t k = 0; k < 4; ++k) {
        for (size_t i = k + 1; i < kLinearityPoints; ++i) {
            const double e = a[i][k];
            if (e == 0.0) continue;
            const double d = a[k][k];
            // The smaller value is divided by the larger one, so the squares cannot overflow. A
            // zero d takes the second branch, where e is known to be nonzero. For d = 3 and e = 4,
            // r is 4 * sqrt(1.5625) = 5, c is 0.6 and s is 0.8.
            const double r = std::fabs(d) > std::fabs(e)
                                 ? std::fabs(d) * std::sqrt((e / d) * (e / d) + 1.0)
                                 : std::fabs(e) * std::sqrt((d / e) * (d / e) + 1.0);
            const double c = d / r;
            const double s = e / r;
            a[k][k] = r;
            a[i][k] = 0.0;
            for (size_t j = k + 1; j < 4; ++j) {
                // Both old values are read before either is overwritten, since each new value
                // needs both.
                const double top = a[k][j];
                const double bottom = a[i][j];
                a[k][j] = c * top + s * bottom;
                a[i][j] = c * bottom - s * top;
            }
            const double top = b[k];
            const double bottom = b[i];
            b[k] = c * top + s * bottom;
            b[i] = c * bottom - s * top;
        }
    }
}

// Finds the cubic in x that comes closest to y, with the constant term first in the result. The
// caller's coefficients are replaced only after all four have been solved, so a failed fit leaves
// them as they were.
void fitCubicPolynomial(const tLinearityTable& x, const tLinearityTable& y,
                        tCubicPolynomial& coefficients, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tFitMatrix a;
    tLinearityTable b = y;
    std::array<double, 4> columnNorm{};
    for (size_t i = 0; i < kLinearityPoints; ++i) {
        a[i] = {1.0, x[i], x[i] * x[i], x[i] * x[i] * x[i]};
        // The squared column sizes have to be gathered before the rotations overwrite the matrix.
        // They give the singularity test its scale: an x near 30000 has a cube near 2.7e13, so no
        // fixed limit would suit both that column and the column of ones.
        for (size_t j = 0; j < 4; ++j) columnNorm[j] += a[i][j] * a[i][j];
    }
    triangularizeByGivens(a, b);
    tCubicPolynomial c{};
    // Back substitution from the cubic term down to the constant, so each c[j] in the sum is
    // already known. Decrementing inside the condition lets the unsigned index stop after 0
    // without wrapping.
    for (size_t n = 4; n-- > 0;) {
        // A dead channel leaves the system singular: a diagonal that is zero (next to its
        // column's size, as rounding leaves it) or not finite. Its coefficients would be
        // meaningless.
        const double diagonal = a[n][n];
        if (!std::isfinite(diagonal) || !std::isfinite(columnNorm[n]) ||
            std::fabs(diagonal) <= kDeadDiagonal * std::sqrt(columnNorm[n])) {
            setError(status, kErrCalibratorMissedTarget, kSource, L::kDeadFitLine);
            return;
        }
        double sum = b[n];
        for (size_t j = n + 1; j < 4; ++j) sum -= a[n][j] * c[j];
        c[n] = sum / diagonal;
        // The matrix is built from x alone, so a NaN or infinity in y passes the diagonal test and
        // shows up only in this quotient.
        if (!std::isfinite(c[n])) {
            setError(status, kErrCalibratorMissedTarget, kSource, L::kDeadFitLine);
            return;
        }
    }
    coefficients = c;
}

// ---- Set-up ------------------------------------------------------------------------------------

void tDravikSWCalibrationLib::initialize(tMIOEEPROMRuntimeManager* eeprom, iAIRuntimeManager* ai,
                                         iAORuntimeManager* ao, tCalPWMRuntimeManager* pwm,
                                         const nQVELRLP100::tDeviceModelRecord* model,
                                         nQSTAT100::tStatus2& status) {
    // A null model, or one without an analog input record, is no error here: it gives zero
    // channels and a resolution of 0. The per-channel functions then reject each channel number.
    if (status.code < 0) return;
    mEEPROM = eeprom;
    mAI = ai;
    mAO = ao;
    mPWM = pwm;
    mModel = model;
    const nQVELRLP100::tModelAIRecord* input = model != nullptr ? model->analogInput : nullptr;
    mADCResolution =
        input != nullptr && input->frontEnd != nullptr && input->frontEnd->adc != nullptr
            ? input->frontEnd->adc->resolution
            : 0;
    mChannelCount = input != nullptr ? input->channelCount : 0;
    try {
        mOffsets.assign(mChannelCount, tCoefficientArray{});
        mGains.assign(mChannelCount, tCoefficientArray{});
    } catch (const std::bad_alloc&) {
        // Both tables are emptied together to keep their lengths equal. getGainOffset and
        // storeGainOffset each check the length of one table and then index both.
        mOffsets.clear();
        mGains.clear();
        setError(status, kErrAllocationFailed, kSource, kStorageLine);
    }
    mSettleTime = kDefaultSettleMilliseconds;
}

bool tDravikSWCalibrationLib::getGainOffset(uint32_t channel, uint32_t index, float& gain,
                                            float& offset) const {
    // On false, gain and offset keep the caller's values. A channel and range that storeGainOffset
    // has not filled yet reads as zero.
    if (channel >= mGains.size() || index >= kRangeCount) return false;
    gain = mGains[channel][index];
    offset = mOffsets[channel][index];
    return true;
}

// ---- PWM ---------------------------------------------------------------------------------------

bool tDravikSWCalibrationLib::_computePWM(double dutyPercent, double frequency,
                                          tPWMSetting& setting, nQSTAT100::tStatus2& status) const {
    // Works out the tick counts without touching the hardware, so callers can reject a setting
    // before sending it. With a timebase of 20,000,000, a frequency of 1,000 and 25 percent duty,
    // the period is 20,000 ticks, 5,000 high and 15,000 low.
    if (status.code < 0) return false;
    const double timebase = static_cast<double>(mPWMTimebase);
    // The added 0.5 makes the later truncation round the period to the nearest tick.
    const double periodValue = timebase / frequency + 0.5;
    // A frequency of 0 or a NaN would make the tick counts meaningless.
    if (!truncatesToU32(periodValue) || std::trunc(periodValue) < 1.0) {
        setError(status, kErrNotSupported, kSource, kPWMOutOfRangeLine);
        return false;
    }
    const uint32_t period = static_cast<uint32_t>(periodValue);
    const double highValue = dutyPercent / 100.0 * static_cast<double>(period);
    // Rejects a negative or NaN duty and one whose whole ticks exceed the period. This also keeps
    // the subtraction that gives the low ticks from wrapping below zero.
    if (!truncatesToU32(highValue) || std::trunc(highValue) > static_cast<double>(period)) {
        setError(status, kErrNotSupported, kSource, kPWMOutOfRangeLine);
        return false;
    }
    const uint32_t high = static_cast<uint32_t>(highValue);
    const uint32_t low = period - high;
    setting.periodTicks = period;
    setting.highTicks = high;
    setting.lowTicks = low;
    // Rounding to whole ticks moves the output away from what was asked, so the frequency and duty
    // really produced are reported. The settling time and the linearity fit both build on this
    // actual duty.
    setting.actualFrequency = timebase / static_cast<double>(period);
    setting.actualDutyFraction = static_cast<double>(high) / static_cast<double>(period);
    // The low ticks go in the upper 16 bits and the high ticks in the lower 16. For 15,000 low and
    // 5,000 high this gives 0x3A981388.
    setting.registerValue = (low << 16) | (high & 0xFFFFu);
    return true;
}

bool tDravikSWCalibrationLib::_sendPWM(const tPWMSetting& setting, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (mPWM == nullptr) {
        setError(status, kErrNullPointer, kSource, kNoRuntimeManagerLine);
        return false;
    }
    mPWM->setValue(setting.registerValue, status);
    return status.code >= 0;
}

void tDravikSWCalibrationLib::setPWMDutyCycle(double dutyPercent, double frequency,
                                              tPWMSetting& setting, nQSTAT100::tStatus2& status) {
    tPWMSetting next;
    if (!_computePWM(dutyPercent, frequency, next, status)) return;
    // The wait grows with the size of the duty step: going from 0.25 to 0.75 takes half of
    // mPWMSettleScale. Before the first programming there is no known level to step from, so the
    // full scale is used.
    const double microseconds =
        mPWMProgrammed == 0
            ? mPWMSettleScale
            : std::fabs(mPreviousDutyFraction - next.actualDutyFraction) * mPWMSettleScale;
    // Tested before the PWM is sent, so a refused settling time leaves the output and the
    // remembered duty unchanged.
    if (!truncatesToU32(microseconds)) {
        setError(status, kErrNotSupported, kSource, kSettleOutOfRangeLine);
        return;
    }
    if (!_sendPWM(next, status)) return;
    setting = next;
    waitMicroseconds(static_cast<uint64_t>(microseconds), status);
    // Recorded only after a successful send, since the next call measures its step from this duty.
    mPWMProgrammed = 1;
    mPreviousDutyFraction = next.actualDutyFraction;
}

void tDravikSWCalibrationLib::setPWMDutyCycleAndWait(double dutyPercent, double frequency,
                                                     tPWMSetting& setting, uint32_t milliseconds,
                                                     nQSTAT100::tStatus2& status) {
    // Uses the caller's wait in place of one derived from the duty step. It updates the remembered
    // duty but not mPWMProgrammed, so the first setPWMDutyCycle afterwards still waits the full
    // scale.
    tPWMSetting next;
    if (!_computePWM(dutyPercent, frequency, next, status) || !_sendPWM(next, status)) return;
    setting = next;
    // Widening to 64 bits before the multiplication matters: above 4,294,967 milliseconds a 32-bit
    // product would wrap.
    waitMicroseconds(static_cast<uint64_t>(milliseconds) * 1000u, status);
    mPreviousDutyFraction = next.actualDutyFraction;
}

void tDravikSWCalibrationLib::waitMicroseconds(uint64_t microseconds, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    waitSettlingTime(microseconds, kTimerUnitMicroseconds);
}

// ---- Acquisitions ------------------------------------------------------------------------------

bool tDravikSWCalibrationLib::_acquire(uint32_t source, uint32_t configuration,
                                       const tScaledRange& range, uint32_t samplesPerChannel,
                                       const std::vector<uint32_t>& channels, uint32_t flag,
                                       nQSTAT100::tStatus2& status) {
    // Fills one of the two sample areas, which _sample then reads. Each acquisition overwrites the
    // last one, so samples must be used before the next call.
    if (status.code < 0) return false;
    if (mAI == nullptr) {
        setError(status, kErrNullPointer, kSource, kNoRuntimeManagerLine);
        return false;
    }
    if (channels.size() > std::numeric_limits<uint32_t>::max()) {
        setError(status, kErrListTooLong, kSource, kChannelListTooLongLine);
        return false;
    }
    // The areas are part of the library; an acquisition that does not fit is refused whole.
    if (static_cast<uint64_t>(channels.size()) * samplesPerChannel > kSampleAreaSize) {
        setError(status, kErrNotSupported, kSource, kSampleAreaTooSmallLine);
        return false;
    }
    mAI->readSamples(source, configuration, &range, 0, mSampleClockDivisor, samplesPerChannel,
                     channels, status, 0, flag != 0 ? 1 : 0);
    if (status.code < 0) return false;
    // _sample makes the same choice by resolution, and the two must stay in step or samples would
    // be read with the wrong width. acquire receives only a pointer and no length, so the size
    // check above is what bounds the transfer.
    uint8_t* area = mADCResolution <= 16 ? reinterpret_cast<uint8_t*>(mSamples16.data())
                                         : reinterpret_cast<uint8_t*>(mSamples32.data());
    mAI->acquire(area, status);
    return status.code >= 0;
}

int64_t tDravikSWCalibrationLib::_sample(size_t position) const {
    return mADCResolution <= 16 ? mSamples16[position] : mSamples32[position];
}

template <class tValueOf>
void tDravikSWCalibrationLib::_acquireMeans(uint32_t source, uint32_t configuration,
                                            const tScaledRange& range, uint32_t samplesPerChannel,
                                            const std::vector<uint32_t>& channels, uint32_t flag,
                                            std::vector<double>& means, tValueOf valueOf,
                                            nQSTAT100::tStatus2& status) {
    // valueOf converts each sample before it is summed and receives the position in the channel
    // list, not the channel number. means is replaced only on success. A samplesPerChannel of 0
    // divides zero by zero and yields NaN means.
    if (status.code < 0) return;
    std::vector<double> sums;
    try {
        // Allocated before the acquisition, so running out of memory is reported without starting
        // the hardware.
        sums.assign(channels.size(), 0.0);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kStorageLine);
        return;
    }
    if (!_acquire(source, configuration, range, samplesPerChannel, channels, flag, status)) return;
    const size_t n = channels.size();
    // Samples are interleaved, one from each channel per scan. With three channels, scan 2 of the
    // channel at position 1 is at 2 * 3 + 1 = 7.
    for (size_t k = 0; k < samplesPerChannel; ++k)
        for (size_t j = 0; j < n; ++j)
            sums[j] += valueOf(j, static_cast<double>(_sample(k * n + j)));
    for (double& sum : sums) sum /= static_cast<double>(samplesPerChannel);
    means = std::move(sums);
}

void tDravikSWCalibrationLib::acquireChannelMeans(uint32_t source, uint32_t configuration,
                                                  const tScaledRange& range,
                                                  uint32_t samplesPerChannel,
                                                  const std::vector<uint32_t>& channels,
                                                  std::vector<double>& means,
                                                  nQSTAT100::tStatus2& status, uint32_t flag) {
    _acquireMeans(
        source, configuration, range, samplesPerChannel, channels, flag, means,
        [](size_t, double s) { return s; }, status);
}

void tDravikSWCalibrationLib::linearize(std::vector<double>& values,
                                        const std::vector<uint32_t>& channels,
                                        const std::vector<tLinearityTable>& rawTables,
                                        const std::vector<tLinearityTable>& linearTables,
                                        nQSTAT100::tStatus2& status) {
    // Corrects the values in place through each channel's table of raw and linear points. The
    // values follow the order of the channel list, while the tables are indexed by channel number.
    // If a channel fails, those before it are already converted.
    if (status.code < 0) return;
    for (size_t j = 0; j < channels.size() && j < values.size(); ++j) {
        const uint32_t channel = channels[j];
        if (channel >= rawTables.size() || channel >= linearTables.size()) {
            setError(status, kErrNotSupported, kSource, kNoTableLine);
            return;
        }
        const tLinearityTable& x = rawTables[channel];
        const tLinearityTable& y = linearTables[channel];
        const double value = values[j];
        // Below the first point the value is shifted by that point's correction. At x[0] this
        // gives exactly y[0], so the curve has no jump where the table begins. The end of the
        // table is handled in the same way.
        if (value < x[0]) {
            values[j] = value + (y[0] - x[0]);
            continue;
        }
        bool found = false;
        for (size_t k = 0; k + 1 < kLinearityPoints; ++k) {
            // The half-open test gives a value on a shared point to one segment only. It also
            // skips segments whose two points are equal, so the division below never has a zero
            // divisor. Between raw 100 and 200 with linear 110 and 190, a value of 125 becomes (75
            // * 110 + 25 * 190) / 100 = 130.
            if (x[k] <= value && value < x[k + 1]) {
                values[j] = ((x[k + 1] - value) * y[k] + (value - x[k]) * y[k + 1]) *
                            (1.0 / (x[k + 1] - x[k]));
                found = true;
                break;
            }
        }
        if (found) continue;
        if (value >= x[kLinearityPoints - 1]) {
            values[j] = value + (y[kLinearityPoints - 1] - x[kLinearityPoints - 1]);
            continue;
        }
        // Only a NaN in the value or the table leads here. Among ordinary numbers, a value from
        // x[0] up to but not including the last point always has a segment, even if the table does
        // not rise steadily.
        setError(status, kErrCalibratorMissedTarget, kSource, kNoSegmentLine);
        return;
    }
}

void tDravikSWCalibrationLib::acquireLinearizedMeans(
    uint32_t source, uint32_t configuration, const tScaledRange& range, uint32_t samplesPerChannel,
    const std::vector<uint32_t>& channels, const std::vector<tLinearityTable>& rawTables,
    const std::vector<tLinearityTable>& linearTables, std::vector<double>& means,
    nQSTAT100::tStatus2& status) {
    // Averages the raw samples first and corrects the averages afterwards. If the acquisition
    // fails, linearize sees the negative status and leaves means alone.
    acquireChannelMeans(source, configuration, range, samplesPerChannel, channels, means, status);
    linearize(means, channels, rawTables, linearTables, status);
}

void tDravikSWCalibrationLib::acquirePolynomialMeans(
    const std::vector<tCubicPolynomial>& polynomials, uint32_t source, uint32_t configuration,
    const tScaledRange& range, uint32_t samplesPerChannel, const std::vector<uint32_t>& channels,
    std::vector<double>& means, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // polynomials[j] belongs to channels[j] by list position: for channels 2 and 5, entries 0 and
    // 1 are used. calibrateLinearity fills its polynomials by channel number, so a caller must put
    // them in list order before passing them here.
    if (polynomials.size() < channels.size()) {
        setError(status, kErrNotSupported, kSource, kNoTableLine);
        return;
    }
    // The cubic is applied to each sample and not to the mean, because the two differ for a curve.
    // For samples 1 and 3 the mean of the cubes is 14, but the cube of the mean is 8.
    _acquireMeans(
        source, configuration, range, samplesPerChannel, channels, 0, means,
        [&polynomials](size_t j, double s) {
            const tCubicPolynomial& p = polynomials[j];
            return p[0] + p[1] * s + p[2] * s * s + p[3] * s * s * s;
        },
        status);
}

// ---- Linearity, gain and offset ----------------------------------------------------------------

void tDravikSWCalibrationLib::calibrateLinearity(
    const tLinearityTable& dutyTable, std::vector<tLinearityTable>& rawTables,
    std::vector<tLinearityTable>& linearTables, const std::vector<uint32_t>& channels,
    double frequency, std::vector<tCubicPolynomial>& polynomials, nQSTAT100::tStatus2& status,
    uint32_t useFixedCount, uint32_t fixedCount) {
    if (status.code < 0) return;
    // Every channel is checked before the PWM is touched, because the loops below index the three
    // tables without further tests.
    for (uint32_t channel : channels) {
        if (channel >= rawTables.size() || channel >= linearTables.size() ||
            channel >= polynomials.size()) {
            setError(status, kErrNotSupported, kSource, kNoTableLine);
            return;
        }
    }
    const tScaledRange& range = *nQVELRLP100::kRangeBipolar10V;
    tLinearityTable x{};
    std::vector<double> means;
    for (size_t i = 0; i < kLinearityPoints && status.code >= 0; ++i) {
        tPWMSetting setting;
        setPWMDutyCycle(dutyTable[i], frequency, setting, status);
        // The actual duty serves as x, since tick rounding can move it off the table's value and
        // the error would otherwise look like nonlinearity of the input.
        x[i] = setting.actualDutyFraction;
        // Without a fixed count the sample count equals the PWM period in ticks, and the total
        // over all channels must fit the sample area. A period of 20,000 ticks with two channels
        // needs room for 40,000 samples.
        const uint32_t samples = useFixedCount != 0 ? fixedCount : setting.periodTicks;
        acquireChannelMeans(kSourcePWM, kConfigurationPlain, range, samples, channels, means,
                            status);
        if (status.code < 0) return;
        for (size_t j = 0; j < channels.size(); ++j) rawTables[channels[j]][i] = means[j];
    }
    for (uint32_t channel : channels) {
        if (status.code < 0) return;
        const tLinearityTable& raw = rawTables[channel];
        // The best straight line through duty and raw mean stands for the ideal response of this
        // channel. The cubic fitted below maps a raw mean to the value on that line at the same
        // duty.
        const tLineFit line = fitLine(x.data(), raw.data(), kLinearityPoints);
        const double m = line.slope;
        const double b = line.intercept;
        if (!std::isfinite(m) || !std::isfinite(b)) {
            setError(status, kErrCalibratorMissedTarget, kSource, kDeadLineLine);
            return;
        }
        for (size_t i = 0; i < kLinearityPoints; ++i) linearTables[channel][i] = m * x[i] + b;
        fitCubicPolynomial(raw, linearTables[channel], polynomials[channel], status);
        if (status.code < 0) return;
        const tCubicPolynomial& p = polynomials[channel];
        const uint32_t elements[4] = {kElementOrder0, kElementOrder1, kElementOrder2,
                                      kElementOrder3};
        // Each channel is written as soon as it is fitted, so an error in a later channel leaves
        // the earlier channels' new coefficients in the EEPROM.
        for (size_t order = 0; order < 4; ++order)
            writeCoefficient(mEEPROM, elements[order], kGroupAnalogInput, channel, range,
                             kIndexLinearity, static_cast<float>(p[order]), status);
    }
}

uint32_t tDravikSWCalibrationLib::rangeIndex(const tScaledRange* range,
                                             nQSTAT100::tStatus2& status) {
    // The 0 returned on an error is also the valid index of the 10 V range, so callers must check
    // the status before using it.
    if (status.code < 0) return 0;
    if (range != nullptr) {
        for (uint32_t index = 0; index < kRangeCount; ++index) {
            int32_t code = 0;
            if (isEqualScaledRange(*range, *kIndexedRanges[index], code)) return index;
        }
    }
    setError(status, kErrCalibratorMissedTarget, kSource, kRangeIndexLine);
    return 0;
}

void tDravikSWCalibrationLib::storeGainOffset(double gain, double offset, uint32_t channel,
                                              const tScaledRange& range,
                                              nQSTAT100::tStatus2& status) {
    // Both values must lie strictly inside the model's limits before anything is written to the
    // EEPROM. The tables in memory are updated earlier, each value just ahead of its own limit
    // test, so getGainOffset can return a value that was refused.
    if (status.code < 0) return;
    const uint32_t index = rangeIndex(&range, status);
    if (status.code < 0) return;
    if (channel >= mOffsets.size()) {
        setError(status, kErrNotSupported, kSource, kNoChannelLine);
        return;
    }
    const nQVELRLP100::tCalRanges* table = mModel != nullptr && mModel->calibration != nullptr
                                               ? mModel->calibration->calibrationRanges
                                               : nullptr;
    const nQVELRLP100::tCalRangeRow* row =
        nQVELRLP100::tCalRanges::findByRange(table, &range, status);
    if (status.code < 0) return;
    const nQVELRLP100::tCalValueRecord* limits = row != nullptr ? row->values : nullptr;
    // Narrowed before the comparison, so the number tested is the very one that is kept and
    // written.
    const float storedOffset = static_cast<float>(offset);
    mOffsets[channel][index] = storedOffset;
    // A range without limits is treated as a failed offset, which also guarantees that limits is
    // not null in the gain test. The negated comparisons make a NaN fail.
    if (limits == nullptr || !(limits->offsetMaximum > storedOffset) ||
        !(storedOffset > limits->offsetMinimum)) {
        setError(status, kErrCalibratorMissedTarget, kSource, kOffsetLimitLine);
        return;
    }
    const float storedGain = static_cast<float>(gain);
    mGains[channel][index] = storedGain;
    if (!(limits->gainMaximum > storedGain) || !(storedGain > limits->gainMinimum)) {
        setError(status, kErrCalibratorMissedTarget, kSource, kGainLimitLine);
        return;
    }
    // If writing the gain fails, the negative status makes the offset write do nothing.
    writeCoefficient(mEEPROM, kElementOrder1, kGroupAnalogInput, channel, range, kIndexGainOffset,
                     storedGain, status);
    writeCoefficient(mEEPROM, kElementOrder0, kGroupAnalogInput, channel, range, kIndexGainOffset,
                     storedOffset, status);
}

void tDravikSWCalibrationLib::writeCoefficient(tMIOEEPROMRuntimeManager* eeprom, uint32_t elementID,
                                               uint32_t group, uint32_t channel,
                                               const tScaledRange& range, uint32_t index,
                                               float value, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (eeprom == nullptr) {
        setError(status, kErrNullPointer, kSource, kNoRuntimeManagerLine);
        return;
    }
    uint8_t bytes[4];
    static_assert(sizeof bytes == sizeof value);
    // Copies the float's bit pattern unchanged, so the EEPROM element holds it in the byte order
    // of the host.
    std::memcpy(bytes, &value, sizeof bytes);
    writeEEPROMCalibrationElement(*eeprom, {elementID, group, channel, range, index}, bytes,
                                  sizeof bytes, status);
}

double tDravikSWCalibrationLib::readReferenceValue(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    if (mEEPROM == nullptr) {
        setError(status, kErrNullPointer, kSource, kNoRuntimeManagerLine);
        return 0.0;
    }
    uint8_t bytes[4] = {};
    readSingleField(*mEEPROM, bytes, kReferenceValueField, status);
    // A failed read returns 0.0, which cannot be told from a stored zero without the status.
    if (status.code < 0) return 0.0;
    float value = 0.0f;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

float tDravikSWCalibrationLib::measureTemperature(const tScaledRange&,
                                                  nQSTAT100::tStatus2& status) {
    // The range argument is ignored, and the measurement runs on the 10 V range with channel 0's
    // coefficients. storeGainOffset must have filled these first: with both still zero, the result
    // is -50 whatever was measured.
    if (status.code < 0) return 0.0f;
    std::vector<uint32_t> channels;
    try {
        channels.assign(1, 0);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSource, kStorageLine);
        return 0.0f;
    }
    std::vector<double> means;
    acquireChannelMeans(kSourceTemperature, kConfigurationPlain, *nQVELRLP100::kRangeBipolar10V,
                        1000, channels, means, status);
    const uint32_t index = rangeIndex(nQVELRLP100::kRangeBipolar10V, status);
    if (status.code < 0) return 0.0f;
    if (mGains.empty()) {
        setError(status, kErrNotSupported, kSource, kNoChannelLine);
        return 0.0f;
    }
    // The gain here is in volts per code, as it turns a mean code into volts.
    double volts = static_cast<double>(mGains[0][index]) * means[0] + mOffsets[0][index];
    if (mModel != nullptr && mModel->calibration != nullptr &&
        mModel->calibration->temperatureInversionFlag != 0)
        volts = -volts;
    // A reading of 0.5 V corresponds to 0, and each further 0.01 V adds one degree, so 0.75 V
    // gives 25.
    return static_cast<float>((volts - 0.5) * 100.0);
}

}  // namespace nQVELR100
